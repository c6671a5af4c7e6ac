/*
 * Holds the tree to its layering rules, and checks that the rules refuse what they should. The
 * same layers.txt is applied first to the real sources, which must give no violation, and then to
 * throwaway trees of one file with one include, where the table says whether a refusal comes and
 * what it mentions. A change to layers.txt can therefore move either result. The last test gives
 * readRules its own text, with no tree at all.
 */
#include "tests/layering/layering.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/runtime/tmpdir.h"

namespace orv::layering {
namespace {

Rules treeRules() {
  std::ifstream in(std::string(ORV_SOURCE_DIR) + "/tests/layering/layers.txt");
  return readRules(in);
}

// The tree keeps its layering: every include of every folder is one its rules allow.
TEST(Layering, EveryFolderIncludesOnlyWhatItMay) {
  std::string said;
  // Joined into one string, so that a single failure prints all the violations at once.
  for (const std::string& v : violations(ORV_SOURCE_DIR, treeRules())) said += v + "\n";
  EXPECT_EQ(said, "");
}

// A small tree under the tree's rules: one file with one include each, and whether (and why)
// the rules refuse it.
TEST(Layering, RefusesWhatBreaksTheRules) {
  struct Case {
    const char* file;
    const char* include;
    const char* said;  // "" when allowed
  } cases[] = {
      {"runtime/a.cpp", "\"base/bytes.h\"", ""},
      {"runtime/a.cpp", "\"screen/box.h\"", "stands above runtime/"},
      {"recman/a.cpp", "\"runtime/screen.h\"", "stands above recman/"},
      {"tools/a.cpp", "\"editor-shared/form.h\"", ""},
      {"tools/a.cpp", "\"posting/postscreen.h\"", "a program's folder"},
      {"tools/orvmenu.cpp", "\"posting/postscreen.h\"", ""},
      {"editor/a.cpp", "\"overlay1/combined_fields.h\"", "a program's folder"},
      {"runtime/a.cpp", "\"recman/btrv.h\"", ""},
      {"runtime/a.cpp", "\"recman/sqlstep.h\"", "is inside recman/"},
      {"recman/a.cpp", "\"recman/sqlstep.h\"", ""},
      {"tools/a.cpp", "<sqlite3.h>", "stays inside recman/"},
      {"tests/recman/a.cpp", "<sqlite3.h>", ""},
      {"bench/a.cpp", "\"recman/reckey.h\"", ""},
      {"newlib/a.cpp", "\"base/bytes.h\"", "does not name it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.include);
    // Made anew for each case: a file left by an earlier row would add its own violation to this
    // one's.
    TempDir root;
    root.write(c.file, std::string("#include ") + c.include + "\n");
    const std::vector<std::string> v = violations(root.path(), treeRules());
    if (*c.said == 0) {
      EXPECT_TRUE(v.empty()) << v.front();
    } else {
      // Stops here on an empty list, since v[0] is read next.
      ASSERT_EQ(v.size(), 1u);
      EXPECT_NE(v[0].find(c.said), std::string::npos) << v[0];
    }
  }
}

TEST(Layering, ALineItCannotReadIsNamed) {
  std::istringstream in("library base\nlibary recman\n");
  try {
    (void)readRules(in);
    FAIL() << "a misspelt rule was taken";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace orv::layering
