// The modal message window: a framed message in the middle of the screen, closed with Esc,
// with the screen put back exactly as it was.
#pragma once
#include <functional>
#include <string_view>

namespace orv {

// Shows message, whose lines each end with "~" (text after the last "~" is not shown; a line
// too wide for the screen is broken between words), and waits for Esc, beeping on show and after every other key. An empty message does nothing.
void ERRMSG(std::string_view message);

// Ends this program by starting dosName in its place with the state image block (STARTPROG);
// when it cannot be started, says why in the message window and ends the run time. Gives the
// exit status then: 1.
int startNext(std::string_view dosName, std::string_view block, std::string_view kind = {});

// A program that runs without a screen (a tool run from a script) takes the messages itself:
// while a sink is set, ERRMSG hands it each message and waits for no key. An empty function
// puts the message window back.
void setMessageSink(std::function<void(std::string_view message)> sink);

}  // namespace orv
