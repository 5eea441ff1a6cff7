/*
 * Builds small classes and drives them through dotted expressions, checking the object tables, the
 * call log and the console text of fatal stops. Attribute and method sources must exist before
 * QX_NCLASS names them, and a class must exist before QX_NOBJECT uses it. QX_OOP1 assigns and
 * QX_OOP2 reads or calls, both finding the object by the first part of the expression. During a
 * method call the server record holds the current object, which is what THIS and MYSUPER depend
 * on. Many cases go through evaluate(), so that the expressions run as program text.
 */
#include "runtime/objects.h"

#include "fixture.h"
#include "platform/error.h"
#include "platform/eval.h"
#include "runtime/circuits.h"
#include "runtime/datatree.h"
#include "runtime/records.h"
#include "runtime/servers.h"

using namespace runtime;
using platform::evaluate;
using testing_support::callLog;
using testing_support::raisedCode;

namespace {

// METHOD() as a bound procedure: logs THIS_OBJECT, IN_METHOD and its
// arguments, and returns its first argument.
Value method(platform::Args a) {
  // The name is logged exactly as stored, blanks included, so an object called " pt " gives "in
  // pt " with two blanks in front.
  std::string entry = QX_CASMETHOD().isTrue() ? "in " : "out ";
  entry += serverField(Server::THIS_OBJECT).text();
  for (const Value& v : a) entry += "," + std::string(platform::trimmed(platform::fieldText(v)));
  callLog().push_back(entry);
  return platform::arg(a, 0);
}

}  // namespace

class Objects : public testing_support::RuntimeTest {
 protected:
  // Classes' sources: subshell DATA:K:<name> with variable electrons for
  // attributes; branch CL\<name> with positions for methods, each bound to
  // METHOD(). An attribute list or method list given as {} gets no source.
  void SetUp() override {
    RuntimeTest::SetUp();
    platform::registerProcedure("METHOD", method);
    QX_NEWSERVER("S1", "Slave", "0");
  }
  static void attributes(const char* subshell, std::initializer_list<const char*> names) {
    setModes(1, 1, 1);
    // The atom and shell are made only on the first call. Later calls add their subshell beside
    // the earlier ones under the same DATA:K.
    if (table(Pub::ATOMS).empty()) {
      QX_NEWATOM("DATA");
      QX_NEWSHELL("K");
    }
    QX_NEWSUBSHELL(subshell);
    for (const char* n : names) {
      Value args[] = {n, 1, Value()};
      QX_NEWVAR(args);
    }
  }
  static void methods(const char* branch, std::initializer_list<const char*> names) {
    // Every name gets the same call text, so a log entry tells the object and the arguments but
    // not which method name was used.
    std::vector<std::pair<const char*, const char*>> bound;
    for (const char* n : names) bound.emplace_back(n, "METHOD()");
    boundMethods(branch, bound);
  }
  // Methods with call texts of their own, written as a program writes them.
  static void boundMethods(const char* branch, const std::vector<std::pair<const char*, const char*>>& bound) {
    setModes(4, 3, 2);
    if (table(Pub::CIRCUITS).empty()) QX_NEWCIRCUIT("CL");
    QX_NEWBRANCH(branch);
    for (auto [name, callText] : bound) {
      QX_NRESIS(name);
      // The address is what ties a resistance to its code: branch A and name M give
      // Circuits\CL\A\M. Both calls must use the same name, or the method would be listed with
      // nothing bound to it.
      QX_NEWR(callText, std::string("Circuits\\CL\\") + branch + "\\" + name);
    }
  }
  // Runs f and returns the console lines it printed before it stopped the
  // program; empty when it did not stop.
  template <class F>
  std::vector<std::string> stops(F&& f) {
    // Earlier output is dropped first, so the lines returned belong to f alone. Only ProgramStop
    // is caught; a raised platform error passes through to the caller.
    terminal.out.clear();
    try {
      f();
    } catch (const platform::ProgramStop&) {
      return terminal.lines();
    }
    return {};
  }
};

