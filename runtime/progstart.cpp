#include "runtime/progstart.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/bytes.h"
#include "base/text.h"
#include "runtime/display.h"
#include "runtime/headless.h"
#include "runtime/help.h"
#include "runtime/keyboard.h"
#include "runtime/progmain.h"
#include "runtime/screen.h"
#include "runtime/settings.h"
#include "runtime/system.h"

namespace orv {
namespace {

constexpr char kMagic[8] = {'O', 'R', 'V', 'S', 'T', 'A', 'T', 'E'};
// decode takes exactly this number, so a change to the layout needs a new one; otherwise two
// programs built apart would misread each other's parts.
constexpr uint16_t kVersion = 1;
constexpr const char* kFdVar = "ORV_STATE_FD";
// Set while this program runs for a caller that waits for it (RUNPROG): at its end the
// run-time state goes back on this descriptor.
constexpr const char* kReturnVar = "ORV_RETURN_FD";
// Shows up in the descriptor's /proc link, which is how readImage tells a state image from some
// other open file.
constexpr const char* kMemfdName = "orvstate";
constexpr size_t kMaxImage = 64u << 20;
// Two bytes a cell, two attributes, four 16-bit positions (8 bytes) and the cursor flag; it must
// equal what encodeScreen puts out.
constexpr size_t kScreenPart = kRows * kCols * 2 + 2 + 8 + 1;

struct Image {
  std::string kind, block;
  SettingsTable settings{};
  ScreenState screen;
  int dumps = 0, beeps = 0;
  std::string fed;
  HelpState help;
};

// Thrown while an image is read or decoded and caught inside this file, so callers outside see a
// message, a reason or an empty result instead.
struct Refused {
  std::string why;
};

uint32_t checksum(std::string_view bytes) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
  return h;
}

// Writes all of bytes to fd; the reason when it cannot.
std::string writeAll(int fd, std::string_view bytes) {
  size_t put = 0;
  while (put < bytes.size()) {
    // write may take just part of the bytes, so the loop goes on from put; a signal before
    // anything was written is no failure.
    ssize_t k = ::write(fd, bytes.data() + put, bytes.size() - put);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return std::strerror(errno);
    put += static_cast<size_t>(k);
  }
  return {};
}

// Lowest byte first: 0x01020304 goes out as 04 03 02 01, the order Reader::u32 puts together
// again.
void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
// A part is its length in four bytes, then its bytes: "AB" becomes 02 00 00 00 41 42. An empty
// part is four zero bytes.
void putPart(std::string& out, std::string_view part) {
  put32(out, static_cast<uint32_t>(part.size()));
  out += part;
}

// Reads the parts of an image front to back; every read is checked against the end.
class Reader {
 public:
  explicit Reader(std::string_view b) : b_(b) {}
  uint32_t u32() {
    need(4);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v |= static_cast<uint32_t>(static_cast<unsigned char>(b_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return v;
  }
  // The result is a view into the image's own bytes, so these must outlive it; decode copies what
  // it keeps.
  std::string_view part() {
    uint32_t n = u32();
    need(n);
    std::string_view p = b_.substr(pos_, n);
    pos_ += n;
    return p;
  }
  bool atEnd() const { return pos_ == b_.size(); }

 private:
  // pos_ never passes the end, so the subtraction cannot wrap, while pos_ + n might. In 10 bytes
  // at position 4, a length of 7 is refused because just 6 are left.
  void need(size_t n) const {
    if (b_.size() - pos_ < n) throw Refused{"truncated"};
  }
  std::string_view b_;
  size_t pos_ = 0;
};

std::string encodeScreen(const ScreenState& s) {
  std::string out;
  for (const Cell& c : s.cells) {
    out += static_cast<char>(c.ch);
    out += static_cast<char>(c.attr);
  }
  out += static_cast<char>(s.attr);
  out += static_cast<char>(s.savedAttr);
  for (int v : {s.outRow, s.outCol, s.curRow, s.curCol}) out += mki(v);
  out += static_cast<char>(s.cursorOn ? 1 : 0);
  return out;
}

// The one size check at the top covers the fixed offsets below; the last of them, at + 10, is the
// final byte of the part.
ScreenState decodeScreen(std::string_view p) {
  if (p.size() != kScreenPart) throw Refused{"screen part has the wrong size"};
  ScreenState s;
  for (int i = 0; i < kRows * kCols; ++i)
    s.cells[i] =
        Cell{static_cast<unsigned char>(p[2 * i]), static_cast<unsigned char>(p[2 * i + 1])};
  size_t at = kRows * kCols * 2;
  s.attr = static_cast<unsigned char>(p[at]);
  s.savedAttr = static_cast<unsigned char>(p[at + 1]);
  s.outRow = getI16(p, at + 2);
  s.outCol = getI16(p, at + 4);
  s.curRow = getI16(p, at + 6);
  s.curCol = getI16(p, at + 8);
  s.cursorOn = p[at + 10] != 0;
  return s;
}

Image decode(std::string_view bytes) {
  if (bytes.size() < sizeof kMagic + 2 + 4 ||
      bytes.substr(0, sizeof kMagic) != std::string_view(kMagic, sizeof kMagic))
    throw Refused{"not a state image"};
  std::string_view body = bytes.substr(0, bytes.size() - 4);
  Reader tail(bytes.substr(bytes.size() - 4));
  uint16_t version = static_cast<uint16_t>(getI16(bytes, sizeof kMagic));
  if (version != kVersion)
    throw Refused{"image version " + std::to_string(version) + " is not supported"};
  if (tail.u32() != checksum(body)) throw Refused{"checksum mismatch (damaged)"};

  Reader r(body.substr(sizeof kMagic + 2));
  Image im;
  im.kind = r.part();
  im.block = r.part();
  std::string_view st = r.part();
  if (st.size() != sizeof(int16_t) * kSettings) throw Refused{"settings part has the wrong size"};
  for (int i = 0; i < kSettings; ++i) im.settings[i] = getI16(st, 2 * i);
  im.screen = decodeScreen(r.part());
  std::string_view counters = r.part();
  if (counters.size() != 8) throw Refused{"counters part has the wrong size"};
  im.dumps = getI32(counters, 0);
  im.beeps = getI32(counters, 4);
  im.fed = r.part();
  Reader help(r.part());
  std::string_view flags = help.part();
  if (flags.size() != 3) throw Refused{"help part has the wrong size"};
  im.help.on = flags[0] != 0;
  im.help.topic = Topic{getI16(flags, 1)};
  im.help.key = Key(std::string(help.part()));
  im.help.file = help.part();
  if (!help.atEnd() || !r.atEnd()) throw Refused{"unexpected data at the end"};
  return im;
}

// The image handed to this process: read once, on first need.
struct Inherited {
  bool read = false;
  std::optional<Image> image;
  // Keeps a second takeover from overwriting settings and screen that the program has changed
  // since the first.
  bool runtimeTaken = false;
};
Inherited g_in;
std::string g_kind;  // the kind of block this program hands on

// Whether fd is a state descriptor a program of ours made (not a file, a socket or a
// database that happens to be open under that number).
bool stateDescriptor(int fd) {
  char link[64] = {};
  std::string proc = "/proc/self/fd/" + std::to_string(fd);
  ssize_t n = ::readlink(proc.c_str(), link, sizeof link - 1);
  std::string expect = std::string("/memfd:") + kMemfdName;
  return n > 0 && std::string_view(link, static_cast<size_t>(n)).substr(0, expect.size()) == expect;
}

std::string readImage(int fd) {
  if (!stateDescriptor(fd))
    throw Refused{"descriptor " + std::to_string(fd) + " does not hold a state image"};
  struct stat sb {};
  if (::fstat(fd, &sb) != 0 || sb.st_size < 0 || static_cast<size_t>(sb.st_size) > kMaxImage)
    throw Refused{"state image unreadable or too large"};
  std::string bytes(static_cast<size_t>(sb.st_size), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    ssize_t k = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) throw Refused{"state image unreadable"};
    got += static_cast<size_t>(k);
  }
  return bytes;
}

void refuse(const std::string& why) {
  complain("handed-over state refused: " + why + "; starting afresh");
}

void writeReturnImage();

// The descriptor the waiting caller reads this program's state back from, checked once: a
// number that names anything but a state descriptor is refused and forgotten, so that nothing
// is ever written over a file this program has open. -1 when there is none.
int returnFd() {
  static const int fd = [] {
    const char* env = std::getenv(kReturnVar);
    if (!env) return -1;
    std::string text = env;
    char* end = nullptr;
    long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || n < 3 || n > 1 << 20 || !stateDescriptor(int(n))) {
      complain("return descriptor refused: " + std::string(kReturnVar) + "=" + text +
               " names no state descriptor; nothing is handed back");
      ::unsetenv(kReturnVar);  // nor by a program this one starts in its place
      return -1;
    }
    return int(n);
  }();
  return fd;
}

Inherited& inherited() {
  if (g_in.read) return g_in;
  g_in.read = true;
  // Registered here, at run time, so that it runs before the run-time's own objects go.
  if (returnFd() >= 0) std::atexit(writeReturnImage);
  const char* env = std::getenv(kFdVar);
  if (!env) return g_in;
  std::string text = env;
  ::unsetenv(kFdVar);  // not for the programs this one starts
  char* end = nullptr;
  long fd = std::strtol(text.c_str(), &end, 10);
  // 0-2 are never an image: standard input carries the key script.
  if (text.empty() || *end != '\0' || fd < 3 || fd > 1 << 20) {
    refuse(std::string(kFdVar) + "=" + text + " names no state image");
    return g_in;
  }
  try {
    std::string bytes = readImage(static_cast<int>(fd));
    ::close(static_cast<int>(fd));
    g_in.image = decode(bytes);
  } catch (const Refused& r) {
    refuse(r.why);
  }
  return g_in;
}

std::string exeDir() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
}

}  // namespace

