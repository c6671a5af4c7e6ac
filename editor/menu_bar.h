// The pull-down menu bar on screen line 1: four menus opened with Alt and the first letter of
// their title; a chosen item gives its function code to the canvas edit loop.
#pragma once
#include <string>
#include <string_view>

#include "runtime/keys.h"

namespace orv {

// Builds the menu table; on every start of the editor.
void MENUINIT();
// Line 1 in the menu scheme: the bar text, and right text ending in column 78.
void MENUBAR(std::string_view right);
// The function code chosen through the menus that key opens, in colour scheme scheme; 0 when
// key opens no menu or the user left them with Esc. The screen is restored either way.
int MENUKEY(const Key& key, int scheme);
// The text of the item with a function code, without a trailing " ..."; "" when none has it.
std::string MENUITEM(int code);

}  // namespace orv
