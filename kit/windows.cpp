/*
 * Runs the life of windows: definition, activation, release and the end of the program.
 * DEFINEWINDOW enters a window in the control table and puts its handle on a stack, whose top
 * receives controls and menus until ENDWINDOW. ACTIVATEWINDOW shows each window, waits for it to
 * be painted, runs its initialisation and at the end, unless told not to wait, enters the message
 * loop. releaseWindow deletes an ordinary window later but ends the whole program for a main one.
 */
#include "kit/windows.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <vector>

#include "kit/application.h"
#include "kit/state.h"
#include "kit/window_widget.h"
#include "platform/text.h"

namespace kit {

namespace {

std::vector<Handle>& definitions() {
  static std::vector<Handle> open;
  return open;
}

Handle& lastActivated() {
  // A handle and not a pointer, so that a released window resolves to nullptr.
  static Handle h = 0;
  return h;
}

ReleaseHook& releaseHook() {
  static ReleaseHook hook = nullptr;
  return hook;
}

// A window that no window manager shows, or that never paints, must not
// hang activation.
constexpr std::chrono::milliseconds kShowTimeout{5000};

bool onScreen(const WindowWidget& w) { return w.windowHandle() && w.windowHandle()->isExposed() && w.painted(); }

// User input waits meanwhile: on Windows the initialisation callback runs
// before the message loop takes any, and it runs after this.
void waitUntilPainted(const WindowWidget& w) {
  if (onScreen(w)) return;
  QEventLoop loop;
  QTimer poll;
  QTimer::singleShot(kShowTimeout, &loop, [&loop] { loop.exit(); });
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (onScreen(w)) loop.exit();
  });
  poll.start(5);
  runLoop([&loop] { loop.exec(QEventLoop::ExcludeUserInputEvents); }, [&loop] { loop.exit(); });
}

// The entries of the window and of everything it holds are released.
void forget(Handle window) {
  for (Entry& e : controlTable()) {
    // Hot keys keep their object, since unregisterHotKey passes over entries without one and
    // endProgram gets to it only after this.
    if (e.window == window && e.type != "HOTKEY") e.object = nullptr;
  }
}

[[noreturn]] void endProgram() {
  for (Entry& e : controlTable()) {
    if (WindowWidget* w = windowOf(e.handle)) {
      w->hide();
      forget(e.handle);
    }
  }
  releaseSystemResources();
  if (releaseHook()) releaseHook()();
  endProcess();
}

}  // namespace

WindowWidget* windowOf(Handle h) {
  Entry* e = entryOf(h);
  // WindowWidget has no Q_OBJECT, so telling it from other widgets takes a dynamic_cast.
  return e && e->type == "WINDOW" ? dynamic_cast<WindowWidget*>(e->object.data()) : nullptr;
}

WindowWidget* definingWindow() {
  WindowWidget* w = definitions().empty() ? nullptr : windowOf(definitions().back());
  if (!w) fatal("No window is being defined");
  return w;
}

WindowWidget* activeWindow() {
  if (auto* w = dynamic_cast<WindowWidget*>(QApplication::activeWindow())) return w;
  WindowWidget* last = windowOf(lastActivated());
  return last && last->isVisible() ? last : nullptr;
}

Handle DEFINEWINDOW(const WindowDef& def) {
  application();
  if (findWindow(def.name)) {
    fatal("Window already defined: " + def.name);
    return 0;
  }
  // The widget needs its handle at construction, so the entry comes first and takes its window and
  // object afterwards.
  Entry& e = addEntry("WINDOW", def.name, 0, nullptr);
  e.window = e.handle;
  e.object = new WindowWidget(e.handle, def);
  definitions().push_back(e.handle);
  return e.handle;
}

void ENDWINDOW() {
  if (definitions().empty()) {
    fatal("No window is being defined");
    return;
  }
  definitions().pop_back();
}

Handle GETFORMHANDLE(std::string_view name) {
  Entry* e = findWindow(name);
  return e ? e->handle : 0;
}

void ACTIVATEWINDOW(const std::vector<std::string>& names, bool noWait) {
  for (const std::string& name : names) {
    WindowWidget* w = windowOf(GETFORMHANDLE(name));
    if (!w) {
      fatal("Window not defined: " + name);
      continue;
    }
    w->show();
    w->raise();
    w->activateWindow();
    // Set before the initialisation runs, so that a message box from there finds an owner even if
    // Qt names no active window.
    lastActivated() = w->handle();
    waitUntilPainted(*w);
    w->onInit()();
  }
  if (!noWait) runMessageLoop();
}

platform::Value DOMETHOD(std::string_view window, std::string_view method) {
  Handle h = GETFORMHANDLE(window);
  if (!h) {
    fatal("Window not defined: " + std::string(window));
  } else if (platform::textMatch(method, "RELEASE", platform::Trimmed | platform::Upper)) {
    releaseWindow(h);
  } else {
    fatal("Method not supported: " + std::string(method));
  }
  return {};
}

void setReleaseHook(ReleaseHook hook) { releaseHook() = hook; }

void releaseWindow(Handle window) {
  WindowWidget* w = windowOf(window);
  if (!w) return;
  if (w->isMain()) endProgram();
  // Forgotten first, so that the name is free at once and a second release finds no window and
  // returns. Deletion waits for the event loop, as the call may come from the window's own button
  // or its closeEvent.
  forget(window);
  w->hide();
  w->deleteLater();
}

}  // namespace kit

int32_t qx_kit_get_window_long(int32_t hwnd, int32_t index) {
  kit::WindowWidget* w = kit::windowOf(hwnd);
  // 0 also stands for an unknown window or another index, so it does not prove that the ex-style
  // is 0.
  return w && index == kit::kGwlExStyle ? w->exStyle() : 0;
}

int32_t qx_kit_set_window_long(int32_t hwnd, int32_t index, int32_t value) {
  kit::WindowWidget* w = kit::windowOf(hwnd);
  if (!w || index != kit::kGwlExStyle) return 0;
  int32_t previous = w->exStyle();
  w->setExStyle(value);
  return previous;
}
