// The dynamically typed value of the system, and its shared lists.
//
// A Value holds NIL, a logical, a number, a text (Windows-1256 bytes), a date
// or a list. Texts, numbers, logicals and dates are copied; a list is shared
// by reference, so storing it in a second record stores the same list.
#pragma once

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/whole.h"

namespace platform {

class List;

// A counted handle on a List. The program has one thread, so the count is a
// plain integer rather than an atomic one.
class ListRef {
 public:
  ListRef() = default;
  explicit ListRef(List* list);
  ListRef(const ListRef& other);
  ListRef(ListRef&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
  ListRef& operator=(const ListRef& other);
  ListRef& operator=(ListRef&& other) noexcept;
  ~ListRef() { release(p_); }

  List* get() const { return p_; }
  List& operator*() const { return *p_; }
  List* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  friend bool operator==(const ListRef& a, const ListRef& b) { return a.p_ == b.p_; }

 private:
  static void retain(List* l);
  static void release(List* l);
  static void destroy(List* l);
  List* p_ = nullptr;
};

// A calendar date as a day number.
struct Date {
  int32_t day = 0;
  friend auto operator<=>(Date, Date) = default;
};

class Value {
 public:
  enum class Type : uint8_t { Nil, Logical, Number, Text, Date, List };

  Value() = default;
  Value(const Value&) = default;
  Value(Value&&) noexcept = default;
  // Values of the same type are assigned in place, without the variant's
  // visitation: the firing loop writes names and numbers into the same
  // slots on every step, and a text keeps its buffer.
  Value& operator=(const Value& other) {
    if (!assignSameType(other)) v_ = other.v_;
    return *this;
  }
  Value& operator=(Value&& other) noexcept {
    if (!assignSameType(std::move(other))) v_ = std::move(other.v_);
    return *this;
  }
  Value(bool b) : v_(b) {}
  Value(double n) : v_(n) {}
  template <std::integral I>
    requires(!std::same_as<I, bool>)
  Value(I n) : v_(static_cast<double>(n)) {}
  template <class E>
    requires std::is_enum_v<E>
  Value(E n) : v_(static_cast<double>(n)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(Date d) : v_(d) {}
  Value(ListRef l) : v_(std::move(l)) {}

  // A new list holding the given elements.
  static Value listOf(std::initializer_list<Value> items = {});

  Type type() const { return static_cast<Type>(v_.index()); }
  bool isNil() const { return type() == Type::Nil; }
  bool isLogical() const { return type() == Type::Logical; }
  bool isNumber() const { return type() == Type::Number; }
  bool isText() const { return type() == Type::Text; }
  bool isDate() const { return type() == Type::Date; }
  bool isList() const { return type() == Type::List; }
  // True only for the logical true.
  bool isTrue() const { return isLogical() && std::get<bool>(v_); }

  // Typed access. A value of another type raises an argument error; when the
  // handler lets it pass, the accessor yields the type's empty value and the
  // value is left as it was (a write through text() goes to a scratch text).
  bool logical() const {
    if (auto* b = std::get_if<bool>(&v_)) [[likely]] return *b;
    return logicalFault();
  }
  double number() const {
    if (auto* n = std::get_if<double>(&v_)) [[likely]] return *n;
    return numberFault();
  }
  const std::string& text() const {
    if (auto* s = std::get_if<std::string>(&v_)) [[likely]] return *s;
    return textFault();
  }
  std::string& text() {
    if (auto* s = std::get_if<std::string>(&v_)) [[likely]] return *s;
    return textFault();
  }
  Date date() const;
  const ListRef& list() const {
    if (auto* l = std::get_if<ListRef>(&v_)) [[likely]] return *l;
    return listFault();
  }

  // The type letter: U nothing, L logical, N number, C text, D date, A list.
  char typeLetter() const;

  // Equal types compare by value, lists by identity; different types are
  // never equal, and NIL equals only NIL.
  friend bool operator==(const Value& a, const Value& b) {
    if (a.v_.index() != b.v_.index()) return false;
    if (const double* n = std::get_if<double>(&a.v_)) return *n == *std::get_if<double>(&b.v_);
    return sameTypeEqual(a, b);
  }

 private:
  // Assigns a number, logical or text over one of its own type; false for
  // any other pair, which the variant assigns.
  template <class V>
  bool assignSameType(V&& other) {
    if (v_.index() != other.v_.index()) return false;
    switch (type()) {
      case Type::Number:
        *std::get_if<double>(&v_) = *std::get_if<double>(&other.v_);
        return true;
      case Type::Logical:
        *std::get_if<bool>(&v_) = *std::get_if<bool>(&other.v_);
        return true;
      case Type::Text:
        *std::get_if<std::string>(&v_) = std::forward<V>(other).textRef();
        return true;
      default:
        return false;
    }
  }
  const std::string& textRef() const& { return *std::get_if<std::string>(&v_); }
  std::string&& textRef() && { return std::move(*std::get_if<std::string>(&v_)); }
  static bool sameTypeEqual(const Value& a, const Value& b);
  bool logicalFault() const;
  double numberFault() const;
  const std::string& textFault() const;
  std::string& textFault();
  const ListRef& listFault() const;

  std::variant<std::monostate, bool, double, std::string, Date, ListRef> v_;
};

// Empties `lists`, whoever else holds them, and with them every list they
// reach that no other value holds: counting alone never frees a cycle (a
// record holding a list that holds the record), so a cycle that only they
// reach is broken here. A list that something else still holds keeps its
// items, and so does everything it reaches. The caller's handles in `lists`
// do not count as holders.
void emptyLists(std::vector<ListRef> lists);

// How a list reports its writes to an index built over it (see watchedWrites).
enum class Watch : uint8_t {
  None,
  Writes,  // every write and every access that may write
  Growth,  // the same but for appends, which show in the size
};

namespace detail {
inline uint64_t watchedWrites = 0;
inline uint64_t lastListId = 0;
}  // namespace detail

// Counts the writes to every watched list, and every access to one through
// a reference that could write (at() on a list that is not const). An index
// built over watched lists that finds this counter as it left it knows that
// none of them has changed, whoever holds them and however they were reached.
inline uint64_t watchedWrites() { return detail::watchedWrites; }

// A growable 1-based sequence of values. Reading or writing outside it
// raises the run-time error "bound". The change counter counts every
// append, insertion, removal, replacement through set() and clear, so that
// an index kept beside the list knows when it is stale.
//
// Each list has an id that no other list of the process ever has: a cache
// that remembers a list by it cannot take a new list made where a discarded
// one stood for the old one, as it could by the address.
class List {
 public:
  static ListRef make() { return ListRef(new List); }
  static ListRef make(std::initializer_list<Value> items);
  static ListRef make(size_t count, const Value& fill);

  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  uint64_t changes() const { return changes_; }
  uint64_t id() const { return id_; }

