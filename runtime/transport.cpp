#include "runtime/transport.h"

#include "platform/console.h"
#include "platform/files.h"
#include "platform/frames.h"
#include "platform/names.h"
#include "platform/text.h"
#include "runtime/memory.h"
#include "runtime/tables/workareas.h"

namespace runtime {

using platform::Args;
using platform::Frame;
using platform::arg;

namespace {

double levelOf(const Value& text) {
  if (text.isNumber()) return text.number();
  return platform::leadingNumber(text.text());
}

}  // namespace

Value QX_SVSL(const Value& levelText) {
  Frame f("QX_SVSL");
  double level = levelOf(levelText);
  if (level == 3) {
    sys(Sys::TRANSPORT_LEVEL) = 2;
    sys(Sys::LEVEL3_ON) = true;
    QX_L3STARTUP();
  } else {
    sys(Sys::TRANSPORT_LEVEL) = level;
  }
  return Value();
}

Value QX_GVSL() {
  Frame f("QX_GVSL");
  return sys(Sys::TRANSPORT_LEVEL);
}

Value QX_SVSP(const Value& path) {
  Frame f("QX_SVSP");
  sys(Sys::SHARED_FOLDER) = path;
  return Value();
}

Value QX_GVSP(const Value&) {
  Frame f("QX_GVSP");
  return sys(Sys::SHARED_FOLDER);
}

bool atLevel2() { return QX_GVSL() == Value(2); }

Value QX_OVFILE(const Value& fileName) {
  Frame f("QX_OVFILE");
  if (sys(Sys::TABLE_OPEN).isTrue()) {
    tables::selectAlias(sys(Sys::TABLE_ALIAS).text());
    return Value();
  }
  tables::selectFreeArea();
  std::string path = sys(Sys::SHARED_FOLDER).text() + "\\" + fileName.text();
  // Only an open that succeeded counts as open: after a failure that took
  // its default, the next call tries again instead of selecting nothing.
  if (tables::useShared(platform::hostPath(path))) {
    sys(Sys::TABLE_OPEN) = true;
    sys(Sys::TABLE_ALIAS) = tables::alias();
  }
  return Value();
}

Value QX_CVFILE() {
  Frame f("QX_CVFILE");
  if (!sys(Sys::TABLE_OPEN).isTrue()) return Value();
  tables::selectAlias(sys(Sys::TABLE_ALIAS).text());
  sys(Sys::TABLE_OPEN) = false;
  sys(Sys::TABLE_ALIAS) = "";
  tables::closeArea();
  return Value();
}

bool appendLocked(std::initializer_list<FieldValue> fields) {
  if (!tables::fileLock()) {
    platform::consoleLine("Lock Process Failed");
    return false;
  }
  // An append that fails leaves the current record as it was: its fields
  // and the commit are skipped, so nothing lands on another record.
  bool appended = tables::append();
  if (appended) {
    for (const FieldValue& fv : fields) tables::assign(fv.field, fv.value);
    tables::commitAll();
  }
  tables::unlock();
  return appended;
}

Value QX_CVSER() {
  Frame f("QX_CVSER");
  return Value();
}

Value QX_L3STARTUP() {
  Frame f("QX_L3STARTUP");
  return Value();
}

void registerTransportProcedures() {
  static const platform::ProcedureDef kProcs[] = {
      {"QX_SVSL", [](Args a) { return QX_SVSL(arg(a, 0)); }},
      {"QX_GVSL", [](Args) { return QX_GVSL(); }},
      {"QX_SVSP", [](Args a) { return QX_SVSP(arg(a, 0)); }},
      {"QX_GVSP", [](Args a) { return QX_GVSP(arg(a, 0)); }},
      {"QX_OVFILE", [](Args a) { return QX_OVFILE(arg(a, 0)); }},
      {"QX_CVFILE", [](Args) { return QX_CVFILE(); }},
      {"QX_CVSER", [](Args) { return QX_CVSER(); }},
      {"QX_L3STARTUP", [](Args) { return QX_L3STARTUP(); }},
  };
  platform::registerProcedures(kProcs);
}

}  // namespace runtime
