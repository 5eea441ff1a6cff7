// Finding, activating and releasing windows, the ex-style as the USER32
// stand-in reaches it, and the message loop.
#include <dlfcn.h>

#include <QApplication>
#include <cstdio>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "kit/kit_fixture.h"

using namespace kit;
using testing_support::KitTest;

TEST_F(KitTest, FormHandleIgnoresLetterCase) {
  Handle h = defineWindow("_Case");
  ENDWINDOW();
  std::string name = windowName("_Case");
  EXPECT_EQ(GETFORMHANDLE(name), h);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(GETFORMHANDLE(name), h);
  EXPECT_EQ(GETFORMHANDLE(windowName("_Cas")), 0);
}

TEST_F(KitTest, ExStyleThroughTheExportedFunctions) {
  using Get = int32_t (*)(int32_t, int32_t);
  using Set = int32_t (*)(int32_t, int32_t, int32_t);
  auto get = reinterpret_cast<Get>(dlsym(RTLD_DEFAULT, "qx_kit_get_window_long"));
  auto set = reinterpret_cast<Set>(dlsym(RTLD_DEFAULT, "qx_kit_set_window_long"));
  ASSERT_NE(get, nullptr);
  ASSERT_NE(set, nullptr);

  Handle h = defineWindow();
  ENDWINDOW();
  EXPECT_EQ(get(h, kGwlExStyle), 0);
  EXPECT_EQ(set(h, kGwlExStyle, kWsExLayoutRtl | kWsExNoInheritLayout), 0);
  EXPECT_EQ(get(h, kGwlExStyle), 0x500000);
  EXPECT_EQ(set(h, kGwlExStyle, kWsExLayoutRtl), 0x500000);
  EXPECT_TRUE(windowOf(h)->rightToLeft());

  Handle unknown = h + 1000;
  EXPECT_EQ(get(h, -16), 0);
  EXPECT_EQ(set(h, -16, 5), 0);
  EXPECT_EQ(get(unknown, kGwlExStyle), 0);
  EXPECT_EQ(set(unknown, kGwlExStyle, 1), 0);
  EXPECT_EQ(get(h, kGwlExStyle), kWsExLayoutRtl);
}

TEST_F(KitTest, ReleasingAnotherWindowLeavesTheProgramRunning) {
  Handle h = defineWindow();
  ENDWINDOW();
  ACTIVATEWINDOW({windowName()}, true);
  EXPECT_EQ(DOMETHOD(windowName(), "Release"), platform::Value());
  EXPECT_EQ(GETFORMHANDLE(windowName()), 0);
  EXPECT_EQ(widget(h), nullptr);
  PROCESSMESSAGES();
}

// The init callback runs right before the loop: what its timers do happens
// inside the loop.
TEST_F(KitTest, MessageLoopRunsUntilAQuitMessage) {
  QPushButton* b = nullptr;
  defineWindow("", 0, Callback("T", [&b] {
                 QTimer::singleShot(0, b, [b] { QTest::mouseClick(b, Qt::LeftButton); });
                 QTimer::singleShot(10, [] { QCoreApplication::quit(); });
               }));
  b = qobject_cast<QPushButton*>(widget(DEFINEOWNERBUTTON({.name = "b", .place = {0, 0, 50, 20}})));
  ENDWINDOW();
  bool clicked = false;
  QObject::connect(b, &QPushButton::clicked, [&clicked] { clicked = true; });
  ACTIVATEWINDOW({windowName()}, false);
  EXPECT_TRUE(clicked);
}

TEST_F(KitTest, StopInACallbackLeavesTheMessageLoop) {
  QPushButton* b = nullptr;
  defineWindow("", 0, Callback("T", [&b] { QTimer::singleShot(0, b, [b] { QTest::mouseClick(b, Qt::LeftButton); }); }));
  b = qobject_cast<QPushButton*>(widget(DEFINEOWNERBUTTON(
      {.name = "b", .place = {0, 0, 50, 20}, .action = Callback("T", [] { throw platform::ProgramStop{}; })})));
  ENDWINDOW();
  EXPECT_THROW(ACTIVATEWINDOW({windowName()}, false), platform::ProgramStop);
  // The loops are usable again afterwards.
  bool ran = false;
  QTimer::singleShot(0, [&ran] { ran = true; });
  PROCESSMESSAGES();
  EXPECT_TRUE(ran);
}

// Releasing the main window, its close box and Alt+F4 end the process at
// once with exit code 0, output flushed, after the program's release hook.
class MainWindowEnd : public KitTest {
 protected:
  QWidget* mainWindow() {
    setReleaseHook([] { std::fputs("release hook ran\n", stderr); });
    Handle h = defineWindow("", 0, {}, true);
    ENDWINDOW();
    ACTIVATEWINDOW({windowName()}, true);
    return widget(h);
  }
};

TEST_F(MainWindowEnd, Release) {
  EXPECT_EXIT(
      {
        mainWindow();
        DOMETHOD(windowName(), "Release");
        std::abort();
      },
      testing::ExitedWithCode(0), "release hook ran");
}

TEST_F(MainWindowEnd, CloseBox) {
  EXPECT_EXIT(
      {
        mainWindow()->close();
        std::abort();
      },
      testing::ExitedWithCode(0), "release hook ran");
}

TEST_F(MainWindowEnd, AltF4) {
  EXPECT_EXIT(
      {
        QTest::keyClick(mainWindow(), Qt::Key_F4, Qt::AltModifier);
        std::abort();
      },
      testing::ExitedWithCode(0), "release hook ran");
}
