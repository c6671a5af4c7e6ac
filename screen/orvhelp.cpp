#include "screen/orvhelp.h"

#include "runtime/help.h"

namespace orv {

void HELP(int topic) {
  HELPCTX(topic);
  SHOWHELP();
}

HelpTopic::HelpTopic(int topic) : previous_(helpState().topic) {
  HELPCTX(topic);
}
// Nested scopes end in reverse order, so each restores its outer topic.
HelpTopic::~HelpTopic() {
  HELPCTX(previous_);
}

}  // namespace orv
