/*
 * Switches the current help topic, for good in HELP and until destruction in HelpTopic.
 */
#include "screen/topic_help.h"

#include "runtime/help.h"
#include "runtime/keys.h"
#include "runtime/system.h"

namespace orv {

void HELP(Topic topic) {
  HELPCTX(topic);
  SHOWHELP();
}

void registerProgramHelp() {
  HELPINIT(1, xkey(scan::F1), SYSROOT() + "\\HELP\\ORVHELP");
}

// The old topic is saved before HELPCTX replaces it.
HelpTopic::HelpTopic(Topic topic) : previous_(helpState().topic) {
  HELPCTX(topic);
}
HelpTopic::~HelpTopic() {
  HELPCTX(previous_);
}

}  // namespace orv
