// The pull-down menu bar on screen line 1: four menus opened with Alt and the first letter of
// their title; a chosen item gives its function code to the canvas edit loop.
#pragma once
#include <string>
#include <string_view>

#include "editor-shared/function_codes.h"
#include "runtime/keys.h"

namespace orv {

// Builds the menu table; on every start of the editor.
void MENUINIT();
// Line 1 in the menu scheme: the bar text, and right text ending in column 78.
void MENUBAR(std::string_view right);
// The code of the item chosen through the menus that key opens, in colour scheme scheme; None
// when key opens no menu or the user left them with Esc. The screen is restored either way.
MenuCode MENUKEY(const Key& key, int scheme);
// The text of the item with a code, without a trailing " ..."; "" when none has it.
std::string MENUITEM(MenuCode code);

}  // namespace orv
