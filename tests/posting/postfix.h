// A small installation for posting tests: the nine posting files created through the record
// manager in a scratch directory, a block naming them, and a script-driven posting screen.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "postdata/postblock.h"
#include "postdata/postrec.h"
#include "posting/journal.h"
#include "posting/postfile.h"
#include "posting/postui.h"
#include "recman/btrv.h"
#include "recman/recdef.h"
#include "runtime/headless.h"
#include "runtime/install.h"
#include "tests/recman/rectest.h"

namespace orv::posttest {

struct FileDef {
  const char* name;
  int reclen;
  int keylen;  // one string segment from the start; "IVJC": item key + location
  bool dup;
};
constexpr FileDef kFiles[] = {
    {"IVJC", 106, 23, true},    {"JCCURTRN", 110, 26, true},  {"IVJCDIST", 60, 8, true},
    {"JCONE", 162, 2, false},   {"IVITMLOC", 160, 23, false}, {"IVLAYERS", 45, 29, true},
    {"IVHISTRY", 64, 29, true}, {"IVUSAGE", 535, 23, false},  {"JCCONTRL", 64, 2, false}};

inline Status bt(OpCode op, int file, std::string& key, std::string& data, int keyno = 0) {
  Status st = Status::Ok;
  BTRV(op, st, key, keyno, data, file, 1);
  return st;
}

// The scratch installation: drive C is the directory, the files are in C:\ACCT\CO1.
struct Install {
  std::string dir;
  // On backend postgresql the files are on the test server, or on the one url names.
  explicit Install(rectest::Backend backend = rectest::Backend::Sqlite, std::string url = "") {
    if (url.empty()) url = rectest::testServer();
    std::string tmpl = (std::filesystem::temp_directory_path() / "postXXXXXX").string();
    dir = mkdtemp(tmpl.data());
    std::filesystem::create_directories(dir + "/ACCT/CO1");
    std::filesystem::create_directories(dir + "/ACCT/WORK");
    std::ofstream(dir + "/orvane.toml")
        << "[install]\nroot = 'C:\\ACCT'\ncompany = 'CO1'\n"
           "station = 'ST1'\nworkdir = 'WORK'\nmodules = ['JC', 'IV']\n"
           "[drives]\nC = '"
        << dir
        << "'\n"
           "[printers]\nLPT1 = { file = 'lpt1.prn' }\n"
           "LPT2 = { command = ['head', '-c', '500'] }\n"
           "LPT3 = { command = ['/nonexistent/printer'] }\n"
           "[queues]\nOFFICEQ = { file = 'officeq.prn' }\n"
        << (backend == rectest::Backend::Postgres
                ? "[recman]\nbackend = 'postgresql'\nurl = '" + url + "'\n"
                : "");
    loadInstall(dir + "/orvane.toml");
    for (const FileDef& f : kFiles) {
      RecDef def;
      def.reclen = f.reclen;
      RecKey k;
      if (std::string(f.name) == "IVJC") {
        k.segs.push_back({0, 18, SegType::String});
        k.segs.push_back({48, 5, SegType::String});
      } else {
        k.segs.push_back({0, f.keylen, SegType::String});
      }
      k.dup = f.dup;
      def.keys.push_back(k);
      std::string key = path(f.name) + '\0', data = createBuffer(def);
      EXPECT_EQ(bt(Op::Create, 0, key, data), Status::Ok) << f.name;
    }
  }
  ~Install() {
    std::string k, d;
    Status st = Status::Ok;
    BTRV(Op::Stop, st, k, 0, d, 0, 1);
    std::filesystem::remove_all(dir);
  }
  static std::string path(const std::string& name) { return "C:\\ACCT\\CO1\\" + name; }

  // Records of a file in key order (file number 30 of this process).
  std::vector<std::string> records(const std::string& name) {
    std::string key = path(name) + '\0', data(1, '\0');
    EXPECT_EQ(bt(Op::Open, 30, key, data), Status::Ok) << name;
    std::vector<std::string> out;
    int len = name == "IVJCJRNL" ? int(kJrnLen) : 0;
    for (const FileDef& f : kFiles)
      if (name == f.name) len = f.reclen;
    std::string k(64, ' '), d(len, ' ');
    for (Status st = bt(Op::GetFirst, 30, k, d); st == Status::Ok; st = bt(Op::GetNext, 30, k, d))
      out.push_back(d);
    (void)bt(Op::Close, 30, k, d);
    return out;
  }
  // The number of records of a file, as cheaply as the record manager tells it.
  size_t count(const std::string& name) {
    std::string key = path(name) + '\0', data(1, '\0');
    if (bt(Op::Open, 29, key, data) != Status::Ok) return 0;
    std::string k(64, ' '), d(400, ' ');
    size_t n = bt(Op::Stat, 29, k, d) == Status::Ok ? statRecords(d) : 0;
    (void)bt(Op::Close, 29, k, d);
    return n;
  }
  void insert(const std::string& name, const std::string& rec) { insertAll(name, {rec}); }
  // Records added in one transaction.
  void insertAll(const std::string& name, const std::vector<std::string>& recs) {
    std::string key = path(name) + '\0', data(1, '\0');
    ASSERT_EQ(bt(Op::Open, 30, key, data), Status::Ok) << name;
    std::string k(64, ' '), d;
    EXPECT_EQ(bt(Op::BeginTransaction, 30, k, d), Status::Ok);
    for (const std::string& r : recs) {
      d = r;
      EXPECT_EQ(bt(Op::Insert, 30, k, d), Status::Ok) << name;
    }
    EXPECT_EQ(bt(Op::EndTransaction, 30, k, d), Status::Ok);
    (void)bt(Op::Close, 30, k, d);
  }

