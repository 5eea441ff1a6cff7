#include "runtime/binding_index.h"

#include <algorithm>

#include "platform/text.h"
#include "runtime/memory.h"

namespace runtime {

using platform::List;
using platform::Value;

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
  List& t = table(Pub::RESISTANCES);
  if (table_ != &t || changes_ != t.changes()) rebuild(t);
}

void BindingIndex::rebuild(List& t) {
  // Parsed texts may be running: they are kept until the last Use ends.
  for (auto& [key, entries] : byKey_) {
    for (Entry& e : entries) {
      if (uses_ > 0 && e.parsed) retired_.push_back(std::move(e.parsed));
    }
  }
  last_ = nullptr;
  byKey_.clear();
  byWritten_.clear();
  for (size_t i = 1; i <= t.size(); ++i) {
    const Value& v = t.at(i);
    if (!v.isList() || v.list()->size() < Binding::RESISTANCE_ADDRESS) continue;
    const ListRef& rec = v.list();
    const Value& address = rec->at(Binding::RESISTANCE_ADDRESS);
    if (!address.isText()) continue;
    addressKey(address.text(), key_);
    Entries& entries = byKey_[key_];
    const Value& server = rec->at(Binding::SERVER_INDEX);
    bool seen = false;
    for (const Entry& e : entries) seen = seen || e.server == server;
    if (!seen) entries.push_back({server, rec, nullptr});
  }
  table_ = &t;
  changes_ = t.changes();
  ++generation_;
}

BindingIndex::Entries* BindingIndex::entriesFor(std::string_view address) {
  if (auto it = byWritten_.find(address); it != byWritten_.end()) return it->second;
  addressKey(address, key_);
  auto it = byKey_.find(key_);
  Entries* entries = it == byKey_.end() ? nullptr : &it->second;
  if (byWritten_.size() >= std::max(kWrittenLimit, 2 * table_->size())) byWritten_.clear();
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
  const Value& callText = e.record->at(Binding::FUNCTION_NAME);
  if (!callText.isText()) return {e.record, nullptr};
  if (!e.parsed) e.parsed = platform::parse(callText.text());
  return {e.record, e.parsed.get()};
}

BindingIndex::Hit BindingIndex::find(const Value& server, std::string_view address) {
  refresh();
  Entry* e = lookup(server, address);
  return e ? hitOf(*e) : Hit{};
}

const BindingIndex::Hit& BindingIndex::find(const Value& server, std::string_view address, CallSite& site) {
  site.hit = find(server, address);
  site.generation = generation_;
  site.server = server;
  site.address.assign(address);
  return site.hit;
}

}  // namespace runtime
