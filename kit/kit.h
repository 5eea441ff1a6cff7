// The window kit, on Qt 6 Widgets: everything a window procedure uses.
#pragma once

#include "kit/application.h"
#include "kit/callback.h"
#include "kit/control_table.h"
#include "kit/controls.h"
#include "kit/display.h"
#include "kit/fonts.h"
#include "kit/hotkeys.h"
#include "kit/menus.h"
#include "kit/message_box.h"
#include "kit/state.h"
#include "kit/windows.h"
