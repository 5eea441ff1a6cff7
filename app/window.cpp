#include "app/window.h"

#include <string>

#include "app/calldll.h"
#include "app/controls.h"
#include "app/numor.h"
#include "app/occasions.h"
#include "app/step_map.h"
#include "kit/kit.h"
#include "platform/cp1256.h"
#include "platform/frames.h"

namespace app {

namespace {

using platform::operator""_cp1256;
using platform::Frame;
using platform::Value;

constexpr const char* kCreator = "REYRYO1";
constexpr kit::Rgb kBlack{0, 0, 0};
constexpr kit::Rgb kWhite{255, 255, 255};

// Source lines of the statements that are not a control's.
enum Line : int {
  kDefineWindow = 60,
  kRightToLeft = 64,
  kMainMenu = 169,
  kPopup = 170,
  kItem = 171,
  kEndPopup = 172,
  kEndMenu = 173,
  kEndWindow = 180,
  kActivate = 182,
};

kit::Callback callback(Value (*procedure)()) {
  return kit::Callback(kCreator, [procedure] { procedure(); });
}

void defineWindow() {
  kit::DEFINEWINDOW({
      .name = std::string(kWindowName),
      .place = {10, 10, 527, 475},
      .title = std::string("برنامج TELMO الاصدار الاول"_cp1256),
      .style = kit::kWsPopup | kit::kWsCaption | kit::kWsSysMenu | kit::kWsMinimizeBox,
      .background = kBlack,
      .onInit = callback(A),
      .main = true,
  });
}

// Children created from here on are placed from the right edge; their own
// text is not mirrored. The window is addressed as "Win1", and names of
// windows ignore letter case.
void layOutRightToLeft() {
  constexpr int32_t kExStyle = -20;
  Value style = callDll("GetWindowLong", "USER32.DLL", kit::GETFORMHANDLE("Win1"), kExStyle);
  const Value bits[] = {style, kit::kWsExLayoutRtl, kit::kWsExNoInheritLayout};
  callDll("SetWindowLong", "USER32.DLL", kit::GETFORMHANDLE("Win1"), kExStyle, NUMOR(bits));
}

void defineControl(Frame& f, const ControlSpec& c) {
  f.line(kBaseLine + propertiesEnd(c));
  std::string name(c.name);
  kit::FontSpec font{.face = "Arial", .points = c.points};
  if (c.kind == ControlKind::Button) {
    kit::DEFINEOWNERBUTTON({.name = name,
                            .place = c.place,
                            .caption = std::string(c.caption),
                            .font = font,
                            .action = callback(c.action)});
  } else {
    kit::DEFINELABEL({.name = name, .place = c.place, .font = font, .foreground = kWhite, .background = kBlack});
  }
}

void defineMenu(Frame& f) {
  f.line(kMainMenu);
  kit::DEFINEMAINMENU();
  f.line(kPopup);
  kit::DEFINEMENUPOPUP("ملف"_cp1256);
  f.line(kItem);
  kit::DEFINEMENUITEM("خروج"_cp1256, callback(EXIT));
  f.line(kEndPopup);
  kit::ENDMENUPOPUP();
  f.line(kEndMenu);
  kit::ENDMENU();
}

}  // namespace

Value REYRYO1() {
  Frame f(kCreator);
  f.line(kDefineWindow);
  defineWindow();
  f.line(kRightToLeft);
  layOutRightToLeft();
  for (const ControlSpec& c : occasionControls()) defineControl(f, c);
  defineMenu(f);
  defineControl(f, aboutButton());
  f.line(kEndWindow);
  kit::ENDWINDOW();
  // From here on the line stays: every failure under the message loop is
  // reported with the step "Activate window".
  f.line(kActivate);
  kit::ACTIVATEWINDOW({std::string(kWindowName)}, false);
  return {};
}

}  // namespace app