  Value& at(size_t pos) {
    if (watch_ != Watch::None) [[unlikely]] ++detail::watchedWrites;
    if (pos - 1 < items_.size()) [[likely]] return items_[pos - 1];
    return outside(pos);
  }
  const Value& at(size_t pos) const {
    if (pos - 1 < items_.size()) [[likely]] return items_[pos - 1];
    return outside(pos);
  }
  // Position given as a Value: a whole number from 1 to size().
  Value& at(const Value& pos) { return at(position(pos)); }
  const Value& at(const Value& pos) const { return at(position(pos)); }

  void set(size_t pos, Value v);
  void append(Value v);
  void insert(size_t pos, Value v);
  void remove(size_t pos);
  void clear();

  // One index at a time watches a list; Watch::None ends it.
  void watch(Watch w) { watch_ = w; }

 private:
  friend class ListRef;
  friend void emptyLists(std::vector<ListRef> lists);
  List() : id_(++detail::lastListId) {}
  List(const List&) = delete;
  List& operator=(const List&) = delete;
  bool inBounds(size_t pos) const { return pos >= 1 && pos <= items_.size(); }
  size_t position(const Value& pos) const {
    if (pos.isNumber()) [[likely]] {
      if (size_t p = positionIn(pos.number(), items_.size())) [[likely]] return p;
    }
    return positionFault(pos);
  }
  size_t positionFault(const Value& pos) const;
  Value& outside(size_t pos) const;
  // A structural change: counted, and reported when watched.
  void changed(bool growth = false) {
    ++changes_;
    if (watch_ == Watch::Writes || (watch_ == Watch::Growth && !growth)) ++detail::watchedWrites;
  }

  std::vector<Value> items_;
  uint64_t id_;
  uint64_t changes_ = 0;
  uint32_t refs_ = 0;
  Watch watch_ = Watch::None;
  List* nextToFree_ = nullptr;  // while the list waits to be freed (ListRef::destroy)
};

inline void ListRef::retain(List* l) {
  if (l) ++l->refs_;
}
// GCC 12 mistakes a ListRef inside a std::variant for an out-of-bounds
// access here (a known false positive), so the warning is off for this one
// function.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
inline void ListRef::release(List* l) {
  if (l && --l->refs_ == 0) destroy(l);
}
#pragma GCC diagnostic pop
inline ListRef::ListRef(List* list) : p_(list) { retain(p_); }
inline ListRef::ListRef(const ListRef& other) : p_(other.p_) { retain(p_); }
inline ListRef& ListRef::operator=(const ListRef& other) {
  retain(other.p_);
  List* old = p_;
  p_ = other.p_;
  release(old);
  return *this;
}
inline ListRef& ListRef::operator=(ListRef&& other) noexcept {
  if (this != &other) {
    List* old = p_;
    p_ = other.p_;
    other.p_ = nullptr;
    release(old);
  }
  return *this;
}

}  // namespace platform
