// The modal message window: a framed message in the middle of the screen, closed with Esc,
// with the screen put back exactly as it was.
#pragma once
#include <functional>
#include <string_view>

namespace orv {

// Shows message, whose lines each end with "~" (text after the last "~" is not shown), and
// waits for Esc, beeping on show and after every other key. An empty message does nothing.
void ERRMSG(std::string_view message);

// A program that runs without a screen (a tool run from a script) takes the messages itself:
// while a sink is set, ERRMSG hands it each message and waits for no key. An empty function
// puts the message window back.
void setMessageSink(std::function<void(std::string_view message)> sink);

}  // namespace orv