TEST_F(Objects, ClassAndItsClassObject) {
  attributes("A", {"X"});
  methods("A", {"M"});
  QX_NCLASS("Point", Value(), "DATA:K:A", "CL\\A");
  ListRef cls = record(Pub::CLASSES, 1);
  EXPECT_EQ(cls->at(Class::CLASS_ID), Value(1));
  EXPECT_EQ(cls->at(Class::MOTHER_CLASS), Value(""));
  // Declaring a class also makes an object with the class's own name, which takes id 1. The first
  // object made by hand is therefore number 2, and without a name it is called OBJ_2.
  ListRef obj = record(Pub::OBJECTS, 1);
  EXPECT_EQ(obj->at(Object::OBJECT_NAME), Value("Point"));
  EXPECT_EQ(obj->at(Object::OBJECT_ID), Value(1));
  Value ref = QX_NOBJECT(Value(), "Point");
  EXPECT_EQ(record(Pub::OBJECTS, 2)->at(Object::OBJECT_NAME), Value("OBJ_2"));
  // A reference is a list of two elements, the word OBJECT and the object's id. It holds no name,
  // so it can be stored in an attribute and followed later.
  EXPECT_EQ(ref.list()->at(1), Value("OBJECT"));
  EXPECT_EQ(ref.list()->at(2), Value(2));
  EXPECT_TRUE(callLog().empty());  // neither INIT nor CLASSINIT exists: no call
}

TEST_F(Objects, InitMethods) {
  methods("A", {"INIT", "CLASSINIT"});
  QX_NCLASS("Pt", Value(), "", "CL\\A");
  EXPECT_EQ(callLog(), std::vector<std::string>{"in Pt"});  // CLASSINIT ran
  QX_NOBJECT(" pt ", "Pt");                                  // same name but case and blanks: CLASSINIT
  QX_NOBJECT("p1", "Pt");                                     // INIT
  // One entry per object shows that each creation runs exactly one init method, with the new
  // object already set as THIS_OBJECT.
  EXPECT_EQ(callLog(), (std::vector<std::string>{"in Pt", "in  pt ", "in p1"}));
}

TEST_F(Objects, AttributesReadAndAssigned) {
  attributes("A", {"X", "NAME"});
  QX_NCLASS("C", Value(), "DATA:K:A", "");
  QX_NOBJECT("o", "C");
  QX_OOP1("o.x", 5);
  EXPECT_EQ(QX_OOP2("O.X"), Value(5));
  // Blanks around the parts and the case of the letters do not matter, so this finds the record
  // made by "o.x" and replaces its value. A second record would make the size check below fail.
  QX_OOP1(" o . X ", "text");
  EXPECT_EQ(QX_OOP2("o.X"), Value("text"));
  List& attrs = listIn(record(Pub::OBJECTS, 2)->at(Object::OBJECT_ATTRIBUTES));
  ASSERT_EQ(attrs.size(), 1u);
  ListRef a = recordAt(attrs, 1);
  EXPECT_EQ(a->at(Attribute::ATTR_NAME), Value("x"));  // as first written
  EXPECT_EQ(a->at(Attribute::ATTR_TYPE), Value("C"));
  EXPECT_EQ(a->at(Attribute::ATTR_WIDTH), Value(50));
  // The type comes from the form of the value. Only objects 1 and 2 exist here, so an id that
  // leads to no object is still accepted on assignment.
  QX_OOP1("o.NAME", Value::listOf({"OBJECT", 3}));
  EXPECT_EQ(recordAt(attrs, 2)->at(Attribute::ATTR_TYPE), Value("OBJECT"));
}

TEST_F(Objects, UnassignedAttributeIsTakenForAMethod) {
  attributes("A", {"V", "M"});
  methods("A", {"M"});
  QX_NCLASS("C", Value(), "DATA:K:A", "CL\\A");
  // V is declared, but it gets a record in the object only when it is first assigned. Until then
  // the read finds no value, goes on to the methods, and stops because there is no method V
  // either.
  EXPECT_EQ(stops([] { QX_OOP2("C.V"); }), std::vector<std::string>{"Error : Method V Not Found"});
  QX_OOP2("C.M");  // no value yet: the method of that name runs
  EXPECT_EQ(callLog(), std::vector<std::string>{"in C"});
  QX_OOP1("C.M", 1);
  EXPECT_EQ(QX_OOP2("C.M"), Value(1));  // a value: read, not called
}

