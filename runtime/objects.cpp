#include "runtime/objects.h"

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/error.h"
#include "platform/frames.h"
#include "platform/names.h"
#include "platform/text.h"
#include "runtime/datatree.h"
#include "runtime/memory.h"
#include "runtime/servers.h"

namespace runtime {

using platform::Args;
using platform::Frame;
using platform::Prefix;
using platform::Trimmed;
using platform::Upper;
using platform::adapt;
using platform::arg;

namespace {

// A lookup that finds nothing where the layer needs something ends the
// program: the message goes to the console, then everything unwinds.
[[noreturn]] void stop(std::initializer_list<std::string> lines) {
  for (const std::string& l : lines) platform::consoleLine(l);
  throw platform::ProgramStop{};
}

std::string textOf(const Value& v) { return v.isText() ? v.text() : std::string(platform::trimmed(platform::fieldText(v))); }

std::string trimmedUpper(std::string_view s) { return platform::upper(platform::trimmed(s)); }

// Splits at every occurrence of a one-character separator; a separator of
// any other length never matches.
std::vector<std::string> split(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces(1);
  for (char c : text) {
    if (separator.size() == 1 && c == separator[0]) {
      pieces.emplace_back();
    } else {
      pieces.back() += c;
    }
  }
  return pieces;
}

Value piece(const std::vector<std::string>& pieces, size_t i) { return i < pieces.size() ? Value(pieces[i]) : Value(); }

std::vector<Value> attributeNames(const Value& source) {
  std::vector<std::string> p = split(textOf(source), ":");
  SubshellIds ids = resolveSubshell(activeIndex(), piece(p, 0), piece(p, 1), piece(p, 2), Prefix | Trimmed | Upper);
  std::vector<Value> names;
  List& store = table(Pub::VARS);
  for (size_t i = 1; i <= store.size(); ++i) {
    ListRef e = recordAt(store, i);
    if (inSubshell(*e, activeIndex(), ids) && e->at(Electron::ELECTRON_TYPE) == Value(1)) {
      names.push_back(e->at(Electron::ELECTRON_NAME));
    }
  }
  return names;
}

// The id of the first record of the active server, under the parent, whose
// name begins with the given one (letter case aside).
Value firstId(Pub t, size_t parentField, const Value& parent, size_t nameField, size_t idField, const Value& name) {
  List& records = table(t);
  for (size_t i = 1; i <= records.size(); ++i) {
    ListRef rec = recordAt(records, i);
    if (ownedByActive(*rec) && (parentField == 0 || rec->at(parentField) == parent) &&
        platform::matches(rec->at(nameField), name, Prefix | Upper)) {
      return rec->at(idField);
    }
  }
  return Value();
}

std::vector<Value> methodNames(const Value& source) {
  std::vector<std::string> p = split(textOf(source), "\\");
  Value circuit = firstId(Pub::CIRCUITS, 0, Value(), Circuit::CIRCUIT_NAME, Circuit::CIRCUIT_ID, piece(p, 0));
  Value branch = firstId(Pub::BRANCHES, Branch::CIRCUIT_ID, circuit, Branch::BRANCH_NAME, Branch::BRANCH_ID, piece(p, 1));
  std::vector<Value> names;
  if (circuit.isNil() || branch.isNil()) return names;
  List& res = table(Pub::RES);
  for (size_t i = 1; i <= res.size(); ++i) {
    ListRef r = recordAt(res, i);
    if (ownedByActive(*r) && r->at(Res::CIRCUIT_ID) == circuit && r->at(Res::BRANCH_ID) == branch) {
      names.push_back(r->at(Res::RESISTANCE_NAME));
    }
  }
  return names;
}

Value listOf(const std::vector<Value>& items) {
  ListRef l = List::make();
  for (const Value& v : items) l->append(v);
  return l;
}

// The first record of the active server that passes the test.
template <typename Test>
ListRef firstOwned(Pub t, Test passes, size_t* position = nullptr) {
  List& records = table(t);
  for (size_t i = 1; i <= records.size(); ++i) {
    ListRef rec = recordAt(records, i);
    if (ownedByActive(*rec) && passes(*rec)) {
      if (position) *position = i;
      return rec;
    }
  }
  return {};
}

ListRef firstNamed(Pub t, size_t nameField, const Value& name, platform::TextTest test, size_t* position = nullptr) {
  return firstOwned(t, [&](const List& rec) { return platform::matches(rec.at(nameField), name, test); }, position);
}

ListRef firstWithId(Pub t, size_t idField, const Value& id) {
  return firstOwned(t, [&](const List& rec) { return rec.at(idField) == id; });
}

// An object with its class chain, own class first, and the attribute and
// method lists the chain gives it. Worked out afresh at every use, so that
// declarations made in between count.
struct Reached {
  ListRef object;
  std::vector<ListRef> chain;
  std::vector<Value> attributes;
  std::vector<Value> methods;
  std::vector<size_t> methodClass;  // which class of the chain defines each method
};

bool inChain(const std::vector<ListRef>& chain, const ListRef& c) {
  for (const ListRef& k : chain) {
    if (k == c) return true;
  }
  return false;
}

// The mothers: one pass over the classes per round, each match appended and
// its mother sought for the rest of that pass. A class that would join the
// chain a second time (a class its own ancestor) ends the gathering.
void gatherMothers(std::vector<ListRef>& chain) {
  Value sought = chain.front()->at(Class::MOTHER_CLASS);
  while (!platform::blank(sought)) {
    bool appended = false;
    List& classes = table(Pub::CLASSES);
    for (size_t i = 1; i <= classes.size() && !platform::blank(sought); ++i) {
      ListRef c = recordAt(classes, i);
      if (!ownedByActive(*c) || !platform::matches(c->at(Class::CLASS_NAME), sought, Trimmed | Upper)) continue;
      if (inChain(chain, c)) return;
      chain.push_back(c);
      appended = true;
      sought = c->at(Class::MOTHER_CLASS);
    }
    if (!appended) stop({" Error Mother Class not found ! ", " Mother Class Name :- " + textOf(sought)});
  }
}

// The object an expression stands at: one named so, or the one a reference
// leads to, found by its id.
struct Target {
  std::string name;
  Value id;  // NIL: by name
};

Reached reach(const Target& target, bool withMethods) {
  Reached r;
  r.object = target.id.isNil() ? firstNamed(Pub::OBJECTS, Object::OBJECT_NAME, target.name, Trimmed | Upper)
                               : firstWithId(Pub::OBJECTS, Object::OBJECT_ID, target.id);
  if (!r.object) stop({" ERROR : OBJECT NOT FOUND "});
  ListRef own = firstWithId(Pub::CLASSES, Class::CLASS_ID, r.object->at(Object::OBJECT_CLASS_ID));
  if (!own) return r;  // its class was deleted: no attributes, no methods
  r.chain.push_back(own);
  gatherMothers(r.chain);
  for (size_t k = 0; k < r.chain.size(); ++k) {
    const ListRef& c = r.chain[k];
    if (!platform::blank(c->at(Class::ATTRIBUTE_SOURCE))) {
      for (Value& a : attributeNames(c->at(Class::ATTRIBUTE_SOURCE))) r.attributes.push_back(a);
    }
    if (withMethods && !platform::blank(c->at(Class::METHOD_SOURCE))) {
      for (Value& m : methodNames(c->at(Class::METHOD_SOURCE))) {
        r.methods.push_back(m);
        r.methodClass.push_back(k);
      }
    }
  }
  return r;
}

// Attributes are found by their names, trimmed and upper-cased, equal: a
// name that only begins like another is a name of its own.
bool declared(const std::vector<Value>& names, const std::string& part) {
  for (const Value& n : names) {
    if (n.isText() && platform::textMatch(n.text(), part, Trimmed | Upper)) return true;
  }
  return false;
}

ListRef attributeRecord(const Reached& r, const std::string& name) {
  List& attrs = listIn(r.object->at(Object::OBJECT_ATTRIBUTES));
  for (size_t i = 1; i <= attrs.size(); ++i) {
    ListRef a = recordAt(attrs, i);
    if (platform::matches(a->at(Attribute::ATTR_NAME), Value(name), Trimmed | Upper)) return a;
  }
  return {};
}

// The object a reference leads to: the active server's object of its id,
// whatever objects are named.
Target referenced(const Value& ref, const Target& current) {
  if (ref.isList() && ref.list()->size() == 2 && ref.list()->at(2).isNumber()) return {"", ref.list()->at(2)};
  platform::raiseArgument("object reference");
  return current;
}

Value& serverSlot(size_t field) { return serverField(field); }

// The parts of an expression, completed with the WITH object when it
// begins with "."; an expression of one part names no member.
std::vector<std::string> partsOf(const Value& expression) {
  std::string e = expression.text();
  const Value& with = serverSlot(Server::WITH_OBJECT);
  if (!platform::blank(with) && !e.empty() && e[0] == '.') e = std::string(platform::trimmed(with.text())) + e;
  std::vector<std::string> parts = split(e, ".");
  if (parts.size() < 2) platform::raiseArgument("object expression");
  return parts;
}

std::string thisObject() { return textOf(serverSlot(Server::THIS_OBJECT)); }

// Follows the middle parts: one that names an attribute with a value record
// leads to the object its reference names; any other is passed over.
void followMiddle(Reached& r, Target& current, const std::string& part) {
  if (!declared(r.attributes, part)) return;
  if (ListRef a = attributeRecord(r, part)) current = referenced(a->at(Attribute::ATTR_VALUE), current);
}

// A method call's context: IN_METHOD and THIS_OBJECT set in the active
// server's record for the call, and what they held put back when it ends,
// also when an error or a stop unwinds it, so that a method that calls
// another object's method keeps its own THIS and stays in a method.
class MethodContext {
 public:
  explicit MethodContext(const std::string& self)
      : server_(activeServer()), inMethod_(field(Server::IN_METHOD)), self_(field(Server::THIS_OBJECT)) {
    field(Server::IN_METHOD) = true;
    field(Server::THIS_OBJECT) = self;
  }
  ~MethodContext() {
    field(Server::IN_METHOD) = std::move(inMethod_);
    field(Server::THIS_OBJECT) = std::move(self_);
  }
  MethodContext(const MethodContext&) = delete;
  MethodContext& operator=(const MethodContext&) = delete;

