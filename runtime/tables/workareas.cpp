/*
 * Keeps one table pointer for each numbered area and the number of the current one, and forwards
 * every table operation to the table found there. Operations that need a table fetch it through
 * inUse, which raises an error for an empty area; when the handler returns, they fall back to
 * false, an empty text or no action. Queries such as alias and recno look at the slot directly and
 * answer an empty area without an error. selectFreeArea only picks an area: useShared fills it and
 * closeArea empties it.
 */
#include "runtime/tables/workareas.h"

#include <array>
#include <exception>
#include <memory>
#include <vector>

#include "platform/text.h"
#include "runtime/tables/table.h"
#include "runtime/tables/table_error.h"

namespace tables {

namespace {

// Shared pointers: an operation keeps its table alive while the error
// handler it raised runs, even when that handler closes every area.
using TableRef = std::shared_ptr<Table>;

struct Areas {
  std::array<TableRef, kWorkAreas + 1> table;  // [0] unused
  int current = 1;
};

Areas& areas() {
  static Areas a;
  return a;
}

// A reference to the slot itself, so closeArea can move the table out through it.
TableRef& slot() { return areas().table[areas().current]; }

// The current area's table; raises "work area not in use" when it has none.
TableRef inUse(std::string_view operation) {
  TableRef t = slot();
  // Raising may return, and t is still null then, so callers test the result again.
  if (!t) raiseFault({platform::EG_NOTABLE, "Work area not in use", {}, operation});
  return t;
}

}  // namespace

int selectFreeArea() {
  for (int a = 1; a <= kWorkAreas; ++a) {
    if (!areas().table[a]) {
      areas().current = a;
      return a;
    }
  }
  raiseFault({platform::EG_LIMIT, "No free work area"});
  return 0;
}

void selectArea(int area) {
  if (area >= 1 && area <= kWorkAreas) areas().current = area;
}

int currentArea() { return areas().current; }

bool useShared(std::string_view path) {
  closeArea();
  // Noted before the open, so the table lands in this area even if another one becomes current
  // meanwhile.
  int area = areas().current;
  std::unique_ptr<Table> t = Table::open(std::string(path));
  if (!t) return false;
  areas().table[area] = std::move(t);
  return true;
}

std::string alias() {
  TableRef t = slot();
  return t ? t->alias() : std::string();
}

bool selectAlias(std::string_view name) {
  for (int a = 1; a <= kWorkAreas; ++a) {
    const TableRef& t = areas().table[a];
    if (t && platform::textMatch(t->alias(), name, platform::Trimmed | platform::Upper)) {
      areas().current = a;
      return true;
    }
  }
  return false;
}

void closeArea() {
  // The slot is emptied before the close, so a nested closeArea finds nothing to close twice.
  TableRef t = std::move(slot());
  if (t) t->close();
}

void closeAll() {
  // Emptied first, so that a handler that closes all again finds nothing.
  std::vector<TableRef> open;
  for (TableRef& t : areas().table) {
    if (t) open.push_back(std::move(t));
  }
  // One failing close must not leave the rest open: if the second of three throws, the third is
  // still closed, then the second's exception goes on.
  std::exception_ptr first;
  for (const TableRef& t : open) {
    try {
      t->close();
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

bool fileLock() {
  TableRef t = inUse("FLOCK");
  return t && t->fileLock();
}

bool recordLock() {
  TableRef t = inUse("RLOCK");
  return t && t->recordLock();
}

bool append() {
  TableRef t = inUse("APPEND");
  return t && t->append();
}

void assign(std::string_view field, const platform::Value& text) {
  if (TableRef t = inUse(field)) t->assign(field, text);
}

bool accepts(std::string_view field, const platform::Value& value) {
  TableRef t = inUse(field);
  return t && t->accepts(field, value);
}

bool fits(std::string_view field, std::string_view text) {
  TableRef t = inUse(field);
  return t && t->fits(field, text);
}

platform::Value read(std::string_view field) {
  TableRef t = inUse(field);
  return t ? t->read(field) : platform::Value(std::string());
}

void commitAll() {
  for (const TableRef& held : areas().table) {
    if (TableRef t = held) t->commit();  // a copy: see TableRef
  }
}

void unlock() {
  if (TableRef t = slot()) t->unlock();
}

void deleteMark() {
  if (TableRef t = inUse("DELETE")) t->deleteMark();
}

void go(double recno) {
  if (TableRef t = inUse("GOTO")) t->go(recno);
}

double scan(double after, double last, const std::function<bool()>& stop) {
  TableRef t = inUse("SCAN");
  // Without a table, `after` comes back unchanged, which reads as no record passed.
  return t ? t->scan(after, last, stop) : after;
}

double recno() {
  TableRef t = slot();
  return t ? t->recno() : 0;
}

double recordCount() {
  TableRef t = slot();
  return t ? t->recordCount() : 0;
}

double countSeen() {
  TableRef t = slot();
  return t ? t->countSeen() : 0;
}

}  // namespace tables