TEST_F(Objects, MethodCallsAndTheirArguments) {
  methods("A", {"M"});
  QX_NCLASS("C", Value(), "", "CL\\A");
  // The text in parentheses is evaluated as the method's arguments, so METHOD() receives 7 and 'x'
  // and its return value 7 becomes the value of the whole expression.
  EXPECT_EQ(QX_OOP2("C.M(7, 'x')"), Value(7));
  EXPECT_EQ(callLog().back(), "in C,7,x");
  EXPECT_EQ(QX_CASMETHOD(), Value(false));
  EXPECT_EQ(serverField(Server::THIS_OBJECT), Value(""));  // as before the call
  EXPECT_EQ(QX_OOP2("C.INITIALISE"), Value());  // a missing INIT... yields nothing
  // The leniency for a missing INIT does not cover a name with a blank in front: " INIT" is looked
  // up as it stands, which is why the message shows two blanks.
  EXPECT_EQ(stops([] { QX_OOP2("C. INIT"); }), std::vector<std::string>{"Error : Method  INIT Not Found"});
  // The expression is cut at every dot, even one inside an argument. "C.M(1.5)" becomes C, M(1 and
  // 5), and the last part, "5)", is then taken for the method name.
  EXPECT_EQ(stops([] { QX_OOP2("C.M(1.5)"); }), std::vector<std::string>{"Error : Method 5) Not Found"});
}

TEST_F(Objects, InheritanceAndMySuper) {
  methods("BASE", {"HELLO", "ONLY"});
  methods("MID", {});
  boundMethods("TOP", {{"HELLO", "LOG('top hello')"},
                       {"SUPERHELLO", "QX_OOP2('MYSUPER.HELLO')"},
                       {"SUPERONLY", "QX_OOP2('MYSUPER.ONLY()')"}});
  QX_NCLASS("Base", Value(), "", "CL\\BASE");
  // Mid names no method source, so a lookup from Top has to pass through an empty link before it
  // reaches Base.
  QX_NCLASS("Mid", "Base", "", "");
  QX_NCLASS("Top", "Mid", "", "CL\\TOP");
  QX_NOBJECT("t", "Top");
  evaluate("QX_OOP2('t.ONLY()')");  // runs at the mother's method source
  // The method belongs to Base, but the object in the log is t: an inherited method runs for the
  // object it was called on, not for the class that supplies it.
  EXPECT_EQ(callLog(), std::vector<std::string>{"in t"});
  evaluate("QX_OOP2('t.HELLO')");
  EXPECT_EQ(callLog().back(), "top hello");
  // Inside t's method MYSUPER passes over TOP's HELLO to BASE's.
  evaluate("QX_OOP2('t.SUPERHELLO')");
  EXPECT_EQ(callLog().back(), "in t");
  // The method that t.ONLY() reached above is not found when written as MYSUPER.ONLY(), and the
  // message keeps the parentheses. MYSUPER.HELLO, written without them, works.
  EXPECT_EQ(stops([] { evaluate("QX_OOP2('t.SUPERONLY')"); }), std::vector<std::string>{"Error : Method ONLY() Not Found"});
}

TEST_F(Objects, ThisWordsInReadsAndAssignments) {
  attributes("A", {"X"});
  boundMethods("A", {{"SET", "QX_OOP1('THISTLE.X', 9)"},  // any first part beginning with THIS assigns to it
                     {"GET", "QX_OOP2(' thisobj .X')"},
                     {"READTHISTLE", "QX_OOP2('THISTLE.X')"}});
  QX_NCLASS("C", Value(), "DATA:K:A", "CL\\A");
  evaluate("QX_OOP2('C.SET')");
  // The 9 was written through THISTLE and is read through ' thisobj ', so both led to C. For the
  // read, blanks and case are ignored.
  EXPECT_EQ(evaluate("QX_OOP2('C.GET')"), Value(9));
  // Reads are stricter than assignments: here THISTLE is not one of the THIS words but an ordinary
  // object name, and no object has it.
  EXPECT_EQ(stops([] { evaluate("QX_OOP2('C.READTHISTLE')"); }), std::vector<std::string>{" ERROR : OBJECT NOT FOUND "});
  // Outside any method THIS stands for no object.
  EXPECT_EQ(stops([] { evaluate("QX_OOP2('THIS.X')"); }), std::vector<std::string>{" ERROR : OBJECT NOT FOUND "});
}

