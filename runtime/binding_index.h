// An index of the resistance bindings, so that a call by address costs the
// same whatever the number of bindings.
//
// For each address (trimmed, upper-cased) it keeps the first binding of each
// server, in table order, as a scan of QX_RESISTANCES would find it. It is
// rebuilt when the table is replaced or changes (its change counter counts
// appends, removals and records replaced through set()); binding records are
// made by QX_NEWR and never changed in place. Addresses as callers write
// them are remembered beside their normalised keys, and a caller that calls
// one address again and again (a fired position) keeps what it found in a
// CallSite, so a call made again costs no lookup at all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/eval.h"
#include "platform/text.h"
#include "platform/value.h"

namespace runtime {

class BindingIndex {
 public:
  struct Hit {
    platform::ListRef record;
    // The parsed call text; null when the call text is no text or does not
    // parse. It stays valid while a Use of the index lasts.
    const platform::Expr* callText = nullptr;
  };

  // What a caller found for one address, valid while the index stands.
  struct CallSite {
    uint64_t generation = 0;
    platform::Value server;
    std::string address;
    Hit hit;
  };

  // Held while a hit's call text runs: code it runs may rebuild the index,
  // and the parsed texts it drops are kept until the last Use ends.
  class Use {
   public:
    explicit Use(BindingIndex& index) : index_(index) { ++index_.uses_; }
    ~Use() {
      if (--index_.uses_ == 0 && !index_.retired_.empty()) index_.retired_.clear();
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    BindingIndex& index_;
  };

  // The server's first binding for an address as a caller wrote it (before
  // any argument list); an empty record when it has none.
  Hit find(const platform::Value& server, std::string_view address);
  // The same, remembered in the site.
  const Hit& find(const platform::Value& server, std::string_view address, CallSite& site);
  // True when the site still holds the binding of that address (written
  // without an argument list) for the server.
  bool holds(const CallSite& site, const platform::Value& server, std::string_view address) {
    refresh();
    return site.generation == generation_ && site.server == server && site.address == address;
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

  void refresh();
  void rebuild(platform::List& table);
  Entries* entriesFor(std::string_view address);
  Entry* lookup(const platform::Value& server, std::string_view address);
  Hit hitOf(Entry& e);

  TextMap<Entries> byKey_;
  TextMap<Entries*> byWritten_;  // addresses as written; null for none bound
  const platform::List* table_ = nullptr;
  uint64_t changes_ = 0;
  uint64_t generation_ = 1;
  std::string key_;
  // The last address found, which idle loops call again and again.
  std::string lastWritten_;
  platform::Value lastServer_;
  Entry* last_ = nullptr;
  int uses_ = 0;
  std::vector<platform::ExprRef> retired_;
};

// The key under which an address is looked up: trimmed and upper-cased.
void addressKey(std::string_view address, std::string& out);

}  // namespace runtime
