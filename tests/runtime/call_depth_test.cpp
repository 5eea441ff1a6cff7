// A program that calls itself, by each route it has: a few hundred levels
// run to their end, and endless recursion ends in the run-time error of the
// call depth, never in a crash. The endless cases run in a child, with the
// stack that the test program got (8 MB by default).
#include <gmock/gmock.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/eval.h"
#include "runtime/circuits.h"
#include "runtime/firing.h"
#include "runtime/objects.h"
#include "runtime/servers.h"
#include "support/child_process.h"

using namespace runtime;
using platform::evaluate;
using testing::HasSubstr;

namespace {

// A route by which code reaches itself: `declare` binds the code to the
// route's target in a new server, and `again` is the text that reaches the
// target once more.
struct Route {
  const char* name;
  std::string again;
  void (*declare)(const std::string& code);
};

void firedPosition(const std::string& code) {
  QX_NEWCIRCUIT("C");
  QX_MSWITCH("ON");
  QX_NEWBRANCH("B");
  QX_BSWITCH("ON");
  QX_NRESIS("P");
  QX_NEWR(code, "Circuits\\C\\B\\P");
}

void boundAddress(const std::string& code) { QX_NEWR(code, "R"); }

const Route kRoutes[] = {
    {"call by address", "QX_CALLR('R')", boundAddress},
    {"idle resistance", "QX_DOEVENTS()",
     [](const std::string& code) {
       QX_NEWR(code, "IDLE");
       QX_ADDRES("IDLE");
     }},
    {"method", "QX_OOP2('O.P')",
     [](const std::string& code) {
       firedPosition(code);
       QX_NCLASS("K", Value(), "", "C\\B");
       QX_NOBJECT("O", "K");
     }},
    {"nested firing loop", "QX_FIREON()", firedPosition},
};

// The texts that take the most stack between two calls: the brackets nested
// as deep as the evaluator allows, and its highest tree (a chain of
// comparisons, which never raises). The stack left when calls are refused
// must hold them and the handler.
std::string deepestBrackets() { return "QX_CALLR(" + std::string(199, '(') + "'R'" + std::string(199, ')') + ")"; }
std::string highestTree() {
  std::string s = "QX_CALLR('R')";
  for (int i = 0; i < 998; ++i) s += " = 0";
  return s;
}
const Route kDeepestTexts[] = {
    {"call by address in the deepest brackets", deepestBrackets(), boundAddress},
    {"call by address at the bottom of the highest tree", highestTree(), boundAddress},
};

// AGAIN(): goes one level deeper by the route under test until it is as
// deep as asked, and there shuts the server down, which ends every firing
// loop on the way back.
const Route* route = nullptr;
int levels = 0;
int reached = 0;

Value again(platform::Args) {
  if (++reached < levels) {
    evaluate(route->again);
  } else {
    QX_SHUTDOWN();
  }
  return Value();
}

class CallDepth : public testing_support::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    platform::registerProcedure("AGAIN", again);
  }
  static void declare(const Route& r, const std::string& code) {
    QX_NEWSERVER("S1", "Slave", "0");
    setModes(4, 3, 2);
    r.declare(code);
  }
};

}  // namespace

TEST_F(CallDepth, AFewHundredLevelsRunToTheirEnd) {
  for (const Route& r : kRoutes) {
    SCOPED_TRACE(r.name);
    QX_ON();
    declare(r, "AGAIN()");
    route = &r;
    levels = 300;
    reached = 0;
    evaluate(r.again);
    EXPECT_EQ(reached, levels);
  }
}

// The handler is given the error as the program's handler is, and ends the
// process as it does, after writing what it was given.
TEST_F(CallDepth, EndlessRecursionEndsInTheErrorOfTheCallDepth) {
  std::vector<Route> routes(std::begin(kRoutes), std::end(kRoutes));
  routes.insert(routes.end(), std::begin(kDeepestTexts), std::end(kDeepestTexts));
  for (const Route& r : routes) {
    auto end = testing_support::inChild([&] {
      declare(r, r.again);
      platform::installErrorHandler(
          [](const platform::Error& e) -> Value {
            std::fprintf(stderr, "error %d %s: %s\n", e.genCode, e.description.text().c_str(),
                         e.operation.text().c_str());
            _exit(0);
          },
          "TEST");
      evaluate(r.again);
    });
    EXPECT_TRUE(end.exitedWith(0)) << r.name << ": status " << end.status;
    EXPECT_THAT(end.errors, HasSubstr("error 31 Call depth exceeded: ")) << r.name;
  }
}
