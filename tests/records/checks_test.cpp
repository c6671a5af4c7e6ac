// The field rules and the declarations of rules/: a record's problems without any file read,
// and declarations that are wrong refused with the entry named.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "records/checker.h"
#include "base/bytes.h"
#include "tests/runtime/toolrun.h"

namespace orv {
namespace {

using testing::source;

// Runs a Checker on records built in memory and compares its problems, joined into one line of
// text, with the text wanted. The shipped layouts and rules are read from the source tree for the
// field tests, so a change to either can change what these tests expect. The last test instead
// passes small faulty declarations through parseRules and the Checker's constructor, and compares
// the message of the RecError thrown.
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The list must hold a layout for each file the shipped references name, because the Checker
// refuses a reference to a file without one.
Checker shipped() {
  std::vector<Layout> ls;
  for (const char* f : {"IVJC", "IVITEM", "IVLOC", "IVLAYER", "IVUSAGE", "JCJOB", "ARCUST",
                        "ARTERMS", "ARSLSP", "JCCOST", "JCONE", "UTPRNTR", "ARJCHDR", "ARJCLIN"})
    ls.push_back(readLayout(source(std::string("layouts/") + f + ".json")));
  return Checker(ls, parseRules(slurp(source("rules/references.json")),
                                slurp(source("rules/fields.json"))));
}

// Builds a blank record of 106 bytes and puts each field at its fixed place, which must agree with
// layouts/IVJC.json. An empty argument leaves its field blank; the job is the same in every
// record.
std::string ivjc(const std::string& units, const std::string& date, const std::string& type,
                 const std::string& item = "CEMENT-PORT-94", const std::string& loc = "MAIN") {
  std::string r(106, ' ');
  putText(r, 0, 18, item), putText(r, 48, 5, loc), putText(r, 53, 10, units);
  putText(r, 63, 6, date), putText(r, 69, 20, "10045001002"), putText(r, 89, 1, type);
  return r;
}

// Keeps the order in which the checker reports, so a wanted text fixes the order as well. No
// problems give an empty string.
std::string problems(const std::vector<Problem>& ps) {
  std::string s;
  for (const Problem& p : ps) s += (s.empty() ? "" : "; ") + p.field + ": " + p.what;
  return s;
}

TEST(FieldRules, PendingTransaction) {
  const Checker c = shipped();
  // Each faulty row breaks a single field of an otherwise good record, so exactly one problem is
  // wanted. The dates sit close to the limits: 022928 is 29 February of a leap year and passes,
  // 022927 is the same day in a common year, 043126 is 31 April, and 1526 has too few digits.
  struct Case {
    std::string units, date, type, item, loc, want;
  } cases[] = {
      {"12.00", "011526", "M", "CEMENT-PORT-94", "MAIN", ""},
      {"-3", "022928", "L", "CEMENT-PORT-94", "MAIN", ""},  // a return; a leap day
      {"five", "011526", "M", "CEMENT-PORT-94", "MAIN", "units: is not a number"},
      {"1.2.3", "011526", "M", "CEMENT-PORT-94", "MAIN", "units: is not a number"},
      {"0.00", "011526", "M", "CEMENT-PORT-94", "MAIN", "units: must not be zero"},
      {"", "011526", "M", "CEMENT-PORT-94", "MAIN", "units: is empty"},
      {"5", "133026", "M", "CEMENT-PORT-94", "MAIN", "date: is not a date (MMDDYY)"},
      {"5", "022927", "M", "CEMENT-PORT-94", "MAIN", "date: is not a date (MMDDYY)"},
      {"5", "043126", "M", "CEMENT-PORT-94", "MAIN", "date: is not a date (MMDDYY)"},
      {"5", "1526", "M", "CEMENT-PORT-94", "MAIN", "date: is not a date (MMDDYY)"},
      {"5", "", "M", "CEMENT-PORT-94", "MAIN", "date: is empty"},
      {"5", "011526", "Q", "CEMENT-PORT-94", "MAIN", "type: is not one of L, M, S, E, O"},
      {"5", "011526", "M", "", "MAIN", "item: is empty"},
      {"5", "011526", "M", "CEMENT-PORT-94", "", "location: is empty"},
  };
  for (const Case& k : cases)
    EXPECT_EQ(problems(c.checkFields("IVJC", ivjc(k.units, k.date, k.type, k.item, k.loc))), k.want)
        << k.units << " " << k.date << " " << k.type << " [" << k.item << "][" << k.loc << "]";
}

TEST(FieldRules, RangesAndNumbers) {
  const Checker c = shipped();
  // The bytes not set here stay blank, among them the contract amount at 127 and the start date at
  // 135. The status is at 141 and the retainage, a 4-byte float, fills the last bytes from 142.
  std::string job(146, ' ');
  putText(job, 0, 11, "10045001002"), putText(job, 141, 1, "A");
  putF32(job, 142, 5);
  EXPECT_EQ(problems(c.checkFields("JCJOB", job)), "");  // a blank start date may stay blank
  // 100.5 lies just above the upper limit of 100. With the short date, one record now has two
  // faults, and both must be reported.
  putF32(job, 142, 100.5f);
  putText(job, 135, 6, "99");
  EXPECT_EQ(problems(c.checkFields("JCJOB", job)),
            "start_date: is not a date (MMDDYY); retainage_pct: is out of range (0 to 100)");
  // The two earlier faults are undone first, so that only the amount is left to report. A NaN
  // compares false with any limit, so a plain range comparison would not notice it.
  putF32(job, 142, 5);
  putF64(job, 127, std::numeric_limits<double>::quiet_NaN());
  putText(job, 135, 6, "");
  EXPECT_EQ(problems(c.checkFields("JCJOB", job)), "contract_amount: is not a number");
  std::string printer(128, ' ');
  // Zero is just below the lowest id; the upper limit, 32767, is the most a signed 16-bit field
  // can hold.
  putI16(printer, 0, 0);
  EXPECT_EQ(problems(c.checkFields("UTPRNTR", printer)), "id: is out of range (1 to 32767)");
}

TEST(Declarations, WrongOnesAreNamed) {
  const std::string fields = R"({"fields": []})";
  // Only this layout is handed to the Checker, so the reference to IVITEM fails for want of a
  // layout, while the misspelt field is tried on a reference of IVJC to itself.
  const Layout ivjcLayout = readLayout(source("layouts/IVJC.json"));
  struct Case {
    // Entries are counted from 1 in the messages. The last three cases need the layouts, which
    // parseRules is not given, so their errors come from the Checker's constructor. The on_delete
    // case refers to X, which has no layout either, yet its bad value is what gets reported.
    std::string refs, fields, want;
  } cases[] = {
      {"[]", fields, "references: not a JSON object"},
      {R"({"references": [{"file": "IVJC", "refers_to": "IVITEM"}]})", fields,
       "references: entry 1: fields: a list is expected"},
      {R"({"references": [{"file": "IVJC", "fields": [], "refers_to": "IVITEM"}]})", fields,
       "references: entry 1: fields: at least one field is expected"},
      {R"({"references": [{"file": "IVJC", "fields": ["item"], "refers_to": "X", "on_delete": "keep"}]})",
       fields, "references: entry 1: on_delete: refuse or ask"},
      {R"({"references": []})", R"({"fields": [{"file": "IVJC", "field": "date", "rule": "day"}]})",
       "fields: entry 1: rule: unknown rule \"day\""},
      {R"({"references": [{"file": "IVJC", "fields": ["itme"], "refers_to": "IVJC"}]})", fields,
       "reference of IVJC to IVJC: IVJC has no field itme"},
      {R"({"references": [{"file": "IVJC", "fields": ["item"], "refers_to": "IVITEM"}]})", fields,
       "reference of IVJC to IVITEM: no layout for the file IVITEM"},
      {R"({"references": []})", R"({"fields": [{"file": "IVJC", "field": "dat", "rule": "date"}]})",
       "rule of IVJC dat: IVJC has no field dat"},
  };
  for (const Case& k : cases) {
    try {
      Checker c({ivjcLayout}, parseRules(k.refs, k.fields));
      // Reached only when nothing was thrown. ADD_FAILURE does not leave the test, so the
      // remaining cases are still tried.
      ADD_FAILURE() << "accepted: " << k.refs << " " << k.fields;
    } catch (const RecError& e) {
      EXPECT_EQ(std::string(e.what()), k.want);
    }
  }
}

}  // namespace
}  // namespace orv
