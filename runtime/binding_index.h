// An index of the resistance bindings, so that a call by address costs the
// same whatever the number of bindings.
//
// For each address (trimmed, upper-cased) it keeps the first binding of each
// server, in table order, as a scan of QX_RESISTANCES would find it. It is
// rebuilt when the table is replaced or changes (its change counter), and a
// hit is checked against the record it names, so an index that has gone
// stale in any other way is rebuilt rather than trusted.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/eval.h"
#include "platform/value.h"

namespace runtime {

class BindingIndex {
 public:
  struct Hit {
    platform::ListRef record;
    // The parsed call text, held so that code it runs may rebuild the index;
    // null when the call text is no text or does not parse.
    platform::ExprRef callText;
  };

  // The active server's first binding for an address given trimmed and
  // upper-cased; an empty record when it has none.
  Hit find(const platform::Value& server, std::string_view address);

 private:
  struct Entry {
    platform::Value server;
    size_t position;
    std::string callText;
    platform::ExprRef parsed;
  };
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };

  bool fresh(const platform::List& table) const;
  void rebuild(platform::List& table);
  Entry* lookup(const platform::Value& server, std::string_view address);
  bool stillMatches(const platform::List& table, const Entry& e, std::string_view address) const;

  std::unordered_map<std::string, std::vector<Entry>, TextHash, std::equal_to<>> byAddress_;
  const platform::List* table_ = nullptr;
  uint64_t changes_ = 0;
};

// The key under which an address is looked up: trimmed and upper-cased.
void addressKey(std::string_view address, std::string& out);

}  // namespace runtime
