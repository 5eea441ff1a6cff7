#include "platform/eval.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/names.h"

using namespace platform;

namespace {

// Echoes its arguments as a list, so a test sees what arrived.
Value echo(Args a) {
  ListRef l = List::make();
  for (const Value& v : a) l->append(v);
  return l;
}
Value count(Args a) { return static_cast<double>(a.size()); }

class Eval : public ::testing::Test {
 protected:
  void SetUp() override {
    registerProcedure("ECHO", echo);
    registerProcedure("COUNT", count);
    assignPublic("EV_N", 7);
    assignPublic("EV_S", "abc");
    assignPublic("EV_L", Value::listOf({10, Value::listOf({20, 30})}));
    assignPublic("EV_T", true);
  }
};

}  // namespace

TEST_F(Eval, ValidTexts) {
  struct Case {
    const char* text;
    Value expected;
  } cases[] = {
      {"1", 1},
      {"1.5", 1.5},
      {".5", 0.5},
      {"'a'", "a"},
      {"\"b c\"", "b c"},
      {".T.", true},
      {".f.", false},
      {"nil", Value()},
      {"-2 + 3 * 4", 10},
      {"(1 + 2) * 3", 9},
      {"7 % 4", 3},
      {"8 / 2", 4},
      {"'ab' + 'cd'", "abcd"},
      {"ev_n", 7},
      {"EV_N * 2 = 14", true},
      {"ev_s == 'abc'", true},
      {"ev_s = 'ab'", false},
      {"ev_s != 'x'", true},
      {"ev_s <> 'abc'", false},
      {"ev_s # 'abc'", false},
      {"1 < 2 .AND. 2 <= 2 .and. 3 > 2 .And. 3 >= 4", false},
      {"1 > 2 .OR. 'b' > 'a'", true},
      {".NOT. .F.", true},
      {"!EV_T", false},
      {"'b' $ 'abc'", true},
      {"'x' $ 'abc'", false},
      {"ev_l[1]", 10},
      {"ev_l[2][1]", 20},
      {"ev_l[2, 2]", 30},
      {"count()", 0},
      {"count( )", 0},
      {"count(1, 2)", 2},
      {"count(1,,3)", 3},
      {"Count(count(1), 'x')", 2},
      {"ECHO(1,,3)[2]", Value()},
      {"{}", Value()},  // replaced below: lists compare by identity
      {"1 = '1'", false},
      {"NIL = NIL", true},
      {"  ev_n  ", 7},
  };
  for (const auto& c : cases) {
    if (std::string_view(c.text) == "{}") continue;
    EXPECT_EQ(evaluate(c.text), c.expected) << c.text;
  }
  Value l = evaluate("{1, 'a', {2}}");
  ASSERT_TRUE(l.isList());
  EXPECT_EQ(l.list()->size(), 3u);
  EXPECT_EQ(l.list()->at(3).list()->at(1), Value(2));
  EXPECT_TRUE(evaluate("{}").list()->empty());
}

TEST_F(Eval, ArgumentsArriveAsWritten) {
  Value v = evaluate("echo(ev_s, 'q', -1, .t.)");
  ASSERT_EQ(v.list()->size(), 4u);
  EXPECT_EQ(v.list()->at(1), Value("abc"));
  EXPECT_EQ(v.list()->at(3), Value(-1));
  EXPECT_EQ(v.list()->at(4), Value(true));
}

TEST_F(Eval, VariableYieldsTheSharedList) {
  evaluate("ev_l").list()->append(99);
  EXPECT_EQ(readPublic("EV_L").list()->size(), 3u);
  readPublic("EV_L").list()->remove(3);
}

