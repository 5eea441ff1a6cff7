#include "runtime/vessels.h"

#include <utility>

#include "platform/frames.h"
#include "platform/text.h"
#include "runtime/cursor.h"
#include "runtime/datatree.h"
#include "runtime/declarations.h"
#include "runtime/memory.h"
#include "runtime/modes.h"
#include "runtime/trace.h"

namespace runtime {

using platform::Args;
using platform::Frame;
using platform::adapt;
using platform::arg;

namespace effects {

void newVessel(Args a) {
  Value id = raiseCounter(Server::VESSELS_NUMBER);
  table(Pub::VESSELS).append(Value::listOf({activeIndex(), id, arg(a, 0)}));
  showTrace(" Creating New VESSEL...",
            {{" VESSEL NAME                : ", arg(a, 0)}, {" VESSEL ID                  : ", id}});
}

void vesselAtom(Args a) {
  Value vessel = serverField(Server::VESSELS_NUMBER);
  table(Pub::VSATOMS).append(Value::listOf({activeIndex(), vessel, arg(a, 0)}));
  showTrace(" Adding New ATOM TO VESSEL...",
            {{" ATOM NAME                  : ", arg(a, 0)}, {" VESSEL ID                  : ", vessel}});
}

}  // namespace effects

namespace {

// The last record of the active server whose name, trimmed and upper-cased,
// begins with the given one; null when there is none.
ListRef lastNamed(Pub t, size_t nameField, const Value& name) {
  List& records = table(t);
  for (size_t i = records.size(); i >= 1; --i) {
    ListRef rec = recordAt(records, i);
    if (ownedByActive(*rec) && platform::matches(rec->at(nameField), name, platform::Prefix | platform::Trimmed | platform::Upper)) {
      return rec;
    }
  }
  return {};
}

void setList(size_t listSlot, size_t cursorSlot, ListRef items) {
  sys(cursorSlot) = items->empty() ? 0 : 1;
  sys(listSlot) = std::move(items);
}

// The lists of the active reaction, by item type 1 to 4.
constexpr std::pair<size_t, size_t> kReactionLists[] = {
    {Sys::REACT_VESSELS, Sys::REACT_VESSEL_POS},
    {Sys::REACT_ATOMS, Sys::REACT_ATOM_POS},
    {Sys::REACT_SHELLS, Sys::REACT_SHELL_POS},
    {Sys::REACT_SUBSHELLS, Sys::REACT_SUBSHELL_POS},
};

// The five walked lists and the names of their count, name, first, last,
// next and previous procedures.
struct ListFamily {
  size_t list;
  size_t cursor;
  const char* names[6];
};
constexpr ListFamily kFamilies[] = {
    {Sys::VESSEL_ATOMS, Sys::VESSEL_POS, {"QX_AACOUNT", "QX_ANAME", "QX_GTFAA", "QX_GTLAA", "QX_GTNAA", "QX_GTPAA"}},
    {Sys::REACT_VESSELS,
     Sys::REACT_VESSEL_POS,
     {"QX_GRVC", "QX_GRVN", "QX_RGTFV", "QX_RGTLV", "QX_RGTNV", "QX_RGTPV"}},
    {Sys::REACT_ATOMS, Sys::REACT_ATOM_POS, {"QX_GRAC", "QX_GRAN", "QX_RGTFA", "QX_RGTLA", "QX_RGTNA", "QX_RGTPA"}},
    {Sys::REACT_SHELLS, Sys::REACT_SHELL_POS, {"QX_GRSC", "QX_GRSN", "QX_RGTFS", "QX_RGTLS", "QX_RGTNS", "QX_RGTPS"}},
    {Sys::REACT_SUBSHELLS,
     Sys::REACT_SUBSHELL_POS,
     {"QX_GRSSC", "QX_GRSSN", "QX_RGTFSS", "QX_RGTLSS", "QX_RGTNSS", "QX_RGTPSS"}},
};

enum ListOp { kCount, kName, kFirst, kLast, kNext, kPrevious };

template <size_t F, int Op>
Value listProcedure(Args) {
  const ListFamily& fam = kFamilies[F];
  Frame f(fam.names[Op]);
  const List& items = listIn(sys(fam.list));
  double cursor = sys(fam.cursor).number();
  switch (Op) {
    case kCount:
      return items.size();
    case kName:
      return cursor == 0 ? Value("") : items.at(sys(fam.cursor));
    default:
      sys(fam.cursor) = moved(cursor, static_cast<double>(items.size()), static_cast<Move>(Op - kFirst));
      return Value();
  }
}

template <size_t F, int... Ops>
void registerFamily(std::integer_sequence<int, Ops...>) {
  (platform::registerProcedure(kFamilies[F].names[Ops], listProcedure<F, Ops>), ...);
}

template <size_t... Fs>
void registerFamilies(std::index_sequence<Fs...>) {
  (registerFamily<Fs>(std::make_integer_sequence<int, 6>{}), ...);
}

}  // namespace

Value QX_NEWVESSEL(const Value& name) {
  Frame f("QX_NEWVESSEL");
  declare(Decl::NEWVESSEL, Args(&name, 1));
  return Value();
}

Value QX_NEWREACTION(const Value& name) {
  Frame f("QX_NEWREACTION");
  Value id = raiseCounter(Server::REACTIONS_NUMBER);
  table(Pub::REACTIONS).append(Value::listOf({activeIndex(), id, name}));
  showTrace(" Creating New REACTION...",
            {{" REACTION NAME             : ", name}, {" REACTION ID               : ", id}});
  return Value();
}

Value QX_NEWRITEM(const Value& name, const Value& type) {
  Frame f("QX_NEWRITEM");
  Value reaction = serverField(Server::REACTIONS_NUMBER);
  table(Pub::RITEMS).append(Value::listOf({activeIndex(), reaction, type, name}));
  showTrace(" Adding Item to REACTION...", {{" ITEM TYPE           : ", type},
                                             {" ITEM NAME           : ", name},
                                             {" REACTION ID         : ", reaction}});
  return Value();
}

Value QX_OVESSEL(const Value& name) {
  Frame f("QX_OVESSEL");
  ListRef atoms = List::make();
  if (ListRef vessel = lastNamed(Pub::VESSELS, Vessel::VESSEL_NAME, name)) {
    List& records = table(Pub::VSATOMS);
    for (size_t i = 1; i <= records.size(); ++i) {
      ListRef rec = recordAt(records, i);
      if (ownedByActive(*rec) && rec->at(VesselAtom::VESSEL_ID) == vessel->at(Vessel::VESSEL_ID)) {
        atoms->append(rec->at(VesselAtom::ATOM_NAME));
      }
    }
  }
  setList(Sys::VESSEL_ATOMS, Sys::VESSEL_POS, atoms);
  return Value();
}

Value QX_CVESSEL() {
  Frame f("QX_CVESSEL");
  setList(Sys::VESSEL_ATOMS, Sys::VESSEL_POS, List::make());
  return Value();
}

Value QX_SAA() {
  Frame f("QX_SAA");
  Value atom = listProcedure<0, kName>({});
  if (atom.isText()) atom = std::string(platform::trimmed(atom.text()));
  return QX_SELECT(1, atom);
}

Value QX_AR(const Value& name) {
  Frame f("QX_AR");
  ListRef lists[4] = {List::make(), List::make(), List::make(), List::make()};
  if (ListRef reaction = lastNamed(Pub::REACTIONS, Reaction::REACTION_NAME, name)) {
    List& items = table(Pub::RITEMS);
    for (size_t i = 1; i <= items.size(); ++i) {
      ListRef rec = recordAt(items, i);
      if (!ownedByActive(*rec) || !(rec->at(ReactionItem::REACTION_ID) == reaction->at(Reaction::REACTION_ID))) continue;
      for (int t = 1; t <= 4; ++t) {
        if (rec->at(ReactionItem::ITEM_TYPE) == Value(t)) lists[t - 1]->append(rec->at(ReactionItem::ITEM_NAME));
      }
    }
  }
  for (int t = 0; t < 4; ++t) setList(kReactionLists[t].first, kReactionLists[t].second, lists[t]);
  return Value();
}

Value QX_UNAR() {
  Frame f("QX_UNAR");
  for (auto [list, cursor] : kReactionLists) setList(list, cursor, List::make());
  return Value();
}

void registerVesselProcedures() {
  static const platform::ProcedureDef kProcs[] = {
      {"QX_NEWVESSEL", adapt<QX_NEWVESSEL>},
      {"QX_NEWREACTION", adapt<QX_NEWREACTION>},
      {"QX_NEWRITEM", adapt<QX_NEWRITEM>},
      {"QX_OVESSEL", adapt<QX_OVESSEL>},
      {"QX_CVESSEL", adapt<QX_CVESSEL>},
      {"QX_SAA", adapt<QX_SAA>},
      {"QX_AR", adapt<QX_AR>},
      {"QX_UNAR", adapt<QX_UNAR>},
  };
  platform::registerProcedures(kProcs);
  registerFamilies(std::make_index_sequence<std::size(kFamilies)>{});
}

}  // namespace runtime
