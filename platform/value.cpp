#include "platform/value.h"

#include <cmath>

#include "platform/error.h"

namespace platform {

ListRef::ListRef(List* list) : p_(list) {
  if (p_) ++p_->refs_;
}

ListRef::ListRef(const ListRef& other) : p_(other.p_) {
  if (p_) ++p_->refs_;
}

ListRef& ListRef::operator=(const ListRef& other) {
  ListRef copy(other);
  std::swap(p_, copy.p_);
  return *this;
}

ListRef& ListRef::operator=(ListRef&& other) noexcept {
  if (this != &other) {
    ListRef old(std::move(*this));
    p_ = other.p_;
    other.p_ = nullptr;
  }
  return *this;
}

ListRef::~ListRef() {
  if (p_ && --p_->refs_ == 0) delete p_;
}

Value Value::listOf(std::initializer_list<Value> items) { return Value(List::make(items)); }

namespace {

// What a typed accessor yields when the handler lets a type fault pass.
const std::string kNoText;
const ListRef kNoList;

void typeFault(const char* wanted) { raiseArgument(wanted); }

}  // namespace

bool Value::logical() const {
  if (auto* b = std::get_if<bool>(&v_)) return *b;
  typeFault("logical");
  return false;
}

double Value::number() const {
  if (auto* n = std::get_if<double>(&v_)) return *n;
  typeFault("number");
  return 0;
}

const std::string& Value::text() const {
  if (auto* s = std::get_if<std::string>(&v_)) return *s;
  typeFault("text");
  return kNoText;
}

std::string& Value::text() {
  if (auto* s = std::get_if<std::string>(&v_)) return *s;
  typeFault("text");
  v_ = std::string();
  return std::get<std::string>(v_);
}

Date Value::date() const {
  if (auto* d = std::get_if<Date>(&v_)) return *d;
  typeFault("date");
  return {};
}

const ListRef& Value::list() const {
  if (auto* l = std::get_if<ListRef>(&v_)) return *l;
  typeFault("list");
  return kNoList;
}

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

Value& List::at(size_t pos) {
  if (inBounds(pos)) return items_[pos - 1];
  raiseBound("array access");
  return scratch();
}

const Value& List::at(size_t pos) const {
  if (inBounds(pos)) return items_[pos - 1];
  raiseBound("array access");
  return scratch();
}

size_t List::position(const Value& pos) const {
  if (!pos.isNumber()) {
    raiseArgument("array access");
    return 0;
  }
  double n = pos.number();
  // Anything that is not a whole number in range is out of bounds.
  if (!(n >= 1 && n <= static_cast<double>(items_.size())) || std::floor(n) != n) return 0;
  return static_cast<size_t>(n);
}

Value& List::at(const Value& pos) { return at(position(pos)); }
const Value& List::at(const Value& pos) const { return at(position(pos)); }

void List::set(size_t pos, Value v) {
  if (!inBounds(pos)) {
    raiseBound("array assign");
    return;
  }
  items_[pos - 1] = std::move(v);
  ++changes_;
}

void List::append(Value v) {
  items_.push_back(std::move(v));
  ++changes_;
}

void List::insert(size_t pos, Value v) {
  if (pos < 1 || pos > items_.size() + 1) {
    raiseBound("array insert");
    return;
  }
  items_.insert(items_.begin() + static_cast<ptrdiff_t>(pos - 1), std::move(v));
  ++changes_;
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
  ++changes_;
}

void List::clear() {
  std::vector<Value> gone;
  gone.swap(items_);
  ++changes_;
}

}  // namespace platform
