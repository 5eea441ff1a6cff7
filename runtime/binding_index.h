// An index of the resistance bindings, so that a call by address costs the
// same whatever the number of bindings.
//
// For each address (trimmed, upper-cased) it keeps the first binding of each
// server, in table order, as a scan of QX_RESISTANCES would find it. The
// table and each binding record it has indexed are watched lists (see
// platform::Watch): any write to them, in place or not, through whatever
// reference (a domain or an electron list pointed at a record, say), makes
// the next call rebuild the index, while records appended to the table are
// indexed as they come. The table is known by its list id, so a new table
// where a discarded one stood is never taken for it. Addresses as callers
// write them are remembered beside their normalised keys, and a caller that
// calls one address again and again (a fired position) keeps what it found
// in a CallSite, so a call made again costs no lookup at all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/eval.h"
#include "platform/text.h"
#include "platform/value.h"
#include "runtime/memory.h"

namespace runtime {

class BindingIndex {
 public:
  // A binding found. It holds its record and its parsed call text (null
  // when the call text is no text or does not parse), so both stay valid
  // while the hit is held, whatever the code they run does to the index.
  // A call text of the form NAME() also gives the procedure it calls, found
  // once rather than on every call.
  struct Hit {
    platform::ListRef record;
    platform::ExprRef callText;
    const platform::ProcedureEntry* plain = nullptr;
  };

  // An address that a caller calls again and again, with what the index
  // found for it, valid while the index stands. The caller owns the
  // address: writing another one there, it forgets what was found.
  struct CallSite {
    std::string address;
    uint64_t generation = 0;
    platform::Value server;
    Hit hit;
    void forget() { generation = 0; }
  };

  BindingIndex() = default;
  BindingIndex(const BindingIndex&) = delete;
  BindingIndex& operator=(const BindingIndex&) = delete;
  ~BindingIndex() { unwatch(); }

  // The server's first binding for an address as a caller wrote it (before
  // any argument list); an empty record when it has none.
  Hit find(const platform::Value& server, std::string_view address);
  // The same for the site's address (with no argument list), remembered
  // in the site.
  const Hit& find(const platform::Value& server, CallSite& site);
  // True when the site still holds the binding of its address for the server.
  bool holds(const CallSite& site, const platform::Value& server) {
    if (!current()) refresh();
    return site.generation == generation_ && site.server == server;
  }

 private:
  struct Entry {
    platform::Value server;
    platform::ListRef record;
    platform::ExprRef parsed;  // parsed at the first call
  };
  using Entries = std::vector<Entry>;
  template <class T>
  using TextMap = std::unordered_map<std::string, T, platform::TextHash, std::equal_to<>>;

  // True when neither the table nor a record indexed has changed since the
  // index last looked; the test a call made again costs.
  bool current() const {
    const platform::Value& v = pub(Pub::RESISTANCES);
    return v.isList() && tableId_ == v.list()->id() && writes_ == platform::watchedWrites() &&
           indexed_ == v.list()->size();
  }
  void refresh();
  void rebuild(const platform::Value& table);
  void extend(const platform::List& table);
  bool indexRecord(const platform::ListRef& record);
  void watch(const platform::ListRef& list, platform::Watch how);
  void unwatch();
  void forgetLookups();
  Entries* entriesFor(std::string_view address);
  Entry* lookup(const platform::Value& server, std::string_view address);
  Hit hitOf(Entry& e);

  TextMap<Entries> byKey_;
  TextMap<Entries*> byWritten_;  // addresses as written; null for none bound
  uint64_t tableId_ = 0;
  size_t indexed_ = 0;  // records of the table indexed so far
  uint64_t writes_ = 0;  // watchedWrites() as the index left it
  std::vector<platform::ListRef> watched_;  // the table and its records
  uint64_t generation_ = 1;
  std::string key_;
  // The last address found, which idle loops call again and again.
  std::string lastWritten_;
  platform::Value lastServer_;
  Entry* last_ = nullptr;
};

// The key under which an address is looked up: trimmed and upper-cased.
void addressKey(std::string_view address, std::string& out);

}  // namespace runtime
