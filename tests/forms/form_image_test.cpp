// The form image the designer hands the printer: read back as written, whatever bytes its name
// and streams hold, and refused unless it is exactly one whole image.
#include "forms/form_image.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(FormImage, ReadsBackAsWritten) {
  const FormImage images[] = {
      {"JOB COST INVOICE", std::string(506, 'a'), std::string(1012, 'b')},
      {"", "", ""},
      {"a name\nwith 1 2 3\n", std::string("\0\n\r 9 9\n", 8), ""},
  };
  for (const FormImage& i : images) {
    const std::optional<FormImage> back = readFormImage(formImageBytes(i));
    ASSERT_TRUE(back) << i.name;
    EXPECT_EQ(*back, i);
  }
}

TEST(FormImage, RefusedUnlessWhole) {
  const std::string good = formImageBytes({"F", "one", "two"});
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"another head", "ORVFORM 2\n1 3 3\nFonetwo"},
      {"a byte short", good.substr(0, good.size() - 1)},
      {"a byte over", good + "x"},
      {"lengths not numbers", "ORVFORM 1\n1 x 3\nFonetwo"},
      {"a length missing", "ORVFORM 1\n1 3\nFonetwo"},
      {"lengths past the end", "ORVFORM 1\n99999999999 3 3\nFonetwo"},
      {"a negative length", "ORVFORM 1\n1 -3 3\nFonetwo"},
  };
  for (const auto& c : cases) EXPECT_FALSE(readFormImage(c.bytes)) << c.what;
}

}  // namespace
}  // namespace orv
