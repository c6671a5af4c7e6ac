// Where the proof list goes from the command line: a text file, a printer of "UTPRNTR", or the
// screen through the report viewer.
#pragma once
#include <string>

namespace orv {

// Writes the proof list of the installation loaded to the host file path. Returns the number
// of transactions failing a check; throws RecError when the files or the output fail.
int proofToText(const std::string& path);
// To the device of the printer with that id in "UTPRNTR"; throws RecError naming the printer.
int proofToPrinter(int id);
// To the screen file of the work directory, then the report viewer on it.
int proofToScreen();
// The recap's output selection on the screen (printer, screen, disk file), then the list
// there; a failure is said in a message window. Returns the exit status.
int proofSelected();

}  // namespace orv
