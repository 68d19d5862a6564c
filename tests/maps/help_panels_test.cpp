#include "maps/help_panels.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "maps/recording_surface.h"
#include "support/harness.h"

namespace wayplan {
namespace {

using testing::RecordingSurface;

enum class Panel { split, pickKeyboard, pickMouse };

// Rows of the first line, 3h, 4h, 5h, 6h, 7.5h, 8.5h, 9.5h, 10.5h, S - 4h and S - 3h.
using Rows = std::array<int, 11>;

struct PanelCase {
  const char* name;
  const char* screenMode;
  Rows rows;
};

void PrintTo(const PanelCase& c, std::ostream* out) {
  *out << c.name;
}

const std::vector<std::string> splitTexts = {
    "You can split the route",    "starting from the Depar-", "ture airport into as many",
    "parts as you desire.",       "You can then design the",  "route map by map, until",
    "you reach the Destination.", "Exit by pressing the",     "<#> key."};
const std::vector<std::string> keyboardTexts = {"Localize the respective", "next waypoint with the",
                                                "Cursor keys and then",    "press <CR>.",
                                                "Use the Space bar as",    "switch for viewing the",
                                                "range of the respective", "VOR.",
                                                "Leave map by pressing",   "the <#> key."};
const std::vector<std::string> mouseTexts = {"Localize the respective", "next waypoint with the",
                                             "Mouse cursor and press",  "the left button.",
                                             "Use the right Mouse",     "button as switch for",
                                             "viewing the range of",    "the respective VOR.",
                                             "Leave map by pressing",   "both Mouse buttons."};

class HelpPanel : public ::testing::TestWithParam<PanelCase> {};

void expectPanel(const PanelCase& c, Panel panel) {
  testing::TempDir dir;
  testing::ScriptRun run(dir, std::string("screen ") + c.screenMode + "\n");
  RecordingSurface surface(run.platform().surface);
  surface.enterGraphics();
  const int s = surface.maxY();
  const Ident start = "EGLL ";
  const std::vector<std::string>* texts = &splitTexts;
  std::vector<int> rows(c.rows.begin(), c.rows.end());
  if (panel == Panel::split) {
    showSplitHelp(surface, s, start);
    rows.erase(rows.begin() + 8);  // the split panel has no 10.5h line
  } else {
    texts = panel == Panel::pickMouse ? &mouseTexts : &keyboardTexts;
    showPickHelp(surface, s, panel == Panel::pickMouse, start);
  }
  ASSERT_EQ(surface.texts.size(), texts->size() + 1);
  EXPECT_EQ(surface.texts[0].text, "The route starts at EGLL.");
  for (std::size_t i = 0; i < surface.texts.size(); ++i) {
    const auto& t = surface.texts[i];
    if (i > 0) {
      EXPECT_EQ(t.text, (*texts)[i - 1]);
    }
    EXPECT_EQ(t.x, s + 15) << t.text;
    EXPECT_EQ(t.y, rows[i]) << t.text;
    EXPECT_EQ(t.charSize, 4) << t.text;
    EXPECT_EQ(t.horizontal, HorizontalJustify::left) << t.text;
    EXPECT_EQ(t.vertical, VerticalJustify::bottom) << t.text;
  }
  EXPECT_EQ(surface.horizontal, HorizontalJustify::left);
  EXPECT_EQ(surface.vertical, VerticalJustify::bottom);
}

TEST_P(HelpPanel, SplitPanelRows) {
  expectPanel(GetParam(), Panel::split);
}
TEST_P(HelpPanel, PickPanelRowsWithTheKeyboard) {
  expectPanel(GetParam(), Panel::pickKeyboard);
}
TEST_P(HelpPanel, PickPanelRowsWithTheMouse) {
  expectPanel(GetParam(), Panel::pickMouse);
}

const PanelCase panelCases[] = {
    {"S479", "640x480", {16, 48, 64, 80, 96, 120, 136, 152, 168, 415, 431}},
    {"S349", "640x350", {12, 36, 48, 60, 72, 90, 102, 114, 126, 301, 313}},
    // h = 7 (6.63); the half-unit rows round to even: 52.5, 59.5, 66.5, 73.5.
    {"S199", "640x200", {7, 21, 28, 35, 42, 52, 60, 66, 74, 171, 178}},
};

INSTANTIATE_TEST_SUITE_P(Panels, HelpPanel, ::testing::ValuesIn(panelCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HelpPanelFirstLine, ShowsTheFirstFourCharactersOfTheStartIdent) {
  const std::pair<const char*, const char*> cases[] = {
      {"EGLL ", "The route starts at EGLL."},
      {"ABC  ", "The route starts at ABC ."},
      {"KLAX1", "The route starts at KLAX."},
      {"AB", "The route starts at AB."},
  };
  testing::TempDir dir;
  testing::ScriptRun run(dir, "");
  for (const auto& [ident, expected] : cases) {
    RecordingSurface surface(run.platform().surface);
    showSplitHelp(surface, 479, ident);
    showPickHelp(surface, 479, true, ident);
    ASSERT_GE(surface.texts.size(), 2u);
    EXPECT_EQ(surface.texts.front().text, expected);
    EXPECT_EQ(surface.texts[splitTexts.size() + 1].text, expected);
  }
}

}  // namespace
}  // namespace wayplan
