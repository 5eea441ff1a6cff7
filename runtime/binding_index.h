// An index of the resistance bindings, so that a call by address costs the
// same whatever the number of bindings.
//
// For each address (trimmed, upper-cased) it keeps the first binding of each
// server, in table order, as a scan of QX_RESISTANCES would find it. It is
// rebuilt when the table is replaced or changes (its change counter), and a
// hit is checked against the record it names, so an index gone stale in any
// other way (a record changed in place) is rebuilt rather than trusted.
// Addresses as callers write them are remembered beside their normalised
// keys, so a call made again costs one hash lookup.
#pragma once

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

  // Held while a hit's call text runs: code it runs may rebuild the index,
  // and the parsed texts it drops are kept until the last Use ends.
  class Use {
   public:
    explicit Use(BindingIndex& index) : index_(index) { ++index_.uses_; }
    ~Use() {
      if (--index_.uses_ == 0) index_.retired_.clear();
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    BindingIndex& index_;
  };

  // The server's first binding for an address as a caller wrote it (before
  // any argument list); an empty record when it has none.
  Hit find(const platform::Value& server, std::string_view address);

 private:
  struct Entry {
    platform::Value server;
    size_t position;
    platform::ListRef record;  // what the position held when indexed
    std::string address;       // its address field then, byte for byte
    std::string callText;
    platform::ExprRef parsed;
  };
  using Entries = std::vector<Entry>;
  template <class T>
  using TextMap = std::unordered_map<std::string, T, platform::TextHash, std::equal_to<>>;

  void rebuild(platform::List& table);
  void retire(platform::ExprRef parsed);
  Entries* entriesFor(std::string_view address);
  Entry* lookup(const platform::Value& server, std::string_view address);
  static bool stillMatches(const platform::List& table, const Entry& e);

  TextMap<Entries> byKey_;
  TextMap<Entries*> byWritten_;  // addresses as written; null for none bound
  const platform::List* table_ = nullptr;
  uint64_t changes_ = 0;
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
