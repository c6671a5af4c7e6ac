/*
 * Starts and ends a program's run-time and answers from the installation's values. Start-up looks
 * at the record directories before it takes over state or applies settings. Stop signals set a
 * flag and wake the key wait, and the main flow acts on it later. The configuration area is built
 * through MODDRIVE, so peeked drive letters agree with its answers.
 */
#include "runtime/system.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "base/text.h"
#include "recman/upgrade.h"
#include "runtime/display.h"
#include "runtime/install.h"
#include "runtime/progstart.h"
#include "runtime/settings.h"
#include "runtime/terminal_restore.h"

namespace orv {
namespace {

// The area's layout: a small header, the drive table from kDriveTable on.
constexpr int kAreaSize = 256, kDriveTable = 64, kSegment = 0x4F52;

std::string rootDrive() {
  return install().root.substr(0, 2);
}

std::string configArea() {
  std::string area(kAreaSize, '\0');
  area.replace(0, 6, "ORVCFG");
  int at = kDriveTable;
  for (const std::string& m : install().moduleOrder) {
    // Stops before a pair would cross the end: 192 bytes hold 96 modules. The third module's
    // letters are at 68 and 69; bytes after the last module stay 0.
    if (at + 1 >= kAreaSize) break;
    area[at++] = MODDRIVE(m)[0];
    area[at++] = MODDRIVE(m + "W")[0];
  }
  return area;
}

}  // namespace

namespace {
volatile sig_atomic_t g_stop = 0;
bool g_deferred = false;
void onStop(int) {
  int saved = errno;
  // The flag is set before the wake, so the key read that wakes finds it. errno is kept for the
  // code the signal interrupted.
  g_stop = 1;
  wakeKeyWait();
  errno = saved;
}
}  // namespace

void deferStopSignals() {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = onStop;
  for (int sig : {SIGHUP, SIGTERM, SIGINT}) sigaction(sig, &sa, nullptr);
  g_deferred = true;
}

bool stopRequestsDeferred() {
  return g_deferred;
}

bool stopRequested() {
  return g_stop != 0;
}

void RTINIT() {
  // Record files of the earlier layout are refused, never misread.
  for (const std::string& dir : recordDirectories(install())) {
    if (!holdsOldLayout(dir)) continue;
    std::fprintf(stderr,
                 "%s: record files of an earlier layout; convert the installation first with: "
                 "orvsetup upgrade %s\n",
                 dir.c_str(), install().dir.c_str());
    std::exit(2);
  }
  // Entries applied after a takeover would overwrite settings an earlier program had changed.
  if (!takeOverRuntimeState())
    for (const auto& [index, value] : install().settings) SYSPUT(index, value);
}

void RTDONE() {
  handOverDisplay();
}

void RTOPTION(int) {}

std::string SYSROOT() {
  return install().root;
}

std::string MODDRIVE(std::string_view key) {
  const auto& modules = install().modules;
  std::string k = upper(key);
  if (auto it = modules.find(k); it != modules.end()) return it->second;
  // Reached when the work code has no drive of its own: "GLW" is then looked up as "GL". "LOW"
  // also ends in W but is no work code.
  if (k.size() == 3 && k.back() == 'W' && k != "LOW") return MODDRIVE(k.substr(0, 2));
  return rootDrive();
}

std::string COMPANY() {
  return install().company;
}
std::string STATION() {
  return install().station;
}
std::string WORKDIR() {
  return install().workdir;
}
std::string dictionaryOwner() {
  return install().dictionaryOwner;
}

CfgLocation CFGAREA() {
  return {kDriveTable, kSegment};
}

int cfgPeek(int segment, int offset) {
  if (segment != kSegment || offset < 0 || offset >= kAreaSize) return 0;
  return static_cast<unsigned char>(configArea()[offset]);
}

void REATTACH(int, int) {}

void ABMAC2() {}

}  // namespace orv
