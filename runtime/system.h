// System services: program start and end, the installation values, the configuration area
// that the posting program reads its module drive table from, and slots left open.
#pragma once
#include <string>
#include <string_view>

namespace orv {

// First call of a program: reads the installation (ending the program on error, before the
// terminal is taken) and takes over the run-time state handed over by the program that started
// this one; on a first start the installation's settings entries are applied instead.
void RTINIT();
// Hangup, SIGTERM and SIGINT no longer end the program at once: stopRequested() becomes true
// and the program ends at its next safe point (the terminal is still restored at exit).
void deferStopSignals();
bool stopRequestsDeferred();
bool stopRequested();
// Last call before another program is started: gives the terminal back.
void RTDONE();
// Start-up option of the editor; no effect.
void RTOPTION(int flag);

std::string SYSROOT();  // product root, "C:\ORVANE"
// Drive "X:" of a module code, code + "W" (work files) or "LOW" (dictionary); the root's
// drive for a code that is not configured (a work code: its module's drive).
std::string MODDRIVE(std::string_view key);
std::string COMPANY();  // company data directory name
std::string STATION();  // station directory name below the root
std::string WORKDIR();  // work directory name
// Owner name of the dictionary files.
std::string dictionaryOwner();

// Where the configuration area's module drive table lies: two bytes per module of the
// installation's module order (data drive letter, work drive letter).
struct CfgLocation {
  int offset;   // of the drive table in the area
  int segment;  // names the area for cfgPeek
};
CfgLocation CFGAREA();
// The byte at offset in the area named by segment; 0 outside the area or for another segment.
int cfgPeek(int segment, int offset);

// Re-attaches a slot left open with a fielded buffer. Files do not stay open across a program
// start here and records are plain strings in the block: the started program reopens its slots
// by the names in its block, so there is nothing to attach.
void REATTACH(int slot, int mode);

// Called by ABMAC before each wait for a key; no effect.
void ABMAC2();

}  // namespace orv