  // The block as the menu program leaves it.
  PostBlock block() const {
    PostBlock b;
    b.ENTERKEY = "\r", b.ESCKEY = "\x1b";
    b.MODLIST = "JC,IV,", b.ROOTDIR = "\\ACCT";
    b.SUBDIR = {"\\CO1", "\\WORK", "\\WORK"};
    b.SLOTPATH[0] = "C:";
    b.SLOTNAME[1] = "JC";
    const char* names[] = {"IVITMLOC", "IVLAYERS", "IVHISTRY", "IVUSAGE"};
    for (int s = 2; s <= 5; ++s) b.SLOTNAME[s] = names[s - 2];
    b.SLOTNAME[10] = "JCCONTRL";
    for (int s : {2, 3, 4, 5, 10}) b.SLOTPATH[s] = "C:\\ACCT\\CO1", b.SLOTMODE[s] = 1;
    b.LOCKTRIES = 2, b.LOCKDELAY = 1;
    b.PGLENDSK = 66, b.PGLENSCR = 24;
    b.COSTMETH = "F", b.IVHIST = "Y", b.IVUSAGE = "Y";
    b.COLINE1 = "DEMO CO";
    return b;
  }
};

inline int drivePeek(long) {
  return 'C';
}

inline IvjcTxn txn(const char* item, const char* units, const char* job = "10045PH1C07") {
  return {item,      "DESCRIPTION OF " + std::string(item),
          "MAIN",    units,
          "052391",  job,
          "M",       "14000000",
          "50001000"};
}

inline std::string itemLoc(const std::string& item) {
  std::string s(23, ' ');
  putText(s, 0, 18, item), putText(s, 18, 5, "MAIN");
  return s;
}

inline std::string locRecord(const std::string& item, double onHand, double cost) {
  std::string r(160, ' ');
  putText(r, 0, 23, itemLoc(item));
  putF64(r, kLocCost, cost), putF64(r, kLocOnHand, onHand);
  return r;
}

// A recap output into a string that can be made to fail: it takes room more bytes, then
// refuses until given more.
struct StringChannel : ReportChannel {
  std::string& text;
  size_t room = SIZE_MAX;
  explicit StringChannel(std::string& t) : text(t) {}
  size_t write(std::string_view b) override {
    size_t n = std::min(room, b.size());
    text.append(b.substr(0, n));
    if (room != SIZE_MAX) room -= n;
    return n;
  }
  std::string error() const override { return "TEST.OUT: No space left on device"; }
  int errorNumber() const override { return 61; }
  void retry() override {
    if (onRetry) onRetry();
  }
  std::function<void()> onRetry;  // run as a failed write is about to be tried again
  int close() override {
    closed = true;
    return 0;
  }
  bool closed = false;
};

// A posting screen driven by a script of answers; it remembers what it was asked.
struct ScriptUi : PostUi {
  std::deque<bool> lockAnswers;  // Enter (true) or Esc at "LOCK ACTIVE"; Esc when none left
  std::function<void()> onLock;  // run when the prompt is shown
  bool chooseEsc = false;
  int device = 3;
  int escAfter = -1;                 // Esc found pending once this many transactions are posted
  std::function<void()> onEscCheck;  // run whenever the run looks for Esc
  bool abortAnswer = true;
  int stopAfter = -1;              // told to stop (a hangup) once this many transactions are posted
  std::deque<bool> outputAnswers;  // Enter (true) or Esc at a failed write; Esc when none left
  std::function<void()> onOutputFailed;
  bool printUnlisted = true;
  int runChoice = 1;  // the run chosen to reprint
  std::vector<std::string> said;
  std::string recap;
  std::shared_ptr<StringChannel> channel;
  std::string date = "20261222", time = "10000000";
  int pauses = 0, locks = 0, items = 0;
  std::vector<std::string> waits;  // files waited for more than a second