 private:
  Value& field(size_t f) { return server_->at(f); }
  ListRef server_;
  Value inMethod_;
  Value self_;
};

Value valueType(const Value& v) {
  if (v.isList() && v.list()->size() == 2) {
    const Value& first = v.list()->at(1);
    if (first.isText() && first.text().starts_with("OBJECT")) return "OBJECT";
  }
  return std::string(1, v.typeLetter());
}

}  // namespace

Value QX_NCLASS(const Value& name, const Value& mother, const Value& attributeSource, const Value& methodSource) {
  Frame f("QX_NCLASS");
  Value id = raiseCounter(Server::CLASSES_NUMBER);
  table(Pub::CLASSES).append(
      Value::listOf({activeIndex(), id, name, mother.isNil() ? Value("") : mother, attributeSource, methodSource}));
  QX_NOBJECT(name, name);
  return Value();
}

Value QX_NOBJECT(const Value& name, const Value& className) {
  Frame f("QX_NOBJECT");
  Value id = raiseCounter(Server::OBJECTS_NUMBER);
  ListRef cls = firstNamed(Pub::CLASSES, Class::CLASS_NAME, className, Prefix | Trimmed);
  if (!cls) stop({"Error : class not found"});
  Value objectName = name.isNil() ? Value("OBJ_" + platform::numberTextTrimmed(id.number())) : name;
  table(Pub::OBJECTS).append(
      Value::listOf({activeIndex(), id, objectName, className, cls->at(Class::CLASS_ID), Value::listOf()}));
  bool classObject = platform::matches(objectName, className, Trimmed | Upper);
  QX_OOP2(textOf(objectName) + (classObject ? ".CLASSINIT()" : ".INIT()"));
  return Value::listOf({"OBJECT", id});
}

Value QX_WITHOBJ(const Value& name) {
  Frame f("QX_WITHOBJ");
  serverSlot(Server::WITH_OBJECT) = name;
  ListRef o = firstNamed(Pub::OBJECTS, Object::OBJECT_NAME, name, Prefix | Trimmed);
  serverSlot(Server::WITH_OBJECT_ID) = o ? o->at(Object::OBJECT_ID) : Value(0);
  return Value();
}

Value QX_EWITHOBJECT() {
  Frame f("QX_EWITHOBJECT");
  serverSlot(Server::WITH_OBJECT) = "";
  serverSlot(Server::WITH_OBJECT_ID) = 0;
  return Value();
}

Value QX_DELCLASS(const Value& name) {
  Frame f("QX_DELCLASS");
  size_t pos = 0;
  if (firstNamed(Pub::CLASSES, Class::CLASS_NAME, name, Prefix | Trimmed, &pos)) table(Pub::CLASSES).remove(pos);
  return Value();
}

Value QX_DELOBJECT(const Value& name) {
  Frame f("QX_DELOBJECT");
  size_t pos = 0;
  if (firstNamed(Pub::OBJECTS, Object::OBJECT_NAME, name, Prefix | Trimmed, &pos)) table(Pub::OBJECTS).remove(pos);
  return Value();
}

Value QX_OOP2(const Value& expression) {
  Frame f("QX_OOP2");
  std::vector<std::string> parts = partsOf(expression);
  if (parts.size() < 2) return Value();
  Target current{parts[0], Value()};
  std::string first = trimmedUpper(parts[0]);
  if (first == "THISOBJ" || first == "THIS") current.name = thisObject();
  bool super = false;
  if (trimmedUpper(current.name) == "MYSUPER") {
    current.name = thisObject();
    super = true;
  }
  Reached r;
  for (size_t k = 1; k < parts.size(); ++k) {
    r = reach(current, true);
    if (k + 1 < parts.size()) {
      followMiddle(r, current, parts[k]);
      continue;
    }
    // The last part: an attribute with a value record is read; a declared
    // attribute never assigned is taken for a method.
    if (declared(r.attributes, parts[k])) {
      if (ListRef a = attributeRecord(r, parts[k])) return a->at(Attribute::ATTR_VALUE);
    }
  }
  const std::string& methodText = parts.back();
  size_t paren = methodText.rfind('(');
  std::string methodName = paren == std::string::npos ? methodText : methodText.substr(0, paren);
  // MYSUPER passes over the nearest definition and takes the next one up.
  size_t skip = super ? 1 : 0;
  size_t found = r.methods.size();
  for (size_t j = 0; j < r.methods.size() && found == r.methods.size(); ++j) {
    if (r.methods[j].isText() && platform::textMatch(r.methods[j].text(), methodName, Trimmed | Upper)) {
      if (skip == 0) {
        found = j;
      } else {
        --skip;
      }
    }
  }
  if (found == r.methods.size()) {
    std::string name = platform::upper(methodName);
    if (name.starts_with("INIT") || name.starts_with("CLASSINIT")) return Value();
    stop({"Error : Method " + methodText + " Not Found"});
  }
  const ListRef& defining = r.chain[r.methodClass[found]];
  std::string address = "CIRCUITS\\" + textOf(defining->at(Class::METHOD_SOURCE)) + "\\" + methodText;
  // THIS names the object as the expression named it, or by its own name
  // when a reference led to it.
  MethodContext context(current.id.isNil() ? current.name : textOf(r.object->at(Object::OBJECT_NAME)));
  return callAddress(address);
}

Value QX_OOP1(const Value& expression, const Value& value) {
  Frame f("QX_OOP1");
  std::vector<std::string> parts = partsOf(expression);
  if (parts.size() < 2) return Value();
  Target current{parts[0], Value()};
  if (trimmedUpper(parts[0]).starts_with("THIS")) current.name = thisObject();
  Reached r;
  for (size_t k = 1; k < parts.size(); ++k) {
    r = reach(current, false);
    if (k + 1 < parts.size()) followMiddle(r, current, parts[k]);
  }
  const std::string& last = parts.back();
  if (!declared(r.attributes, last)) stop({"Error : Attribute " + last + " Not Found"});
  if (ListRef a = attributeRecord(r, last)) {
    a->at(Attribute::ATTR_TYPE) = valueType(value);
    a->at(Attribute::ATTR_WIDTH) = 50;
    a->at(Attribute::ATTR_VALUE) = value;
    return Value();
  }
  listIn(r.object->at(Object::OBJECT_ATTRIBUTES)).append(Value::listOf({last, valueType(value), 50, value}));
  return Value();
}

Value QX_HOOP1(const Value& text, const Value& separator) {
  Frame f("QX_HOOP1");
  std::vector<Value> pieces;
  for (std::string& p : split(text.text(), separator.isNil() ? "." : separator.text())) pieces.emplace_back(p);
  return listOf(pieces);
}

Value QX_HOOP2(const Value& attributeSource) {
  Frame f("QX_HOOP2");
  return listOf(attributeNames(attributeSource));
}

Value QX_HOOP3(const Value& methodSource) {
  Frame f("QX_HOOP3");
  return listOf(methodNames(methodSource));
}

Value QX_CASMETHOD() {
  Frame f("QX_CASMETHOD");
  return serverSlot(Server::IN_METHOD);
}

void registerObjectProcedures() {
  static const platform::ProcedureDef kProcs[] = {
      {"QX_NCLASS", adapt<QX_NCLASS>},
      {"QX_NOBJECT", adapt<QX_NOBJECT>},
      {"QX_WITHOBJ", adapt<QX_WITHOBJ>},
      {"QX_EWITHOBJECT", adapt<QX_EWITHOBJECT>},
      {"QX_DELCLASS", adapt<QX_DELCLASS>},
      {"QX_DELOBJECT", adapt<QX_DELOBJECT>},
      {"QX_OOP2", adapt<QX_OOP2>},
      {"QX_OOP1", adapt<QX_OOP1>},
      {"QX_HOOP1", adapt<QX_HOOP1>},
      {"QX_HOOP2", adapt<QX_HOOP2>},
      {"QX_HOOP3", adapt<QX_HOOP3>},
      {"QX_CASMETHOD", adapt<QX_CASMETHOD>},
  };
  platform::registerProcedures(kProcs);
}

}  // namespace runtime