std::string stateImage(std::string_view kind, std::string_view block) {
  std::string out(kMagic, sizeof kMagic);
  out += mki(kVersion);
  putPart(out, kind);
  putPart(out, block);
  std::string st;
  for (int16_t v : settings()) st += mki(v);
  putPart(out, st);
  putPart(out, encodeScreen(screen()));
  std::string counters(8, '\0');
  if (HeadlessDisplay* h = headless()) {
    putI32(counters, 0, h->dumps());
    putI32(counters, 4, h->beeps());
  }
  putPart(out, counters);
  putPart(out, fedKeys());
  const HelpState& hs = helpState();
  std::string help, flags(1, hs.on ? 1 : 0);
  flags += mki(static_cast<int>(hs.topic));
  putPart(help, flags);
  putPart(help, hs.key.bytes());
  putPart(help, hs.file);
  putPart(out, help);
  put32(out, checksum(out));
  return out;
}

// Runs the very decode that a started program runs and drops the result, so the two cannot
// disagree.
std::string checkStateImage(std::string_view image) {
  try {
    decode(image);
  } catch (const Refused& r) {
    return r.why;
  }
  return "";
}

// The state is replaced as a whole, after decode has accepted the full image. With ORV_TERM set to
// "headless" and no such display yet, display() is called before the counters are set, so that
// there can be one to receive them.
bool takeOverRuntimeState() {
  Inherited& in = inherited();
  if (!in.image) return false;
  if (in.runtimeTaken) return true;
  in.runtimeTaken = true;
  const Image& im = *in.image;
  settings() = im.settings;
  screen() = im.screen;
  helpState() = im.help;
  PUTKEYS(im.fed, static_cast<int>(im.fed.size()));
  const char* term = std::getenv("ORV_TERM");
  if (!headless() && term && std::string_view(term) == "headless") display();
  if (HeadlessDisplay* h = headless()) h->setCounters(im.dumps, im.beeps);
  return true;
}

