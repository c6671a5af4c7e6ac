/*
 * Builds the block a posting run starts from, out of the installation's [posting] table, built-in
 * defaults and the system's own paths. Options read through text(), letter() and number() are
 * checked on the way, and the first wrong one leaves by wrong() as an InstallError, so no partly
 * filled block is returned. optionErrorText() turns that error into window text. The order inside
 * postBlockFromInstall() matters: the directories and the module list have to be in the block
 * before the slots' paths are worked out from it.
 */
#include "postdata/postinst.h"

#include <sstream>

#include "base/cp437.h"
#include "recman/btcodes.h"
#include "runtime/install.h"
#include "runtime/installtable.h"
#include "runtime/system.h"

namespace orv {
namespace {

// Texts for the error display where the installation gives none.
constexpr std::pair<Status, const char*> kStatusTexts[] = {
    {Status::InvalidOperation, "INVALID OPERATION"},
    {Status::IoError, "I/O ERROR"},
    {Status::NotOpen, "FILE NOT OPEN"},
    {Status::KeyNotFound, "KEY VALUE NOT FOUND"},
    {Status::DuplicateKey, "DUPLICATE KEY VALUE"},
    {Status::InvalidKeyNumber, "INVALID KEY NUMBER"},
    {Status::InvalidPositioning, "INVALID POSITIONING"},
    {Status::EndOfFile, "END OF FILE"},
    {Status::FileNotFound, "FILE NOT FOUND"},
    {Status::BufferTooShort, "DATA BUFFER TOO SHORT"},
    {Status::TransactionActive, "TRANSACTION IS ACTIVE"},
    {Status::OwnerWrong, "ACCESS TO FILE DENIED"},
    {Status::Conflict, "CONFLICT"},
    {Status::RecordLocked, "RECORD IN USE"},
    {Status::FileLocked, "FILE IN USE"},
    {Status::ServerGone, "SERVER ERROR"}};

// A wrong option stops the posting before it starts, naming the option, its value and what
// it may be.
[[noreturn]] void wrong(std::string_view key, const toml::node& v, std::string_view allowed) {
  // The value is streamed from whichever type the node holds, so the message can show a value of
  // the wrong type as well as one out of range.
  std::ostringstream value;
  v.visit([&](const auto& n) { value << n; });
  throw InstallError{install().path + ": [posting] " + std::string(key) + " = " + value.str() +
                     ": must be " + std::string(allowed)};
}

// An absent option and an empty one both come back as "", so callers cannot tell them apart. The
// text is converted to code page 437 for the block.
std::string text(const toml::table& t, std::string_view key) {
  const toml::node* n = t.get(key);
  if (!n) return "";
  if (!n->is_string()) wrong(key, *n, "a string");
  return cp437(n->as_string()->get());
}

// A text that is one of the letters given; absent: "".
std::string letter(const toml::table& t, std::string_view key, std::string_view letters,
                   std::string_view allowed) {
  const toml::node* n = t.get(key);
  if (!n) return "";
  // A value that is not a string becomes "" here and then fails the length test below, so one
  // check refuses wrong types, longer texts and unlisted letters. Lower case is refused as well.
  std::string v = n->is_string() ? n->as_string()->get() : "";
  if (v.size() != 1 || letters.find(v[0]) == std::string_view::npos) wrong(key, *n, allowed);
  return v;
}

int64_t number(const toml::table& t, std::string_view key, int64_t lo, int64_t hi,
               int64_t missing = 0) {
  const toml::node* n = t.get(key);
  if (!n) return missing;
  // The type is tested first because as_integer() gives null for any other type. A value written
  // as 66.0 is a float and is refused, even where 66 is allowed.
  if (!n->is_integer() || n->as_integer()->get() < lo || n->as_integer()->get() > hi)
    wrong(key, *n, "an integer " + std::to_string(lo) + ".." + std::to_string(hi));
  return n->as_integer()->get();
}

// Page lengths: room for the headers and a line, and no more than a long sheet.
constexpr int64_t kMinPage = 12, kMaxPage = 255;

}  // namespace

std::string optionErrorText(const InstallError& e) {
  std::string m = e.message;
  // Only the first ": [" is replaced, and its bracket stays: "file: [posting] X" becomes
  // "file:~[posting] X~".
  if (size_t at = m.find(": ["); at != std::string::npos) m.replace(at, 2, ":~");
  return m + "~";
}

PostBlock postBlockFromInstall() {
  static const toml::table empty;
  const toml::table* found = installTable("posting");
  const toml::table& t = found ? *found : empty;
  PostBlock b;
  b.NORMFG = 7, b.NORMBG = 0;
  b.ENTERKEY = "\r", b.ESCKEY = "\x1b";
  b.PAGEPRE = text(t, "PAGEPRE");
  b.HDRADDR = static_cast<float>(number(t, "HDRADDR", 0, 1));
  b.MODLIST = text(t, "MODLIST");
  // Without an option the list comes from the installation's module order, two characters and a
  // comma for each module: JC and IV give "JC,IV,".
  if (b.MODLIST.empty())
    for (const std::string& m : install().moduleOrder) b.MODLIST += m.substr(0, 2) + ",";
  b.LOCKDELAY = number(t, "LOCKDELAY", 0, 32767);
  b.LOCKTRIES = number(t, "LOCKTRIES", 0, 32767);
  b.PGLENSCR = static_cast<float>(number(t, "PGLENSCR", kMinPage, kMaxPage, 66));
  b.PGLENDSK = static_cast<float>(number(t, "PGLENDSK", kMinPage, kMaxPage, 66));
  b.COLINE1 = text(t, "COLINE1"), b.COLINE2 = text(t, "COLINE2"), b.COLINE3 = text(t, "COLINE3");
  b.IVHIST = letter(t, "IVHIST", "YN", "\"Y\" or \"N\"");
  b.IVUSAGE = letter(t, "IVUSAGE", "YN", "\"Y\" or \"N\"");
  b.COSTMETH = letter(t, "COSTMETH", "LFU",
                      "\"L\" (last-in-first-out layers), \"F\" (first-in-first-out) or \"U\" "
                      "(unit cost)");

  // The built-in texts go in first, so that the installation's own STATMSG entries can replace
  // them number by number.
  for (auto [st, s] : kStatusTexts) b.STATMSG[statusNumber(st)] = s;
  if (const toml::table* m = t["STATMSG"].as_table())
    for (auto& [k, v] : *m) {
      // A key that is not a number reads as 0 and is passed over, which also keeps slot 0 free for
      // the program's own message.
      int n = std::atoi(std::string(k.str()).c_str());
      if (n > 0 && n < kStatMsgs && v.is_string()) b.STATMSG[n] = cp437(*v.value<std::string>());
    }

  if (const toml::array* prs = t["PRINTER"].as_array()) {
    int p = 0;
    for (const toml::node& n : *prs) {
      const toml::table* pt = n.as_table();
      // Printers count from 1, and both limits allow 50 of them: the last code of printer 50 is at
      // 5 * 50 + 3 = 253, below kPrtCodes. An entry that is not a table ends the list there.
      if (!pt || p + 1 >= kPrinters || 5 * (p + 1) + 3 >= kPrtCodes) break;
      ++p;
      b.PRTDEF[0][p] = text(*pt, "QUEUE"), b.PRTDEF[1][p] = text(*pt, "NAME");
      b.PRTDEF[2][p] = text(*pt, "DEVICE");
      b.PRTLEN[p] = static_cast<float>(number(*pt, "PRTLEN", kMinPage, kMaxPage, 66));
      // Each printer has a group of five code places and fills four of them: printer 2 uses 10 to
      // 13, and 14 stays empty.
      b.PRTCODE[1][5 * p] = text(*pt, "INIT");
      b.PRTCODE[1][5 * p + 1] = text(*pt, "NARROW");
      b.PRTCODE[1][5 * p + 2] = text(*pt, "WIDE");
      b.PRTCODE[1][5 * p + 3] = text(*pt, "SPECIAL");
    }
    b.NPRINTERS = static_cast<float>(p);
  }

  std::string root = SYSROOT();
  // The first two characters, the drive and its colon, are dropped because slotDir() puts the
  // module's own drive in front: "C:\DATA" is kept as "\DATA".
  b.ROOTDIR = root.size() > 2 ? root.substr(2) : "";
  b.SUBDIR[0] = "\\" + COMPANY(), b.SUBDIR[1] = "\\" + WORKDIR(), b.SUBDIR[2] = "\\" + WORKDIR();
  CfgLocation cfg = CFGAREA();
  b.DRVOFS = static_cast<float>(cfg.offset), b.CFGSEG = static_cast<float>(cfg.segment);
  b.SLOTPATH[0] = MODDRIVE(b.MODLIST.substr(0, 2) + "W");

  // The files the menu leaves open for the posting, and slot 1 naming the module.
  b.SLOTNAME[1] = "JC";
  const toml::table* slots = t["SLOTNAME"].as_table();
  auto peek = [&](long off) { return cfgPeek(cfg.segment, static_cast<int>(off)); };
  for (int s : {1, 2, 3, 4, 5, 10}) {
    std::string name = slots ? text(*slots, std::to_string(s)) : "";
    // Slot 1 carries only a name. It gets no path and is not marked open, and an empty option
    // leaves "JC" standing.
    if (s == 1) {
      if (!name.empty()) b.SLOTNAME[1] = name;
      continue;
    }
    b.SLOTNAME[s] = name;
    if (name.empty()) continue;
    b.SLOTPATH[s] = slotDir(b, name, peek);
    // Only a slot with a name gets this open mark; one without a name keeps mode 0 and an empty
    // path.
    b.SLOTMODE[s] = 1;
  }
  b.PROGDIR = "";
  return b;
}

}  // namespace orv
