#include "runtime/binding_index.h"

#include <algorithm>
#include <utility>

#include "platform/text.h"
#include "runtime/memory.h"

namespace runtime {

using platform::List;
using platform::Value;
using platform::Watch;

namespace {

// Beyond this many written forms, or twice as many as there are bindings if
// that is more, the memo starts afresh: a firing loop over thousands of
// bound positions keeps them all.
constexpr size_t kWrittenLimit = 4096;

}  // namespace

void addressKey(std::string_view address, std::string& out) {
  std::string_view t = platform::trimmed(address);
  out.assign(t);
  for (char& c : out) c = platform::upper(c);
}

void BindingIndex::refresh() {
  const Value& v = pub(Pub::RESISTANCES);
  const List& t = listIn(v);
  if (tableId_ != t.id() || writes_ != platform::watchedWrites()) {
    rebuild(v);
  } else if (indexed_ != t.size()) {
    extend(t);  // only appends: anything else is a write
  }
}

void BindingIndex::rebuild(const Value& table) {
  unwatch();
  byKey_.clear();
  forgetLookups();
  const List& t = listIn(table);
  if (table.isList()) watch(table.list(), Watch::Growth);
  tableId_ = t.id();
  indexed_ = 0;
  extend(t);
  ++generation_;
}

void BindingIndex::extend(const List& t) {
  bool added = false;
  for (size_t i = indexed_ + 1; i <= t.size(); ++i) {
    const Value& v = t.at(i);
    if (v.isList()) added = indexRecord(v.list()) || added;
  }
  indexed_ = t.size();
  writes_ = platform::watchedWrites();
  if (!added) return;
  // A new first binding: what was found, or not found, may have changed.
  forgetLookups();
  ++generation_;
}

// Indexes a record of the table; true when it is the first binding of its
// server at its address.
bool BindingIndex::indexRecord(const platform::ListRef& rec) {
  watch(rec, Watch::Writes);
  const List& r = *rec;
  if (r.size() < Binding::RESISTANCE_ADDRESS) return false;
  const Value& address = r.at(Binding::RESISTANCE_ADDRESS);
  if (!address.isText()) return false;
  addressKey(address.text(), key_);
  Entries& entries = byKey_[key_];
  const Value& server = r.at(Binding::SERVER_INDEX);
  for (const Entry& e : entries) {
    if (e.server == server) return false;
  }
  entries.push_back({server, rec, nullptr});
  return true;
}

void BindingIndex::watch(const platform::ListRef& list, Watch how) {
  list->watch(how);
  watched_.push_back(list);
}

void BindingIndex::unwatch() {
  for (const platform::ListRef& l : watched_) l->watch(Watch::None);
  watched_.clear();
}

void BindingIndex::forgetLookups() {
  byWritten_.clear();
  last_ = nullptr;
}

BindingIndex::Entries* BindingIndex::entriesFor(std::string_view address) {
  if (auto it = byWritten_.find(address); it != byWritten_.end()) return it->second;
  addressKey(address, key_);
  auto it = byKey_.find(key_);
  Entries* entries = it == byKey_.end() ? nullptr : &it->second;
  if (byWritten_.size() >= std::max(kWrittenLimit, 2 * indexed_)) byWritten_.clear();
  byWritten_.emplace(std::string(address), entries);
  return entries;
}

BindingIndex::Entry* BindingIndex::lookup(const Value& server, std::string_view address) {
  if (last_ && address == lastWritten_ && server == lastServer_) return last_;
  Entries* entries = entriesFor(address);
  if (!entries) return nullptr;
  for (Entry& e : *entries) {
    if (e.server == server) {
      lastWritten_.assign(address);
      lastServer_ = server;
      return last_ = &e;
    }
  }
  return nullptr;
}

BindingIndex::Hit BindingIndex::hitOf(Entry& e) {
  const Value& callText = std::as_const(*e.record).at(Binding::FUNCTION_NAME);
  if (!callText.isText()) return {e.record, nullptr};
  if (!e.parsed) e.parsed = platform::parse(callText.text());
  if (!e.parsed) return {e.record, nullptr};
  return {e.record, e.parsed, platform::plainCall(*e.parsed)};
}

BindingIndex::Hit BindingIndex::find(const Value& server, std::string_view address) {
  refresh();
  Entry* e = lookup(server, address);
  return e ? hitOf(*e) : Hit{};
}

const BindingIndex::Hit& BindingIndex::find(const Value& server, CallSite& site) {
  site.hit = find(server, site.address);
  site.generation = generation_;
  site.server = server;
  return site.hit;
}

}  // namespace runtime