// The kind is noted even when nothing was handed over, since a later STARTPROG without a kind uses
// it. The run-time state is taken before the kinds are compared, so a block of the wrong kind
// costs the block alone.
std::optional<std::string> inheritedBlock(std::string_view kind) {
  g_kind = kind;
  takeOverRuntimeState();
  const Inherited& in = inherited();
  if (!in.image || in.image->block.empty()) return std::nullopt;
  if (in.image->kind != kind) {
    refuse("the block handed over is of kind \"" + in.image->kind + "\", not \"" +
           std::string(kind) + "\"");
    return std::nullopt;
  }
  return in.image->block;
}

// Example: "C:\ORVANE\MENU.EXE  a b " splits at the first blank into the name and "a b"; the
// directory and ".exe" go, and "menu" becomes "orvmenu".
ProgramName programFor(std::string_view dosName) {
  std::string_view s = dosName;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  ProgramName p;
  // The argument is split off before the directory is cut, because it may hold slashes or colons
  // of its own.
  size_t blank = s.find(' ');
  if (blank != std::string_view::npos) {
    std::string_view arg = s.substr(blank + 1);
    while (!arg.empty() && arg.front() == ' ') arg.remove_prefix(1);
    while (!arg.empty() && (arg.back() == ' ' || arg.back() == '\0')) arg.remove_suffix(1);
    p.arg = arg;
    s = s.substr(0, blank);
  }
  // The name without the directory it was given in ("C:\ORVANE\MENU").
  if (size_t cut = s.find_last_of("\\:/"); cut != std::string_view::npos) s.remove_prefix(cut + 1);
  std::string name = lower(s);
  if (name.size() > 4 && name.ends_with(".exe")) name.resize(name.size() - 4);
  if (name.empty()) return {};
  // The name is joined to a directory later; a dot or any other sign left in it gives an empty
  // name, so the result stays a plain file name.
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return {};
  if (name == "menu")
    name = "orvmenu";
  else if (name.size() == 7 && name.ends_with("shell"))
    name = "orvshell";  // module code + SHELL
  p.exe = name;
  return p;
}

