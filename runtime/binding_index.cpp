#include "runtime/binding_index.h"

#include "platform/text.h"
#include "runtime/memory.h"

namespace runtime {

using platform::List;
using platform::Value;

void addressKey(std::string_view address, std::string& out) {
  std::string_view t = platform::trimmed(address);
  out.assign(t);
  for (char& c : out) c = platform::upper(c);
}

bool BindingIndex::fresh(const List& t) const { return table_ == &t && changes_ == t.changes(); }

void BindingIndex::rebuild(List& t) {
  byAddress_.clear();
  std::string key;
  for (size_t i = 1; i <= t.size(); ++i) {
    const Value& v = t.at(i);
    if (!v.isList() || v.list()->size() < Binding::RESISTANCE_ADDRESS) continue;
    const List& rec = *v.list();
    const Value& address = rec.at(Binding::RESISTANCE_ADDRESS);
    if (!address.isText()) continue;
    addressKey(address.text(), key);
    auto& entries = byAddress_[key];
    bool seen = false;
    for (const Entry& e : entries) seen = seen || e.server == rec.at(Binding::SERVER_INDEX);
    if (!seen) entries.push_back({rec.at(Binding::SERVER_INDEX), i, {}, nullptr});
  }
  table_ = &t;
  changes_ = t.changes();
}

BindingIndex::Entry* BindingIndex::lookup(const Value& server, std::string_view address) {
  auto it = byAddress_.find(address);
  if (it == byAddress_.end()) return nullptr;
  for (Entry& e : it->second) {
    if (e.server == server) return &e;
  }
  return nullptr;
}

bool BindingIndex::stillMatches(const List& t, const Entry& e, std::string_view address) const {
  if (e.position > t.size()) return false;
  const Value& v = t.at(e.position);
  if (!v.isList() || v.list()->size() < Binding::RESISTANCE_ADDRESS) return false;
  const List& rec = *v.list();
  const Value& stored = rec.at(Binding::RESISTANCE_ADDRESS);
  return rec.at(Binding::SERVER_INDEX) == e.server && stored.isText() &&
         platform::textMatch(stored.text(), address, platform::Trimmed | platform::Upper);
}

BindingIndex::Hit BindingIndex::find(const Value& server, std::string_view address) {
  List& t = table(Pub::RESISTANCES);
  if (!fresh(t)) rebuild(t);
  Entry* e = lookup(server, address);
  if (e && !stillMatches(t, *e, address)) {
    rebuild(t);
    e = lookup(server, address);
  }
  if (!e) return {};
  ListRef rec = t.at(e->position).list();
  const Value& callText = rec->at(Binding::FUNCTION_NAME);
  if (!callText.isText()) return {rec, nullptr};
  if (!e->parsed || e->callText != callText.text()) {
    e->callText = callText.text();
    e->parsed = platform::parse(e->callText);
  }
  return {rec, e->parsed};
}

}  // namespace runtime
