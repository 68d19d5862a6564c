#include <gtest/gtest.h>

#include "screens/text_screens.h"
#include "support/harness.h"

namespace wayplan {
namespace {

using testing::ScriptRun;
using testing::TempDir;

TEST(TitleBox, IsDrawnCellByCell) {
  TempDir dir;
  ScriptRun run(dir, "");
  showTitleBox(run.platform().console);
  const TextScreen& t = run.machine().text;
  EXPECT_EQ(t.at(1, 1).ch, 201);
  EXPECT_EQ(t.at(80, 1).ch, 187);
  EXPECT_EQ(t.at(1, 5).ch, 200);
  EXPECT_EQ(t.at(80, 5).ch, 188);
  for (int x = 2; x <= 79; ++x) {
    EXPECT_EQ(t.at(x, 1).ch, 205);
    EXPECT_EQ(t.at(x, 5).ch, 205);
  }
  for (int y = 2; y <= 4; ++y) {
    EXPECT_EQ(t.at(1, y).ch, 186);
    EXPECT_EQ(t.at(80, y).ch, 186);
  }
  for (int y = 1; y <= 5; ++y)
    for (int x = 1; x <= 80; ++x) {
      EXPECT_EQ(t.at(x, y).fg, 0) << x << "," << y;
      EXPECT_EQ(t.at(x, y).bg, 7) << x << "," << y;
    }
  for (int y = 6; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) {
      EXPECT_EQ(t.at(x, y).ch, ' ');
      EXPECT_EQ(t.at(x, y).fg, 14);
      EXPECT_EQ(t.at(x, y).bg, 1);
    }
  EXPECT_EQ(t.windowTop, 6);
  EXPECT_EQ(t.cursorX, 1);
  EXPECT_EQ(t.cursorY, 6);
}

TEST(MissingConfiguration, StopsWithItsMessage) {
  TempDir dir;
  ScriptRun run(dir, "");
  const RunResult result = run.run();
  EXPECT_EQ(result.exitCode, exitMissingFile);
  EXPECT_EQ(result.note,
            "wayplan: wayplan.cfg: cannot open it in the current directory: No such file or "
            "directory");
  const auto rows = testing::screenRows(run.machine());
  EXPECT_EQ(rows[14].substr(0, 76),
            "    ** Make sure that the file <wayplan.cfg> is in the current directory! **");
  EXPECT_EQ(run.machine().text.bells, 1u);
  EXPECT_EQ(run.backend().pausedMilliseconds(), 3000);
}

}  // namespace
}  // namespace wayplan