TEST_F(Eval, FaultsRaiseNamingTheText) {
  struct Case {
    const char* text;
    int code;
    const char* operation;
  } cases[] = {
      {"NO_SUCH_PROC()", EG_NOFUNC, "NO_SUCH_PROC"},
      {"NO_SUCH_VAR", EG_NOVAR, "NO_SUCH_VAR"},
      {"1 +", EG_SYNTAX, "1 +"},
      {"f(1", EG_SYNTAX, "f(1"},
      {"'open", EG_SYNTAX, "'open"},
      {"(1))", EG_SYNTAX, "(1))"},
      {"", EG_SYNTAX, ""},
      {"a b", EG_SYNTAX, "a b"},
      {"1 + 'a'", EG_ARG, "+"},
      {"'a' < 1", EG_ARG, "<"},
      {"1 .AND. .T.", EG_ARG, ".AND."},
      {"-'a'", EG_ARG, "-"},
      {"ev_n[1]", EG_ARG, "array access"},
      {"ev_l[5]", EG_BOUND, "array access"},
  };
  for (const auto& c : cases) {
    try {
      evaluate(c.text);
      ADD_FAILURE() << c.text;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.error().genCode, c.code) << c.text;
      EXPECT_EQ(e.error().operation, Value(c.operation)) << c.text;
    }
  }
}

namespace {

std::string repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The text nested that many levels: open, then the core, then close.
std::string nested(std::string_view open, std::string_view core, std::string_view close, int levels) {
  return repeated(open, levels) + std::string(core) + repeated(close, levels);
}

// A chain of that many terms: first, then (levels - 1) times the link.
std::string chain(std::string_view first, std::string_view link, int terms) {
  return std::string(first) + repeated(link, terms - 1);
}

int syntaxErrorCode(const std::string& text) {
  try {
    evaluate(text);
  } catch (const RuntimeError& e) {
    return e.error().genCode;
  }
  return 0;
}

}  // namespace

TEST_F(Eval, NestingUpToTheStatedLimitEvaluatesAndOneMoreIsASyntaxError) {
  struct Case {
    const char* what;
    std::string (*text)(int levels);
    Value value;
  };
  const Case cases[] = {
      {"parentheses", [](int n) { return nested("(", "1", ")", n); }, 1},
      {"calls", [](int n) { return nested("COUNT(", "", ")", n); }, 1},
      {"lists", [](int n) { return nested("{", "", "}", n) + "[1]"; }, Value()},
      {"minus signs", [](int n) { return nested("-", "1", "", n); }, 1},
      {".NOT.", [](int n) { return nested(".NOT. ", ".T.", "", n); }, true},
      {"mixed",
       [](int n) {
         std::string pairs = nested("COUNT((", "1", "))", n / 2);
         return n % 2 ? "(" + pairs + ")" : pairs;
       },
       1},
  };
  for (const auto& c : cases) {
    const Value got = evaluate(c.text(kMaxNesting));
    if (c.value.isNil()) {
      EXPECT_TRUE(got.isList()) << c.what;
    } else {
      EXPECT_EQ(got, c.value) << c.what;
    }
    EXPECT_EQ(syntaxErrorCode(c.text(kMaxNesting + 1)), EG_SYNTAX) << c.what;
    EXPECT_EQ(syntaxErrorCode(c.text(5000)), EG_SYNTAX) << c.what;
  }
}

TEST_F(Eval, FlatChainsUpToTheTreeHeightEvaluateAndLongerOnesAreSyntaxErrors) {
  struct Case {
    const char* what;
    std::string first, link;
    Value value;
  };
  const Case cases[] = {
      {"sum", "1", "+1", kMaxTreeHeight},
      {"difference", "0", "-1", -(kMaxTreeHeight - 1)},
      {"product", "1", "*1", 1},
      {"comparison", ".T.", " = .T.", true},
      {".AND.", ".T.", " .AND. .T.", true},
      {".OR.", ".F.", " .OR. .F.", false},
      {"element access", "EV_L", "[1]", Value()},
  };
  for (const auto& c : cases) {
    if (c.value.isNil()) {
      // EV_L[1][1] indexes a number: what counts is that it parses
      EXPECT_EQ(syntaxErrorCode(chain(c.first, c.link, kMaxTreeHeight)), EG_ARG) << c.what;
    } else {
      EXPECT_EQ(evaluate(chain(c.first, c.link, kMaxTreeHeight)), c.value) << c.what;
    }
    EXPECT_EQ(syntaxErrorCode(chain(c.first, c.link, kMaxTreeHeight + 1)), EG_SYNTAX) << c.what;
    EXPECT_EQ(syntaxErrorCode(chain(c.first, c.link, 17000)), EG_SYNTAX) << c.what;
  }
}

