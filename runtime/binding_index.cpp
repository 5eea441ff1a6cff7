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

const List* bindingRecord(const List& t, size_t i) {
  const Value& v = t.at(i);
  if (!v.isList() || v.list()->size() < Binding::RESISTANCE_ADDRESS) return nullptr;
  const List* rec = v.list().get();
  return rec->at(Binding::RESISTANCE_ADDRESS).isText() ? rec : nullptr;
}

}  // namespace

void addressKey(std::string_view address, std::string& out) {
  std::string_view t = platform::trimmed(address);
  out.assign(t);
  for (char& c : out) c = platform::upper(c);
}

void BindingIndex::retire(platform::ExprRef parsed) {
  if (uses_ > 0 && parsed) retired_.push_back(std::move(parsed));
}

void BindingIndex::rebuild(List& t) {
  for (auto& [key, entries] : byKey_) {
    for (Entry& e : entries) retire(std::move(e.parsed));
  }
  last_ = nullptr;
  byKey_.clear();
  byWritten_.clear();
  for (size_t i = 1; i <= t.size(); ++i) {
    const List* rec = bindingRecord(t, i);
    if (!rec) continue;
    const std::string& address = rec->at(Binding::RESISTANCE_ADDRESS).text();
    addressKey(address, key_);
    Entries& entries = byKey_[key_];
    const Value& server = rec->at(Binding::SERVER_INDEX);
    bool seen = false;
    for (const Entry& e : entries) seen = seen || e.server == server;
    if (!seen) entries.push_back({server, i, t.at(i).list(), address, {}, nullptr});
  }
  table_ = &t;
  changes_ = t.changes();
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

bool BindingIndex::stillMatches(const List& t, const Entry& e) {
  if (e.position > t.size()) return false;
  const Value& v = t.at(e.position);
  if (!v.isList() || v.list() != e.record) return false;
  const Value& address = e.record->at(Binding::RESISTANCE_ADDRESS);
  return address.isText() && address.text() == e.address && e.record->at(Binding::SERVER_INDEX) == e.server;
}

BindingIndex::Hit BindingIndex::find(const Value& server, std::string_view address) {
  List& t = table(Pub::RESISTANCES);
  if (table_ != &t || changes_ != t.changes()) rebuild(t);
  Entry* e = lookup(server, address);
  if (e && !stillMatches(t, *e)) {
    rebuild(t);
    e = lookup(server, address);
  }
  if (!e) return {};
  const Value& callText = e->record->at(Binding::FUNCTION_NAME);
  if (!callText.isText()) return {e->record, nullptr};
  if (!e->parsed || e->callText != callText.text()) {
    retire(std::move(e->parsed));
    e->callText = callText.text();
    e->parsed = platform::parse(e->callText);
  }
  return {e->record, e->parsed.get()};
}

}  // namespace runtime