  void openingFile(std::string_view) override {}
  bool lockActive() override {
    ++locks;
    said.push_back("LOCK ACTIVE");
    if (onLock) onLock();
    if (lockAnswers.empty()) return false;
    bool a = lockAnswers.front();
    lockAnswers.pop_front();
    return a;
  }
  void updateConflict() override { said.push_back("UPDATE CONFLICT"); }
  void serverGone() override { said.push_back("SERVER GONE"); }
  void fatal(const FatalCall& c) override {
    said.push_back("FATAL " + std::to_string(c.status) + " " + c.name);
  }
  void runError(std::string_view what) override { said.push_back("ERROR " + std::string(what)); }
  void noTransactions() override { said.push_back("NO TRANSACTIONS TO PROCESS"); }
  std::optional<RecapOutput> chooseOutput(PostBlock& blk) override {
    said.push_back("OUTPUT");
    if (chooseEsc) return std::nullopt;
    RecapOutput o;
    o.DEVICE = device;
    o.PGLEN = static_cast<int>(device == 2 ? blk.PGLENSCR : blk.PGLENDSK);
    o.LPP = o.PGLEN - (device == 2 ? 2 : 5);
    o.name = device == 1 ? "TEST PRINTER" : "C:\\ACCT\\WORK\\TEST.OUT";
    size_t room = channel ? channel->room : SIZE_MAX;
    channel = std::make_shared<StringChannel>(recap);
    channel->room = room;
    o.channel = channel;
    blk.STATMSG[0] = "RPSHOW C:\\ACCT\\WORK\\TEST.OUT";
    return o;
  }
  bool outputFailed(int number, std::string_view) override {
    said.push_back("OUTPUT FAILED " + std::to_string(number));
    if (onOutputFailed) onOutputFailed();
    if (outputAnswers.empty()) return false;
    bool a = outputAnswers.front();
    outputAnswers.pop_front();
    return a;
  }
  bool unlisted(int n, std::string_view d, std::string_view t, std::string_view st) override {
    said.push_back(std::to_string(n) + " NOT ON THE RECAP OF " + std::string(d) + " " +
                   std::string(t) + " " + std::string(st));
    return printUnlisted;
  }
  int chooseRun(const std::vector<std::string>& runs) override {
    said.push_back("RUNS " + std::to_string(runs.size()));
    return runChoice;
  }
  void showReport(std::string_view command) override { said.push_back(std::string(command)); }
  void processing() override {}
  void showItem(std::string_view) override { ++items; }
  void pageStatus() override {}
  bool escPending() override {
    if (onEscCheck) onEscCheck();
    return escAfter >= 0 && items >= escAfter;
  }
  bool confirmAbort() override {
    said.push_back("ABORT?");
    escAfter = -1;
    return abortAnswer;
  }
  void ending(std::string_view m) override { said.push_back(std::string(m)); }
  std::pair<std::string, std::string> now() override { return {date, time}; }
  void show() override {}
  void waiting(std::string_view file) override { waits.push_back(std::string(file)); }
  void waited() override {}
  bool stopping() override { return stopAfter >= 0 && items >= stopAfter; }
  void pause(int n) override {
    ++pauses;
    stepPause(n);
  }
};

// Detail lines of a recap (lines with a "-" in column 118).
inline std::vector<std::string> recapLines(const std::string& recap) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < recap.size()) {
    size_t e = recap.find("\r\n", at);
    std::string l = recap.substr(at, e - at);
    if (l.size() == 132 && l[117] == '-' && l[127] == '-') out.push_back(l);
    at = e == std::string::npos ? recap.size() : e + 2;
  }
  return out;
}

// A script-driven display that keeps the text of every screen it was asked to show: what the
// user saw, as against what was only written to the buffer.
struct SeenDisplay : Display {
  std::unique_ptr<HeadlessDisplay> keys;
  std::vector<std::string> seen;
  explicit SeenDisplay(std::string script) : keys(HeadlessDisplay::fromScript(std::move(script))) {}
  void flush(const ScreenState& s) override {
    std::string text;
    for (int r = 0; r < 25; ++r) {
      for (int c = 0; c < 80; ++c) text += static_cast<char>(s.cells[r * 80 + c].ch);
      text += '\n';
    }
    seen.push_back(text);
  }
  std::optional<std::string> readKey(bool wait) override { return keys->readKey(wait); }
  void beep() override { keys->beep(); }
  bool saw(std::string_view text) const {
    for (const std::string& r : seen)
      if (r.find(text) != std::string::npos) return true;
    return false;
  }
};

}  // namespace orv::posttest
