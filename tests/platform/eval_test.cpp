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

TEST_F(Eval, DeepNestingIsRefusedNotFatal) {
  std::string deep(5000, '(');
  deep += "1" + std::string(5000, ')');
  EXPECT_THROW(evaluate(deep), RuntimeError);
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