TEST_F(Objects, NestedMethodCallsKeepTheCallersContext) {
  attributes("A", {"TAG"});
  // The arguments are evaluated from left to right, so the call to d comes first and THIS.TAG is
  // read only after it returns. That order lets the test see whether c was put back as the current
  // object.
  boundMethods("OUTER", {{"RUN", "LOG(QX_OOP2('d.INNER'), QX_OOP2('THIS.TAG'), QX_CASMETHOD())"}});
  boundMethods("INNER", {{"INNER", "LOG('inner', QX_OOP2('THIS.TAG'), QX_CASMETHOD())"}});
  QX_NCLASS("Outer", Value(), "DATA:K:A", "CL\\OUTER");
  QX_NCLASS("Inner", Value(), "DATA:K:A", "CL\\INNER");
  QX_NOBJECT("c", "Outer");
  QX_NOBJECT("d", "Inner");
  evaluate("QX_OOP1('c.TAG', 'c')");
  evaluate("QX_OOP1('d.TAG', 'd')");
  evaluate("QX_OOP2('c.RUN')");
  // INNER logs first, with d as THIS. RUN then logs the value INNER returned ('inner'), followed
  // by its own tag c and a flag that is still true, because ending the nested call must not end
  // the outer one.
  EXPECT_EQ(callLog(), (std::vector<std::string>{"inner,d,.T.", "inner,c,.T."}));
  EXPECT_EQ(evaluate("QX_CASMETHOD()"), Value(false));
  EXPECT_EQ(serverField(Server::THIS_OBJECT), Value(""));
}

TEST_F(Objects, MethodContextIsRestoredWhenAnErrorOrAStopUnwinds) {
  // The two bodies leave the method in different ways: adding a number to a text raises an
  // argument error, while an unknown object ends the program with a stop. Both unwind through the
  // method call.
  boundMethods("A", {{"FAIL", "1 + 'a'"}, {"STOP", "QX_OOP2('nobody.X')"}});
  QX_NCLASS("C", Value(), "", "CL\\A");
  EXPECT_EQ(raisedCode([] { evaluate("QX_OOP2('C.FAIL')"); }), platform::EG_ARG);
  // If the flag or THIS_OBJECT stayed set, a later THIS.X outside any method would still lead to
  // C.
  EXPECT_EQ(evaluate("QX_CASMETHOD()"), Value(false));
  EXPECT_EQ(serverField(Server::THIS_OBJECT), Value(""));
  EXPECT_EQ(stops([] { evaluate("QX_OOP2('C.STOP')"); }), std::vector<std::string>{" ERROR : OBJECT NOT FOUND "});
  EXPECT_EQ(evaluate("QX_CASMETHOD()"), Value(false));
  EXPECT_EQ(serverField(Server::THIS_OBJECT), Value(""));
}

TEST_F(Objects, ReferencesBetweenObjects) {
  attributes("A", {"NEXT", "V"});
  QX_NCLASS("N", Value(), "DATA:K:A", "");
  Value second = QX_NOBJECT(Value(), "N");  // OBJ_2
  QX_NOBJECT("head", "N");
  QX_OOP1("head.NEXT", second);
  // The middle part is followed as a reference: head.NEXT leads to object 2, and V is written
  // there. Reading it as OBJ_2.V and as head.NEXT.V must give the same value.
  QX_OOP1("head.NEXT.V", "deep");
  EXPECT_EQ(QX_OOP2("OBJ_2.V"), Value("deep"));
  EXPECT_EQ(QX_OOP2("head.NEXT.V"), Value("deep"));
  QX_OOP1("head.UNDECLARED.V", "same");  // passed over: still head
  EXPECT_EQ(QX_OOP2("head.V"), Value("same"));
}

