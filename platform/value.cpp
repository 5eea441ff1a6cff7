#include "platform/value.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "platform/error.h"

namespace platform {

// A list may hold lists to any depth, and freeing one by recursion would
// end the program on a deep one. The lists whose last handle goes while
// another is being freed wait on a work list instead, linked through
// themselves so that freeing never allocates, and are freed one by one.
void ListRef::destroy(List* l) {
  static List* waiting = nullptr;
  static bool freeing = false;
  l->nextToFree_ = waiting;
  waiting = l;
  if (freeing) return;
  freeing = true;
  while (waiting) {
    List* next = waiting;
    waiting = next->nextToFree_;
    delete next;
  }
  freeing = false;
}

void emptyLists(std::vector<ListRef> lists) {
  // Every list reached, with the handles on it that the reached lists and
  // the caller hold; a list with more handles than those is held from
  // outside. Both walks use a work list, never recursion.
  std::unordered_map<List*, uint32_t> accounted;
  std::unordered_set<List*> given;
  std::vector<List*> work;
  auto reach = [&](List* l) {
    auto [it, fresh] = accounted.try_emplace(l, 0);
    ++it->second;
    if (fresh) work.push_back(l);
  };
  for (const ListRef& l : lists) {
    given.insert(l.get());
    reach(l.get());
  }
  while (!work.empty()) {
    List* l = work.back();
    work.pop_back();
    for (const Value& v : l->items_)
      if (v.isList()) reach(v.list().get());
  }
  // What is held from outside is kept with all it reaches, but for the
  // given lists, which are emptied and so hold nothing afterwards.
  std::unordered_set<List*> kept;
  auto keep = [&](List* l) {
    if (!given.contains(l) && kept.insert(l).second) work.push_back(l);
  };
  for (auto [l, handles] : accounted)
    if (l->refs_ > handles) keep(l);
  while (!work.empty()) {
    List* l = work.back();
    work.pop_back();
    for (const Value& v : l->items_)
      if (v.isList()) keep(v.list().get());
  }
  // Held here while they are emptied, so that none is freed under the loop.
  std::vector<ListRef> doomed;
  for (auto [l, handles] : accounted)
    if (!kept.contains(l)) doomed.emplace_back(l);
  for (const ListRef& l : doomed) l->clear();
}

Value Value::listOf(std::initializer_list<Value> items) { return Value(List::make(items)); }

namespace {

// What a typed accessor yields when the handler lets a type fault pass.
const std::string kNoText;
const ListRef kNoList;

void typeFault(const char* wanted) { raiseArgument(wanted); }

}  // namespace

bool Value::logicalFault() const {
  typeFault("logical");
  return false;
}

double Value::numberFault() const {
  typeFault("number");
  return 0;
}

const std::string& Value::textFault() const {
  typeFault("text");
  return kNoText;
}

std::string& Value::textFault() {
  typeFault("text");
  // A scratch text, emptied each time: whatever the caller writes into it,
  // the value keeps what it held.
  static std::string scratch;
  scratch.clear();
  return scratch;
}

Date Value::date() const {
  if (auto* d = std::get_if<Date>(&v_)) return *d;
  typeFault("date");
  return {};
}

const ListRef& Value::listFault() const {
  typeFault("list");
  return kNoList;
}

bool Value::sameTypeEqual(const Value& a, const Value& b) { return a.v_ == b.v_; }

char Value::typeLetter() const {
  static constexpr char kLetters[] = {'U', 'L', 'N', 'C', 'D', 'A'};
  return kLetters[v_.index()];
}

ListRef List::make(std::initializer_list<Value> items) {
  ListRef l = make();
  l->items_.assign(items);
  return l;
}

ListRef List::make(size_t count, const Value& fill) {
  ListRef l = make();
  l->items_.assign(count, fill);
  return l;
}

namespace {

// The place a faulty access reads or writes when the handler lets it pass:
// it is emptied each time, so nothing leaks from one fault to the next.
Value& scratch() {
  static Value v;
  v = Value();
  return v;
}

}  // namespace

Value& List::outside(size_t) const {
  raiseBound("array access");
  return scratch();
}

size_t List::positionFault(const Value& pos) const {
  // Anything that is not a whole number in range is out of bounds.
  if (!pos.isNumber()) raiseArgument("array access");
  return 0;
}

void List::set(size_t pos, Value v) {
  if (!inBounds(pos)) {
    raiseBound("array assign");
    return;
  }
  items_[pos - 1] = std::move(v);
  changed();
}

void List::append(Value v) {
  items_.push_back(std::move(v));
  changed(true);
}

void List::insert(size_t pos, Value v) {
  if (pos < 1 || pos > items_.size() + 1) {
    raiseBound("array insert");
    return;
  }
  items_.insert(items_.begin() + static_cast<ptrdiff_t>(pos - 1), std::move(v));
  changed();
}

void List::remove(size_t pos) {
  if (!inBounds(pos)) {
    raiseBound("array delete");
    return;
  }
  // Move the element out first: destroying it may release the last handle
  // on a list that holds this one.
  Value gone = std::move(items_[pos - 1]);
  items_.erase(items_.begin() + static_cast<ptrdiff_t>(pos - 1));
  changed();
}

void List::clear() {
  std::vector<Value> gone;
  gone.swap(items_);
  changed();
}

}  // namespace platform
