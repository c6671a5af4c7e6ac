// Help services: a help file of numbered topics, the topic of the current screen, and a
// scrolling window over the screen that shows it. The key bound by HELPINIT reaches the help
// from every GETKEY; the registration travels to started programs with the run-time state.
#pragma once
#include <string>
#include <string_view>

#include "runtime/keys.h"

namespace orv {

// A topic of a help file, by its number there ("@topic N"). The numbers of each file are named
// with the programs that show them.
enum class Topic : int {};

// Help on (on != 0) or off, bound to key (chr(0) + chr(59) for F1), read from the DOS path file.
void HELPINIT(int on, const Key& key, std::string_view file);
// The topic shown by the next SHOWHELP.
void HELPCTX(Topic topic);
// Shows the current topic in a window over the screen until Esc; the screen, colours and
// cursor are restored exactly afterwards. A missing file or topic is said in the window.
void SHOWHELP();

// True when key is the help key and help is on (GETKEY then shows the help itself).
bool isHelpKey(const Key& key);

// The registration, as carried across program starts.
struct HelpState {
  bool on = false;
  Key key;
  std::string file;
  Topic topic{};
  bool operator==(const HelpState&) const = default;
};
HelpState& helpState();

}  // namespace orv
