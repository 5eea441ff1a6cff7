/*
 * Holds the main window's controls as constant tables, which both the window procedure and the
 * step map read, so the two agree on order and line numbers. A button reaches its label only
 * through its action: btn3 runs ORVEL<3>, which writes into lbl3. The accessors hand out views of
 * static data, valid for the whole run.
 */
#include "app/controls.h"

#include "app/occasions.h"
#include "platform/cp1256.h"

namespace app {

namespace {

using platform::operator""_cp1256;

constexpr int kText = 14;  // points of every control but the about button
constexpr ControlKind kButton = ControlKind::Button;
constexpr ControlKind kLabel = ControlKind::Label;

// Blocks follow one another without a gap, a button taking 6 lines and a label 7: btn2 covers 21
// to 26, so lbl1 starts at 27. Inserting or removing a row shifts the last number of the rows
// after it.
constexpr ControlSpec kOccasionControls[] = {
    {kButton, "btn1", {368, 281, 100, 30}, kText, "عند النوم"_cp1256, ORVEL<1>, 15},
    {kButton, "btn2", {38, 281, 124, 32}, kText, "الاستيقاظ من النوم"_cp1256, ORVEL<2>, 21},
    {kLabel, "lbl1", {22, 54, 115, 28}, kText, {}, nullptr, 27},
    {kLabel, "lbl2", {4, 6, 179, 30}, kText, {}, nullptr, 34},
    {kButton, "btn3", {352, 323, 160, 32}, kText, "عند الخروج من الخلاء"_cp1256, ORVEL<3>, 41},
    {kLabel, "lbl3", {41, 103, 78, 24}, kText, {}, nullptr, 47},
    {kButton, "btn4", {366, 230, 100, 30}, kText, "عند الفزع"_cp1256, ORVEL<4>, 54},
    {kLabel, "lbl4", {207, 106, 87, 25}, kText, {}, nullptr, 60},
    {kButton, "btn5", {220, 325, 100, 30}, kText, "عند الوضوء"_cp1256, ORVEL<5>, 67},
    {kLabel, "lbl5", {216, 9, 107, 26}, kText, {}, nullptr, 73},
    {kButton, "btn6", {216, 256, 100, 30}, kText, "أذكار عظيمة"_cp1256, ORVEL<6>, 80},
    {kLabel, "lbl6", {208, 55, 104, 32}, kText, {}, nullptr, 86},
    {kButton, "btn7", {43, 233, 113, 33}, kText, "عند دخول الخلاء"_cp1256, ORVEL<7>, 93},
    {kLabel, "lbl7", {8, 152, 286, 32}, kText, {}, nullptr, 99},
    {kButton, "btn8", {17, 322, 178, 33}, kText, "عند الخوف من وقوع مكروه"_cp1256, ORVEL<8>, 106},
    {kLabel, "lbl8", {372, 5, 144, 30}, kText, {}, nullptr, 112},
};

constexpr ControlSpec kAboutButton = {kButton, "mybtn", {191, 388, 138, 38}, 20, "عن المبرمج"_cp1256, MYWIN, 124};

}  // namespace

std::span<const ControlSpec> occasionControls() { return kOccasionControls; }
const ControlSpec& aboutButton() { return kAboutButton; }

}  // namespace app
