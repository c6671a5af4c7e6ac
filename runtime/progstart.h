// Program start: the run-time state (settings table, screen, headless counters, fed keys, help
// registration) and one shared state block travel to the started program in a versioned image
// on an inherited descriptor named by ORV_STATE_FD.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// Ends this program and starts the sibling program for a DOS program name ("VXOVL2.EXE" ->
// vxovl2, "MENU" -> orvmenu, "ARSHELL" -> orvshell, "RPSHOW path" -> rpshow with the path as
// its one argument) with block as its shared state block of the given kind (empty: the kind
// this program asked inheritedBlock for). Returns only when the program cannot be started,
// with the reason; the screen is then as before and the caller reports it.
std::string STARTPROG(std::string_view dosName, std::string_view block, std::string_view kind = {});

// Starts the program for a DOS name and waits until it ends, as one program calls another:
// the run-time state goes to it as with STARTPROG, and what it leaves (settings, screen)
// comes back when it ends. Empty when it ran; else the reason it could not be started.
std::string RUNPROG(std::string_view dosName);
// RUNPROG with args passed to the program after the DOS name's own argument, each as it is.
std::string RUNPROG(std::string_view dosName, const std::vector<std::string>& args);

// True while this program runs for a caller that waits for it to end (RUNPROG): its terminal is
// handed back at its end, not given to the user.
bool hasWaitingCaller();

// The shared state block handed over by the program that started this one, if any. kind names
// the block ("VXEDIT", "MATXFER") and becomes the kind this program hands on; a block of
// another kind, a damaged or a foreign image is refused with a message on standard error and
// treated as none.
std::optional<std::string> inheritedBlock(std::string_view kind);

// Takes over the run-time part of the handed-over image (once; RTINIT calls it). False when
// there was none or it was refused: the program begins afresh.
bool takeOverRuntimeState();

// The image STARTPROG hands over, from this process's state.
std::string stateImage(std::string_view kind, std::string_view block);
// Why an image would be refused when handed over ("checksum mismatch (damaged)"); empty when
// it would be taken.
std::string checkStateImage(std::string_view image);

// The executable name of a DOS program name and its argument ("" when none); empty name when
// the DOS name cannot name a program.
struct ProgramName {
  std::string exe, arg;
};
ProgramName programFor(std::string_view dosName);

}  // namespace orv