namespace {

// A program ready to start: its executable, its arguments and the image on a descriptor.
struct Launch {
  std::string path;
  ProgramName prog;
  std::vector<std::string> args;  // after the DOS name's own argument
  // Open and owned by whoever called prepare as long as error is empty; -1 otherwise.
  int fd = -1;
  std::string error;
};

Launch prepare(std::string_view dosName, std::string_view block, std::string_view kind) {
  Launch l;
  l.prog = programFor(dosName);
  if (l.prog.exe.empty()) {
    l.error = "Cannot start \"" + std::string(dosName) + "\": not a program name";
    return l;
  }
  l.path = exeDir() + "/" + l.prog.exe;
  // Asked ahead of the exec so that a missing program is reported before the display is given up.
  if (::access(l.path.c_str(), X_OK) != 0) {
    l.error = "Cannot start " + std::string(dosName) + ": " + l.path + ": " + std::strerror(errno);
    return l;
  }
  l.fd = ::memfd_create(kMemfdName, 0);  // no close-on-exec: the started program reads it
  std::string why = l.fd < 0 ? std::strerror(errno) : writeAll(l.fd, stateImage(kind, block));
  if (!why.empty()) {
    if (l.fd >= 0) ::close(l.fd);
    l.fd = -1;
    l.error = "Cannot start " + std::string(dosName) + ": " + why;
  }
  return l;
}

[[noreturn]] void execLaunch(Launch& l, bool inChild) {
  ::setenv(kFdVar, std::to_string(l.fd).c_str(), 1);
  std::fflush(nullptr);
  std::vector<char*> argv{l.prog.exe.data()};
  if (!l.prog.arg.empty()) argv.push_back(l.prog.arg.data());
  for (std::string& a : l.args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(l.path.c_str(), argv.data());
  if (inChild) ::_exit(127);
  throw errno;
}

void writeReturnImage() {
  int fd = returnFd();
  if (fd < 0) return;
  std::string image = stateImage({}, {});
  if (::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0) writeAll(fd, image);
}

}  // namespace

std::string STARTPROG(std::string_view dosName, std::string_view block, std::string_view kind) {
  // The image is made before RTDONE, so it holds the state as it stood while the program ran.
  Launch l = prepare(dosName, block, kind.empty() ? g_kind : kind);
  if (!l.error.empty()) return l.error;
  RTDONE();
  int err = 0;
  try {
    execLaunch(l, false);
  } catch (int e) {
    err = e;
  }
  ::unsetenv(kFdVar);
  ::close(l.fd);
  if (!headless()) setDisplay(nullptr);  // the terminal comes back on the next key read
  return "Cannot start " + std::string(dosName) + ": " + l.path + ": " + std::strerror(err);
}

bool hasWaitingCaller() {
  return returnFd() >= 0;
}

std::string RUNPROG(std::string_view dosName) {
  return RUNPROG(dosName, {});
}

std::string RUNPROG(std::string_view dosName, const std::vector<std::string>& args) {
  Launch l = prepare(dosName, {}, {});
  if (!l.error.empty()) return l.error;
  l.args = args;
  int ret = ::memfd_create(kMemfdName, 0);
  if (ret < 0) {
    ::close(l.fd);
    return "Cannot start " + std::string(dosName) + ": " + std::strerror(errno);
  }
  RTDONE();
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv(kReturnVar, std::to_string(ret).c_str(), 1);
    execLaunch(l, true);
  }
  int err = errno;
  ::close(l.fd);
  int status = 0;
  while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  std::string why;
  if (pid < 0) {
    why = "Cannot start " + std::string(dosName) + ": " + std::strerror(err);
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    why = "Cannot start " + std::string(dosName) + ": " + l.path;
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == 3 && headless()) {
    // The key script ran out inside the called program, which made the last dump.
    shutdownDisplay();
    std::_Exit(3);
  }
  try {
    std::string back = readImage(ret);
    if (!back.empty()) {
      Image im = decode(back);
      settings() = im.settings;
      screen() = im.screen;
      if (HeadlessDisplay* h = headless()) h->setCounters(im.dumps, im.beeps);
    }
  } catch (const Refused&) {
    // Ended without handing anything back (a crash): this program's own state stands.
  }
  ::close(ret);
  if (!headless()) setDisplay(nullptr);  // taken over again on the next key read
  return why;
}

}  // namespace orv
