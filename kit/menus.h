// The main menu of the window being defined, built in this order:
// DEFINEMAINMENU, then popups (DEFINEMENUPOPUP ... ENDMENUPOPUP, which may
// nest) holding items, then ENDMENU.
#pragma once

#include <string_view>

#include "kit/callback.h"
#include "kit/control_table.h"

namespace kit {

void DEFINEMAINMENU();
void DEFINEMENUPOPUP(std::string_view caption);
// An item of the innermost open popup (of the bar itself outside any);
// its action runs when it is chosen.
Handle DEFINEMENUITEM(std::string_view caption, Callback action);
void ENDMENUPOPUP();
void ENDMENU();

}  // namespace kit
