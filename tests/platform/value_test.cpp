#include "platform/value.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/error.h"

using namespace platform;

TEST(Value, TypesAndLetters) {
  struct Case {
    Value v;
    Value::Type type;
    char letter;
  } cases[] = {
      {Value(), Value::Type::Nil, 'U'},       {Value(true), Value::Type::Logical, 'L'},
      {Value(3), Value::Type::Number, 'N'},   {Value("x"), Value::Type::Text, 'C'},
      {Value(Date{5}), Value::Type::Date, 'D'}, {Value::listOf({1}), Value::Type::List, 'A'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.v.type(), c.type);
    EXPECT_EQ(c.v.typeLetter(), c.letter);
  }
}

TEST(Value, EqualityAcrossTypesIsFalse) {
  EXPECT_EQ(Value(), Value());
  EXPECT_NE(Value(), Value(0));
  EXPECT_NE(Value(0), Value(false));
  EXPECT_NE(Value("1"), Value(1));
  EXPECT_EQ(Value("a"), Value(std::string("a")));
  Value l = Value::listOf({1, 2});
  EXPECT_EQ(l, l);
  EXPECT_NE(l, Value::listOf({1, 2}));  // lists compare by identity
}

TEST(Value, WrongTypeAccessRaisesArgumentError) {
  try {
    (void)Value(1).text();
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.error().genCode, EG_ARG);
  }
}

// A fault that the handler lets pass yields an empty text, and the value
// keeps what it held, also through the access that could write.
TEST(Value, TypeFaultLetPassLeavesTheValueAsItWas) {
  installErrorHandler([](const Error&) { return Value(); }, "TEST");
  Value v = 7;
  v.text() += "written";
  EXPECT_EQ(v, Value(7));
  EXPECT_EQ(v.text(), "");
  EXPECT_EQ(std::as_const(v).text(), "");
  removeErrorHandler();
}

TEST(List, SharedByReferenceTextsCopied) {
  Value a = Value::listOf({"x"});
  Value record = Value::listOf({a});
  a.list()->append(2);
  EXPECT_EQ(record.list()->at(1).list()->size(), 2u);

  Value t = "abc";
  Value copy = t;
  copy.text() += "d";
  EXPECT_EQ(t.text(), "abc");
}

TEST(List, OneBasedAndRemovalShifts) {
  ListRef l = List::make({10, 20, 30});
  EXPECT_EQ(l->at(1), Value(10));
  l->remove(2);
  ASSERT_EQ(l->size(), 2u);
  EXPECT_EQ(l->at(2), Value(30));
  l->insert(1, 5);
  EXPECT_EQ(l->at(1), Value(5));
}

TEST(List, OutOfBoundsRaisesBound) {
  ListRef l = List::make({1});
  auto bound = [](auto&& f) {
    try {
      f();
    } catch (const RuntimeError& e) {
      return e.error().genCode == EG_BOUND;
    }
    return false;
  };
  EXPECT_TRUE(bound([&] { (void)l->at(0); }));
  EXPECT_TRUE(bound([&] { (void)l->at(2); }));
  EXPECT_TRUE(bound([&] { l->set(2, 1); }));
  EXPECT_TRUE(bound([&] { l->remove(3); }));
  EXPECT_TRUE(bound([&] { (void)l->at(Value(1.5)); }));
  EXPECT_TRUE(bound([&] { (void)l->at(Value(-1)); }));
}

TEST(List, BoundFaultWithHandlerYieldsNil) {
  installErrorHandler([](const Error&) { return Value(); }, "TEST");
  ListRef l = List::make({1});
  EXPECT_TRUE(l->at(9).isNil());
  l->at(9) = 7;  // a write outside goes nowhere
  EXPECT_TRUE(l->at(9).isNil());
  EXPECT_EQ(l->size(), 1u);
  removeErrorHandler();
}

TEST(List, ChangeCounterCountsStructuralChanges) {
  ListRef l = List::make();
  uint64_t c = l->changes();
  l->append(1);
  l->set(1, 2);
  l->insert(1, 0);
  l->remove(1);
  l->clear();
  EXPECT_EQ(l->changes(), c + 5);
}

TEST(List, SelfReferenceReleasedWithoutCrash) {
  Value outer = Value::listOf({});
  outer.list()->append(outer);  // a cycle; clearing breaks it
  outer.list()->clear();
  EXPECT_TRUE(outer.list()->empty());
}

// A table of records where each record holds a list that holds the record:
// cycles that counting never frees. Emptying the table frees them (the
// sanitizer pass's leak check sees anything left), but a record that a value
// outside still holds keeps its items, and so does what it reaches.
TEST(List, EmptiedListsTakeTheCyclesThatOnlyTheyReach) {
  auto cyclicRecord = [] {
    ListRef record = List::make({"name"});
    record->append(Value::listOf({Value(record)}));
    return record;
  };
  ListRef table = List::make();
  for (int i = 0; i < 3; ++i) table->append(Value(cyclicRecord()));
  ListRef heldOutside = table->at(2).list();
  ListRef alsoHeld = table;

  emptyLists({table});

  EXPECT_TRUE(alsoHeld->empty());  // the given lists are emptied, held or not
  ASSERT_EQ(heldOutside->size(), 2u);
  EXPECT_EQ(heldOutside->at(1), Value("name"));
  EXPECT_EQ(heldOutside->at(2).list()->at(1), Value(heldOutside));
  heldOutside->clear();  // its own cycle, which the test made
}
