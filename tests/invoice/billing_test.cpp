// Billing a job's posted issues: lines at the items' list prices with the cost the posting
// charged, each issue marked in the invoice's own transaction and never billed twice, with
// stations billing the same job at once or a billing killed at any moment.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "tests/invoice/fixture.h"

namespace orv {
namespace {

using namespace orv::invoicetest;

size_t rows(const std::string& csv) {
  return static_cast<size_t>(std::count(csv.begin(), csv.end(), '\n')) - 1;
}

Output bill(const std::string& dir) {
  return run(inDir(dir, quote(bin("arentry")) + " --bill 10045001002 --tax-rate 0.07"));
}

TEST(Billing, TheJobsIssuesBecomeLinesAtListPriceOnce) {
  TempDir tmp;
  const std::string dir = makeDemo(tmp);
  postIssues(dir, 3);
  Output r = bill(dir);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "arentry: invoice 1013 bills 3 issues of job 10045001002\n");
  // 2 x 14.95 list price; the charged 21.80 as 2 x 10.90.
  const std::string lines = dump(dir, "ARJCLIN");
  EXPECT_NE(lines.find("1013,3,10045001002,0101,CEMENT-PORT-94,PORTLAND CEMENT 94 LB BAG,2.0,BAG,"
                       "14.95,29.9,10.899999618530273,21.8,Y,"),
            std::string::npos)
      << lines;
  // 89.70 + 7% 6.28 = 95.98, the job's retainage 5% 4.80.
  EXPECT_NE(dump(dir, "ARJCHDR").find(",89.7,6.28,95.98,4.8,3,91.18,"), std::string::npos);
  EXPECT_EQ(rows(dump(dir, "ARBILLED")), 3u);
  Output again = bill(dir);
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.out, "arentry: job 10045001002 has no posted issues that are not billed\n");
  EXPECT_EQ(run(inDir(dir, quote(bin("recutil")) + " check .")).status, 0);
}

// A contractor bills the job, not each cost code: the job's own record (its phase and cost code
// zero) bills the issues of every key under it, a phase's those of its cost codes, and an issue
// keeps its own key on its line.
TEST(Billing, TheJobsOwnRecordBillsEveryKeyUnderIt) {
  TempDir tmp;
  const std::string dir = makeDemo(tmp);
  postIssues(dir, 2);
  Output added = run(inDir(
      dir, quote(bin("recutil")) +
               " dump 'D:\\ORVANE\\CO1\\JCJOB' --layout layouts/JCJOB.json | grep 10045001002 |"
               " sed -e 's/10045001002/10045000000/' -e p -e 's/10045000000/10045001000/' > j.jsonl && " +
               quote(bin("recutil")) +
               " load 'D:\\ORVANE\\CO1\\JCJOB' j.jsonl --layout layouts/JCJOB.json"));
  ASSERT_EQ(added.status, 0) << added.out;
  const struct {
    const char* job;
    const char* said;
  } cases[] = {
      {"10045001002", "arentry: invoice 1013 bills 2 issues of job 10045001002\n"},
      {"10045000000", "arentry: invoice 1014 bills 1 issues of job 10045000000\n"},
      {"10045001000", "arentry: job 10045001000 has no posted issues that are not billed\n"},
  };
  for (const auto& c : cases) {
    Output r = run(inDir(dir, quote(bin("arentry")) + " --bill " + c.job));
    EXPECT_EQ(r.out, c.said) << c.job;
  }
  const std::string lines = dump(dir, "ARJCLIN");
  EXPECT_NE(lines.find("1014,1,10045001003,"), std::string::npos) << lines;
  const std::string heads = dump(dir, "ARJCHDR");
  EXPECT_NE(heads.find(",C100,10045000000,S01,"), std::string::npos) << heads;
  EXPECT_EQ(run(inDir(dir, quote(bin("recutil")) + " check .")).status, 0);
}

TEST(Billing, StationsBillingTheSameJobAtOnceBillEachIssueOnce) {
  TempDir tmp;
  const std::string dir = makeDemo(tmp);
  constexpr int kIssues = 2000;
  postIssues(dir, kIssues);
  std::vector<Output> out(4);
  std::vector<std::thread> stations;
  for (size_t s = 0; s < out.size(); ++s) stations.emplace_back([&, s] { out[s] = bill(dir); });
  for (std::thread& t : stations) t.join();
  int billed = 0;
  for (const Output& o : out) {
    if (o.status == 0) {
      ++billed;
      continue;
    }
    // Listed before the first was stored and refused at its store, or listed after it.
    EXPECT_TRUE(o.out.find("billed already, on invoice") != std::string::npos ||
                o.out.find("no posted issues that are not billed") != std::string::npos)
        << o.out;
  }
  EXPECT_EQ(billed, 1);
  EXPECT_EQ(rows(dump(dir, "ARBILLED")), size_t(kIssues));
  EXPECT_EQ(rows(dump(dir, "ARJCLIN")), 155u + kIssues);
  Output check = run(inDir(dir, quote(bin("recutil")) + " check ."));
  EXPECT_EQ(check.status, 0) << check.out;
}

TEST(Billing, AKilledBillingLeavesNoIssueBilledTwiceOrLost) {
  TempDir tmp;
  const std::string dir = makeDemo(tmp);
  constexpr int kIssues = 4000;
  postIssues(dir, kIssues);
  std::mt19937 rnd(11);
  for (int trial = 0; trial < 6; ++trial) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      ::setenv("ORV_CONFIG", "orvane.toml", 1);
      ::execl(bin("arentry").c_str(), "arentry", "--bill", "10045001002", nullptr);
      ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + rnd() % 120));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // Every mark has its line, every invoice its totals; the issues are billed all or none.
    Output check = run(inDir(dir, quote(bin("recutil")) + " check ."));
    EXPECT_EQ(check.status, 0) << trial << ": " << check.out;
    const size_t marks = rows(dump(dir, "ARBILLED"));
    EXPECT_TRUE(marks == 0 || marks == size_t(kIssues)) << trial << ": " << marks;
    if (marks) break;
  }
  // What a killed billing left unbilled is billed by the next.
  if (rows(dump(dir, "ARBILLED")) == 0) {
    ASSERT_EQ(bill(dir).status, 0);
  }
  EXPECT_EQ(rows(dump(dir, "ARBILLED")), size_t(kIssues));
}

}  // namespace
}  // namespace orv
