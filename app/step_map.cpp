/*
 * Builds the table that turns a source line of the window procedure into a readable step. Constant
 * rows cover the window's frame and menu, while control and procedure rows are computed from a
 * start line and a kind. windowSteps() runs the parts through one Rows collector in source order,
 * so the line ranges rise from the first row to the last, with heading rows in between.
 */
#include "app/step_map.h"

#include <utility>

#include "app/occasions.h"
#include "platform/cp1256.h"

namespace app {

namespace {

using platform::operator""_cp1256;

struct FixedRow {
  std::string_view text;
  int first, last;
};

constexpr FixedRow kWindowHead[] = {
    {"The First Step", 0, 0},         {"Define Window  ( win1 )", 1, 4},
    {"Window Events", 0, 0},          {"Event: ON INIT", 5, 5},
    {"Window Properties", 6, 11},     {"Right-To-Left, Window 'Win1'", 12, 14},
    {"Window Controls", 0, 0},
};

// Fills the lines between the end of lbl8 at 118 and the about button at 124.
constexpr FixedRow kMenu[] = {
    {"START OF MAIN MENU", 119, 119},
    {"MENU POPUPS", 0, 0},
    {"DEFINE POPUP 'ملف'"_cp1256, 120, 120},
    {"POPUP ITEMS", 0, 0},
    {"Define ITEM ( 'خروج' )"_cp1256, 121, 121},
    {"END OF POPUP", 122, 122},
    {"END OF MAIN MENU", 123, 123},
};

constexpr FixedRow kWindowEnd[] = {{"End Of Window", 130, 131}, {"Activate window", 132, 133}};

// A procedure with its one statement: an occasion procedure's statement is
// the assignment of its text (occasion 1 to 8), the others' are given.
struct ProcedureBlock {
  // When occasion is not 0 the statement is built from the occasion's text, and the statement
  // field is not read.
  std::string_view name;  // lower case
  int start;
  size_t occasion = 0;
  std::string_view statement{};
  bool end = true;  // orvel7's block has no "End of Procedure"
};

// A block takes three lines, but orvel7 without its end row takes two: it starts at 155 and exit
// at 157. The start lines are written by hand and must follow such changes.
constexpr ProcedureBlock kProcedures[] = {
    {"a", 134, 0, "Call DLL 'WINMM.DLL' , Function 'sndPlaySoundA' , Parameters 'Besm.wav' , 0"},
    {"orvel1", 137, 1},
    {"orvel2", 140, 2},
    {"orvel3", 143, 3},
    {"orvel4", 146, 4},
    {"orvel5", 149, 5},
    {"orvel6", 152, 6},
    {"orvel7", 155, 7, {}, false},
    {"exit", 157, 0, "win1.Release ( )"},
    {"orvel8", 160, 8},
    {"mywin", 163, 0,
     "Show Message 'برمجة وتصميم : ORVEL' Title 'حول المبرمج' Type: Message Stop"_cp1256},
};

class Rows {
 public:
  void add(std::string text, int first, int last) { rows_.push_back({std::move(text), first, last}); }
  void heading(std::string_view text) { add(std::string(text), 0, 0); }

  template <size_t N>
  void fixed(const FixedRow (&rows)[N]) {
    for (const FixedRow& r : rows) add(std::string(r.text), r.first, r.last);
  }

  // The parts are offsets from the block's start. For btn1 at 15 the definition is 15 to 16, the
  // click event 17 and the properties 18 to 20. A label has no event line, so for lbl1 at 27 the
  // properties run from 29 to 33.
  void control(const ControlSpec& c) {
    int d = c.block;
    std::string name(c.name);
    if (c.kind == ControlKind::Button) {
      add("Define New Button ( " + name + " )", d, d + 1);
      heading("Button Events");
      add("Event: ON CLICK", d + 2, d + 2);
      add("Button Properties", d + 3, propertiesEnd(c));
    } else {
      add("Define Label ( " + name + " )", d, d + 1);
      heading("Label Events");
      add("Label Properties", d + 2, propertiesEnd(c));
    }
  }

  void procedure(const ProcedureBlock& p) {
    int d = p.start;
    add("Define Procedure " + std::string(p.name), d, d);
    heading("Code Block");
    // Occasions count from 1 and the span from 0, hence the minus 1; 0 is free to mean a given
    // statement.
    add(p.occasion != 0 ? assignment(occasions()[p.occasion - 1]) : std::string(p.statement), d + 1, d + 1);
    if (p.end) add("End of Procedure", d + 2, d + 2);
  }

  // Moves the rows out, so it is called once, after the last row is added.
  std::vector<StepRow> take() { return std::move(rows_); }

 private:
  static std::string assignment(const Occasion& o) {
    return "win1." + std::string(o.label) + ".Value := '" + std::string(o.text) + "'";
  }

  std::vector<StepRow> rows_;
};

}  // namespace

// The last line of the whole block as well: btn1 gives 15 + 5 = 20 and lbl1 27 + 6 = 33, each one
// below the next block's start. A changed offset here also moves the line that the window
// procedure records.
int propertiesEnd(const ControlSpec& c) { return c.block + (c.kind == ControlKind::Button ? 5 : 6); }

std::vector<StepRow> windowSteps() {
  Rows rows;
  rows.fixed(kWindowHead);
  for (const ControlSpec& c : occasionControls()) rows.control(c);
  rows.fixed(kMenu);
  // The about button comes after the menu, as in the window procedure.
  rows.control(aboutButton());
  rows.fixed(kWindowEnd);
  for (const ProcedureBlock& p : kProcedures) rows.procedure(p);
  return rows.take();
}

}  // namespace app
