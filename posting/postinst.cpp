/*
 * Fills a PostBlock from the installation's settings, with defaults where a setting is missing.
 * Texts are converted to code page 437 and integers are held to 16 bits on the way in. Order
 * matters towards the end: the module list must be ready before the drive is looked up from it,
 * and slotDir is handed the block only after its drive and directories are set. Slots given a mode
 * of 1 here are the ones that MATXFER opens again at its start.
 */
#include "posting/postinst.h"

#include <algorithm>
#include <limits>
#include <type_traits>

#include "posting/postfile.h"
#include "runtime/cp437.h"
#include "runtime/install.h"
#include "runtime/installtable.h"
#include "runtime/system.h"

namespace orv {
namespace {

// Texts for the error display where the installation gives none.
constexpr std::pair<int, const char*> kStatusTexts[] = {
    {1, "INVALID OPERATION"},       {2, "I/O ERROR"},
    {3, "FILE NOT OPEN"},           {4, "KEY VALUE NOT FOUND"},
    {5, "DUPLICATE KEY VALUE"},     {6, "INVALID KEY NUMBER"},
    {8, "INVALID POSITIONING"},     {9, "END OF FILE"},
    {12, "FILE NOT FOUND"},         {22, "DATA BUFFER TOO SHORT"},
    {37, "TRANSACTION IS ACTIVE"},  {46, "ACCESS TO FILE DENIED"},
    {80, "CONFLICT"},               {84, "RECORD IN USE"},
    {85, "FILE IN USE"},            {91, "SERVER ERROR"}};

// A key that is missing or holds something other than a string gives an empty text.
std::string text(const toml::table& t, std::string_view key) {
  if (auto v = t[key].value<std::string>()) return cp437(*v);
  return "";
}

template <class T>
T number(const toml::table& t, std::string_view key, T missing = 0) {
  auto v = t[key].value<double>();
  if (!v) return missing;
  // The block's integers are 16 bits: a larger setting takes the nearest value they hold.
  if constexpr (std::is_integral_v<T>)
    return static_cast<T>(std::clamp<double>(*v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
  return static_cast<T>(*v);
}

}  // namespace

PostBlock postBlockFromInstall() {
  static const toml::table empty;
  const toml::table* found = installTable("posting");
  // Without a [posting] table, lookups go to an empty one and the defaults apply.
  const toml::table& t = found ? *found : empty;
  PostBlock b;
  b.NORMFG = 7, b.NORMBG = 0;
  b.ENTERKEY = "\r", b.ESCKEY = "\x1b";
  b.PAGEPRE = text(t, "PAGEPRE");
  b.HDRADDR = number<float>(t, "HDRADDR");
  b.MODLIST = text(t, "MODLIST");
  // Built from the first two letters of each module, with a comma after each: modules JC and IV
  // give "JC,IV,".
  if (b.MODLIST.empty())
    for (const std::string& m : install().moduleOrder) b.MODLIST += m.substr(0, 2) + ",";
  b.LOCKDELAY = number<int16_t>(t, "LOCKDELAY");
  b.LOCKTRIES = number<int16_t>(t, "LOCKTRIES");
  b.PGLENSCR = number<float>(t, "PGLENSCR", 66);
  b.PGLENDSK = number<float>(t, "PGLENDSK", 66);
  b.COLINE1 = text(t, "COLINE1"), b.COLINE2 = text(t, "COLINE2"), b.COLINE3 = text(t, "COLINE3");
  b.IVHIST = text(t, "IVHIST"), b.IVUSAGE = text(t, "IVUSAGE"), b.COSTMETH = text(t, "COSTMETH");

  // The built-in texts go in first, so that the installation's own replace them one by one.
  for (auto [n, s] : kStatusTexts) b.STATMSG[n] = s;
  if (const toml::table* m = t["STATMSG"].as_table())
    for (auto& [k, v] : *m) {
      int n = std::atoi(std::string(k.str()).c_str());
      // A key that is not a number reads as 0 and is skipped. Entry 0 stays out of reach because
      // the run writes its own messages there.
      if (n > 0 && n < kStatMsgs && v.is_string()) b.STATMSG[n] = cp437(*v.value<std::string>());
    }

  if (const toml::array* prs = t["PRINTER"].as_array()) {
    int p = 0;
    for (const toml::node& n : *prs) {
      const toml::table* pt = n.as_table();
      // Printers count from 1 and use codes 5p to 5p+3, so printer 2 fills 10 to 13; the test
      // keeps the last of these inside the table. An entry that is not a table ends the list, and
      // the ones after it are not read.
      if (!pt || p + 1 >= kPrinters || 5 * (p + 1) + 3 >= kPrtCodes) break;
      ++p;
      b.PRTDEF[0][p] = text(*pt, "QUEUE"), b.PRTDEF[1][p] = text(*pt, "NAME");
      b.PRTDEF[2][p] = text(*pt, "DEVICE");
      b.PRTLEN[p] = number<float>(*pt, "PRTLEN", 66);
      b.PRTCODE[1][5 * p] = text(*pt, "INIT");
      b.PRTCODE[1][5 * p + 1] = text(*pt, "NARROW");
      b.PRTCODE[1][5 * p + 2] = text(*pt, "WIDE");
      b.PRTCODE[1][5 * p + 3] = text(*pt, "SPECIAL");
    }
    b.NPRINTERS = static_cast<float>(p);
  }

  std::string root = SYSROOT();
  // Drops the two characters of the drive, since PINIT puts SLOTPATH[0] in front: "C:\ORV" leaves
  // "\ORV".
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
    // Slot 1 only names the module. It gets no path or mode here, so it is not opened as a file.
    if (s == 1) {
      if (!name.empty()) b.SLOTNAME[1] = name;
      continue;
    }
    b.SLOTNAME[s] = name;
    // A slot without a name is left unmarked, and the run does not try to open it.
    if (name.empty()) continue;
    b.SLOTPATH[s] = slotDir(b, name, peek);
    b.SLOTMODE[s] = 1;
  }
  b.PROGDIR = "";
  return b;
}

}  // namespace orv