TEST_F(Eval, NumbersBeyondADoubleAreRaisedThroughTheHandler) {
  const std::string cases[] = {
      "1" + std::string(400, '0'),
      "0." + std::string(400, '0') + "1",
      "COUNT(1" + std::string(400, '9') + ")",
  };
  Value handled;
  installErrorHandler(
      [&](const Error& e) {
        handled = e.operation;
        return Value("dflt");
      },
      "TEST");
  for (const auto& text : cases) {
    EXPECT_EQ(evaluate(text), Value("dflt")) << text.substr(0, 8);
    EXPECT_EQ(handled, Value(text)) << text.substr(0, 8);
  }
  removeErrorHandler();
  EXPECT_EQ(evaluate("1" + std::string(300, '0')), Value(1e300));
}

TEST_F(Eval, DateArithmeticOutsideTheDayRangeIsANumericError) {
  assignPublic("EV_D", Date{2000000000});
  assignPublic("EV_EARLY", Date{-2000000000});
  assignPublic("EV_HUGE", 1e300);
  EXPECT_EQ(evaluate("EV_D + 100000000 - 100000000"), Value(Date{2000000000}));
  EXPECT_EQ(evaluate("EV_D - EV_EARLY"), Value(4000000000.0));
  EXPECT_EQ(evaluate("EV_EARLY < EV_D"), Value(true));
  for (const char* text : {"EV_D + 200000000", "200000000 + EV_D", "EV_EARLY - 200000000", "EV_D + EV_HUGE",
                           "EV_D - EV_HUGE"}) {
    try {
      evaluate(text);
      ADD_FAILURE() << text;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.error().genCode, EG_NUMERR) << text;
    }
  }
}

TEST_F(Eval, DivisionByZero) {
  try {
    evaluate("1 / 0");
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.error().genCode, EG_ZERODIV);
    EXPECT_TRUE(e.error().canDefault);
  }
  installErrorHandler([](const Error& e) { return e.genCode == EG_ZERODIV ? Value(0) : Value(); }, "TEST");
  EXPECT_EQ(evaluate("5 / 0 + 1"), Value(1));
  EXPECT_EQ(evaluate("5 % 0"), Value(0));
  removeErrorHandler();
}

TEST_F(Eval, HandlerValueBecomesTheResult) {
  installErrorHandler([](const Error&) { return Value("dflt"); }, "TEST");
  EXPECT_EQ(evaluate("NOPE_NOT_HERE()"), Value("dflt"));
  EXPECT_EQ(evaluate("1 +"), Value("dflt"));
  removeErrorHandler();
}

TEST_F(Eval, TextParsedOnce) {
  evaluate("count(1, 2, 3)");
  size_t before = parseCount();
  for (int i = 0; i < 10; ++i) evaluate("count(1, 2, 3)");
  parse("count(1, 2, 3)");
  EXPECT_EQ(parseCount(), before);
  evaluate("count(1, 2, 4)");
  EXPECT_EQ(parseCount(), before + 1);
}

TEST_F(Eval, ProcedureRegisteredAfterParseIsFound) {
  EXPECT_THROW(evaluate("LATE_PROC()"), RuntimeError);
  registerProcedure("LATE_PROC", count);
  EXPECT_EQ(evaluate("late_proc()"), Value(0));
}
