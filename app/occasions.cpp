#include "app/occasions.h"

#include "app/calldll.h"
#include "app/window.h"
#include "kit/kit.h"
#include "platform/cp1256.h"
#include "platform/frames.h"

namespace app {

namespace {

using platform::operator""_cp1256;
using platform::Frame;
using platform::Value;

// The text of ORVEL2 begins with a blank and that of ORVEL4 ends with one.
constexpr Occasion kOccasions[kOccasionCount] = {
    {"ORVEL1", "lbl1", "قراءة آية الكرسي"_cp1256},
    {"ORVEL2", "lbl2", " يذكر الله ثم يتوضأ ثم يصلي"_cp1256},
    {"ORVEL3", "lbl3", "غفرانك"_cp1256},
    {"ORVEL4", "lbl4", "لاإله إلا الله "_cp1256},
    {"ORVEL5", "lbl5", "بسم الله"_cp1256},
    {"ORVEL6", "lbl6", "سبحان الله"_cp1256},
    {"ORVEL7", "lbl7", "بسم الله اللهم إني اعوذ بك من الخبث والخبائث"_cp1256},
    {"ORVEL8", "lbl8", "حسبنا الله ونعم الوكيل"_cp1256},
};

}  // namespace

std::span<const Occasion> occasions() { return kOccasions; }

Value A() {
  Frame f("A");
  // Flags 0: synchronous, so the message loop starts once it has played.
  callDll("sndPlaySoundA", "WINMM.DLL", "Besm.wav", 0);
  return {};
}

Value detail::occasion(size_t n) {
  const Occasion& o = kOccasions[n - 1];
  Frame f(o.procedure);
  kit::SETPROPERTY(kWindowName, o.label, "Value", Value(o.text));
  return {};
}

Value EXIT() {
  Frame f("EXIT");
  kit::DOMETHOD(kWindowName, "Release");
  return {};
}

Value MYWIN() {
  Frame f("MYWIN");
  kit::MSGSTOP("برمجة وتصميم : ORVEL"_cp1256, "حول المبرمج"_cp1256);
  return {};
}

}  // namespace app
