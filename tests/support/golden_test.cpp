#include "support/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/model/png.h"
#include "support/harness.h"

namespace wayplan {
namespace {

using testing::matchesGolden;
using testing::TempDir;
using testing::textDifference;

struct TextCase {
  const char* name;
  std::string expected, actual;
  const char* report;  // what the failure must say; empty when the texts are equal
};

void PrintTo(const TextCase& c, std::ostream* out) {
  *out << c.name;
}

class TextDifference : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextDifference, NamesTheFirstDifferenceWithBothLines) {
  const std::string report = textDifference(GetParam().expected, GetParam().actual);
  if (*GetParam().report == '\0') {
    EXPECT_EQ(report, "");
  } else {
    EXPECT_NE(report.find(GetParam().report), std::string::npos) << report;
  }
}

const TextCase textCases[] = {
    {"Equal", "one\ntwo\n", "one\ntwo\n", ""},
    {"InsideALine", "one\ntwo\n", "one\ntwx\n",
     "line 2 at its byte 3 (file byte 6; expected 8 bytes, actual 8)\n  expected: [two\\n]\n"
     "  actual:   [twx\\n]"},
    {"ALineEndShowsItsCarriageReturn", "one\r\ntwo\r\n", "one\ntwo\n",
     "line 1 at its byte 4 (file byte 3; expected 10 bytes, actual 8)\n  expected: [one\\r\\n]\n"
     "  actual:   [one\\n]"},
    {"NoLastLineEnd", "one\n", "one", "  expected: [one\\n]\n  actual:   [one]"},
    {"ALineMissing", "one\ntwo\n", "one\n", "line 2 at its byte 1 "},
    {"ALineMore", "one\n", "one\ntwo\n", "  expected: <end of file>\n  actual:   [two\\n]"},
    {"ControlCharacters", "a\tb\x1b[0m", "a\tb\x1b[1m", "[a\\tb\\x1b[0m]"},
};

INSTANTIATE_TEST_SUITE_P(Golden, TextDifference, ::testing::ValuesIn(textCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PixelDifference, NamesTheSizeOrTheFirstDifferingPixel) {
  Raster expected, actual;
  expected.resize(4, 3);
  actual.resize(4, 3);
  EXPECT_EQ(testing::pixelDifference(expected, actual), "");
  actual.pixels[2 * 4 + 1] = 9;
  actual.pixels[2 * 4 + 3] = 5;
  EXPECT_EQ(testing::pixelDifference(expected, actual),
            "first differing pixel (1, 2): expected colour 0, actual 9");
  actual.resize(3, 4);
  EXPECT_EQ(testing::pixelDifference(expected, actual), "size 3x4, expected 4x3");
}

// Each case runs with the update switch as the case sets it, whatever the caller's environment.
class MatchesGolden : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* value = std::getenv(variable)) saved_ = value;
    unsetenv(variable);
  }
  void TearDown() override {
    if (saved_) {
      setenv(variable, saved_->c_str(), 1);
    } else {
      unsetenv(variable);
    }
  }
  static constexpr const char* variable = "WAYPLAN_UPDATE_GOLDEN";
  TempDir dir_;

 private:
  std::optional<std::string> saved_;
};

TEST_F(MatchesGolden, TextPassesOnlyWhenEqualAndNamesTheFile) {
  dir_.write("listing.lst", "A\r\nB\r\n");
  EXPECT_TRUE(matchesGolden(dir_.path() / "listing.lst", "A\r\nB\r\n"));
  const ::testing::AssertionResult differs =
      matchesGolden(dir_.path() / "listing.lst", "A\r\nC\r\n");
  EXPECT_FALSE(differs);
  EXPECT_NE(std::string(differs.message()).find("listing.lst: first difference in line 2"),
            std::string::npos)
      << differs.message();
  const ::testing::AssertionResult missing = matchesGolden(dir_.path() / "other.lst", "A");
  EXPECT_FALSE(missing);
  EXPECT_NE(std::string(missing.message()).find("missing expected file"), std::string::npos);
  EXPECT_FALSE(dir_.exists("other.lst")) << "a check never writes";
}

TEST_F(MatchesGolden, RasterComparesPixelsOfTheCommittedPng) {
  Raster picture;
  picture.resize(8, 2);
  picture.pixels[3] = 14;
  writePng(picture, (dir_.path() / "map.png").string());
  EXPECT_TRUE(matchesGolden(dir_.path() / "map.png", picture));
  picture.pixels[8 + 7] = 1;
  const ::testing::AssertionResult differs = matchesGolden(dir_.path() / "map.png", picture);
  EXPECT_FALSE(differs);
  EXPECT_NE(std::string(differs.message()).find("(7, 1): expected colour 0, actual 1"),
            std::string::npos)
      << differs.message();
  EXPECT_FALSE(matchesGolden(dir_.path() / "none.png", picture));
}

TEST_F(MatchesGolden, TheUpdateSwitchWritesTheActualOutputInstead) {
  setenv(variable, "1", 1);
  dir_.write("screen.txt", "old\n");
  EXPECT_TRUE(matchesGolden(dir_.path() / "screen.txt", "new\n"));
  EXPECT_EQ(dir_.read("screen.txt"), "new\n");
  EXPECT_TRUE(matchesGolden(dir_.path() / "case/expected/exit-code", "0\n"));
  EXPECT_EQ(dir_.read("case/expected/exit-code"), "0\n");
  Raster picture;
  picture.resize(2, 2);
  picture.pixels[1] = 4;
  EXPECT_TRUE(matchesGolden(dir_.path() / "map.png", picture));
  unsetenv(variable);
  EXPECT_TRUE(matchesGolden(dir_.path() / "map.png", picture));
}

}  // namespace
}  // namespace wayplan