TEST_F(Objects, ReferenceLeadsToItsObjectByIdNotByName) {
  attributes("A", {"NEXT", "V"});
  methods("N", {"M"});
  QX_NCLASS("N", Value(), "DATA:K:A", "CL\\N");
  // The reference is kept in a public variable because the later expressions are evaluated as
  // separate texts and need a name to reach it.
  platform::assignPublic("OB_TARGET", evaluate("QX_NOBJECT('target', 'N')"));  // object 2
  // This object has id 3 but bears the name an unnamed object 2 would get. A reference resolved by
  // name would end up here, and 'other' would be overwritten.
  evaluate("QX_NOBJECT('OBJ_2', 'N')");
  evaluate("QX_NOBJECT('head', 'N')");
  evaluate("QX_OOP1('OBJ_2.V', 'other')");
  evaluate("QX_OOP1('head.NEXT', OB_TARGET)");
  evaluate("QX_OOP1('head.NEXT.V', 'deep')");
  EXPECT_EQ(evaluate("QX_OOP2('target.V')"), Value("deep"));
  EXPECT_EQ(evaluate("QX_OOP2('OBJ_2.V')"), Value("other"));
  EXPECT_EQ(evaluate("QX_OOP2('head.NEXT.V')"), Value("deep"));
  evaluate("QX_OOP2('head.NEXT.M')");  // THIS names the object the reference led to
  EXPECT_EQ(callLog().back(), "in target");
  evaluate("QX_DELOBJECT('target')");
  // With its object deleted the reference leads nowhere and the program stops. It must not fall
  // back to the object that happens to be called OBJ_2.
  EXPECT_EQ(stops([] { evaluate("QX_OOP2('head.NEXT.V')"); }), std::vector<std::string>{" ERROR : OBJECT NOT FOUND "});
}

TEST_F(Objects, AttributesAreFoundByEquality) {
  attributes("A", {"AB", "ABC"});
  QX_NCLASS("C", Value(), "DATA:K:A", "");
  // ABC is assigned first on purpose. If names were compared by their beginnings, the next
  // assignment, to AB, would hit ABC's record.
  evaluate("QX_OOP1('C.ABC', 1)");
  evaluate("QX_OOP1('C.AB', 2)");  // a record of its own, ABC's untouched
  evaluate("QX_OOP1(' c . ab ', 3)");
  EXPECT_EQ(evaluate("QX_OOP2('C.ABC')"), Value(1));
  EXPECT_EQ(evaluate("QX_OOP2('C.AB')"), Value(3));
  EXPECT_EQ(listIn(record(Pub::OBJECTS, 1)->at(Object::OBJECT_ATTRIBUTES)).size(), 2u);
  // One name is longer than a declared one, one is shorter and one is unrelated. Each is refused
  // by name, and the count below shows that a refused assignment leaves no record behind.
  for (const char* undeclared : {"ABCDEF", "A", "Z"}) {
    EXPECT_EQ(stops([&] { evaluate(std::string("QX_OOP1('C.") + undeclared + "', 4)"); }),
              std::vector<std::string>{std::string("Error : Attribute ") + undeclared + " Not Found"});
  }
  EXPECT_EQ(listIn(record(Pub::OBJECTS, 1)->at(Object::OBJECT_ATTRIBUTES)).size(), 2u);
}

TEST_F(Objects, FatalLookups) {
  EXPECT_EQ(stops([] { QX_NOBJECT("x", "NoSuchClass"); }), std::vector<std::string>{"Error : class not found"});
  // The class object's init method looks for the mother at once.
  EXPECT_EQ(stops([] { QX_NCLASS("Orphan", "Ghost", "", ""); }),
            (std::vector<std::string>{" Error Mother Class not found ! ", " Mother Class Name :- Ghost"}));
}

