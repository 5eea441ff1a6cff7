/*
 * Exercises the tables of public variables and of procedures by name. Cases create an entry, look
 * it up under another spelling, and check that the reference or pointer got earlier still denotes
 * it. Failed lookups are told apart by result: a null pointer from a find, a RuntimeError with a
 * generic code from a read or call. Both tables are shared by the whole process, so the cases use
 * names of their own.
 */
#include "platform/names.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/eval.h"

using namespace platform;

TEST(PublicVariables, CreatedFalseFoundIgnoringCase) {
  Value& v = publicVariable("nv_alpha");
  EXPECT_EQ(v, Value(false));
  v = 5;
  EXPECT_EQ(&publicVariable("NV_ALPHA"), &v);
  EXPECT_EQ(readPublic("Nv_Alpha"), Value(5));
  assignPublic("nv_alpha", "x");  // an existing one keeps its place
  EXPECT_EQ(v, Value("x"));
}

TEST(PublicVariables, MissingAndInvalidNamesRaise) {
  EXPECT_EQ(findPublic("NV_NEVER_MADE"), nullptr);
  try {
    readPublic("NV_NEVER_MADE");
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.error().genCode, EG_NOVAR);
    EXPECT_EQ(e.error().operation, Value("NV_NEVER_MADE"));
  }
  // Empty, starting with a digit, holding a blank, holding a hyphen: each is refused even by the
  // call that would otherwise create the variable.
  for (const char* bad : {"", "1A", "A B", "A-B"}) {
    EXPECT_THROW(publicVariable(bad), RuntimeError) << bad;
  }
}

// A cleared store has no variables; a text parsed before the clearing
// finds the variable made after it, or none.
TEST(PublicVariables, ClearedStoreStartsEmpty) {
  assignPublic("NV_KEPT", 1);
  // Parsed once and evaluated three times: 1 + 1 gives 2, the cleared store raises, then 10 + 1
  // gives 11.
  ExprRef read = parse("NV_KEPT + 1");
  EXPECT_EQ(evaluate(*read), Value(2));
  clearPublicVariables();
  EXPECT_EQ(findPublic("NV_KEPT"), nullptr);
  EXPECT_THROW(evaluate(*read), RuntimeError);
  assignPublic("NV_KEPT", 10);
  EXPECT_EQ(evaluate(*read), Value(11));
}

namespace {
Value answer(Args a) { return a.size() == 0 ? Value(42) : a[0]; }
Value other(Args) { return "other"; }
}  // namespace

TEST(Procedures, LookupIgnoresCaseOfAtoZ) {
  registerProcedure("NP_ANSWER", answer);
  const ProcedureEntry* p = findProcedure("np_Answer");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->name, "NP_ANSWER");
  EXPECT_EQ(callByName("np_answer  "), Value(42));  // trailing blanks allowed
  registerProcedure("np_answer", other);  // registering again replaces, in place
  EXPECT_EQ(findProcedure("NP_ANSWER"), p);
  // The pointer found before the second registration must already run the new function.
  EXPECT_EQ(p->fn({}), Value("other"));
}

TEST(Procedures, BareNameIsNeverEvaluated) {
  registerProcedure("NP_ANSWER2", answer);
  // Blanks are tolerated only at the end, so the leading one in the second text makes the name
  // unknown.
  for (const char* text : {"NP_ANSWER2()", " NP_ANSWER2", "NP_ANSWER2+1", "NO_SUCH_PROC"}) {
    try {
      callByName(text);
      FAIL() << text;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.error().genCode, EG_NOFUNC) << text;
    }
  }
}