TEST_F(Objects, WithObjectCompletesDottedExpressions) {
  attributes("A", {"X"});
  QX_NCLASS("C", Value(), "DATA:K:A", "");
  // The name is trimmed and turned into an id at once. C's class object has id 1, and an
  // expression that begins with a dot is completed with the object of that id.
  QX_WITHOBJ(" C ");
  EXPECT_EQ(serverField(Server::WITH_OBJECT_ID), Value(1));
  QX_OOP1(".X", 4);
  EXPECT_EQ(QX_OOP2(".X"), Value(4));
  QX_EWITHOBJECT();
  EXPECT_EQ(stops([] { QX_OOP2(".X"); }), std::vector<std::string>{" ERROR : OBJECT NOT FOUND "});
  QX_WITHOBJ("nobody");
  // An unknown name does not stop the program here. It stores 0, the id of no object.
  EXPECT_EQ(serverField(Server::WITH_OBJECT_ID), Value(0));
}

TEST_F(Objects, DeletionsAndOtherServers) {
  QX_NCLASS("Keep", Value(), "", "");
  QX_NCLASS("K2", Value(), "", "");
  QX_DELCLASS("");  // the empty name begins every name: the first class goes
  ASSERT_EQ(table(Pub::CLASSES).size(), 1u);
  EXPECT_EQ(record(Pub::CLASSES, 1)->at(Class::CLASS_NAME), Value("K2"));
  QX_DELOBJECT("K2");
  // Deleting a class leaves its objects alone: both class objects were still there, and after K2
  // is deleted the one left is Keep, whose class is already gone.
  EXPECT_EQ(table(Pub::OBJECTS).size(), 1u);
  QX_DELOBJECT("nothing");
  EXPECT_EQ(table(Pub::OBJECTS).size(), 1u);
  QX_NEWSERVER("S2", "Slave", "0");
  // Keep is still in the table, but it belongs to S1. S2 became active when it was declared, and
  // objects are looked up only for the active server.
  EXPECT_EQ(stops([] { QX_OOP2("Keep.X"); }), std::vector<std::string>{" ERROR : OBJECT NOT FOUND "});
}

TEST_F(Objects, HelperSplitsAndLists) {
  auto texts = [](const Value& l) {
    std::vector<std::string> v;
    for (size_t i = 1; i <= l.list()->size(); ++i) v.push_back(l.list()->at(i).text());
    return v;
  };
  // Without a separator the text is split at dots. Empty parts are kept, so "a..b." gives four
  // elements and an empty text gives one empty element.
  EXPECT_EQ(texts(QX_HOOP1("a..b.", Value())), (std::vector<std::string>{"a", "", "b", ""}));
  EXPECT_EQ(texts(QX_HOOP1("", Value())), std::vector<std::string>{""});
  // The separator is matched as a whole: a single colon is not "::", so the text stays in one
  // piece.
  EXPECT_EQ(texts(QX_HOOP1("a:b", "::")), std::vector<std::string>{"a:b"});
  attributes("A", {"X", "Y"});
  methods("A", {"M1", "M2"});
  EXPECT_EQ(texts(QX_HOOP2(" data : k : a ")), (std::vector<std::string>{"X", "Y"}));
  EXPECT_EQ(texts(QX_HOOP3("cl\\a")), (std::vector<std::string>{"M1", "M2"}));
  EXPECT_TRUE(QX_HOOP3("nothing\\a").list()->empty());
}

TEST_F(Objects, ClassThatIsItsOwnAncestorEndsTheChain) {
  methods("A", {"M"});
  // Its mother comes later, so its class object's init finds none.
  EXPECT_EQ(stops([] { QX_NCLASS("Left", "Right", "", "CL\\A"); }).size(), 2u);
  EXPECT_EQ(stops([] { QX_NCLASS("Right", "Left", "", ""); }), std::vector<std::string>{});
  // Neither class has an INIT, so the search for one goes round the whole loop and must end by
  // itself.
  QX_NOBJECT("o", "Left");
  QX_OOP2("o.M()");  // the chain Left, Right, Left... stops at the repeat
  EXPECT_EQ(callLog().back(), "in o");
}
