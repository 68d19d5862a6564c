#include "maps/take_back.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/colours.h"
#include "platform/model/model_surface.h"
#include "platform/scripted/scripted_backend.h"

namespace wayplan {
namespace {

using picking::BeforePick;
using picking::Drawing;
using picking::TakeBack;

const Drawing lineAB{false, 10, 10, 50, 10, colour::yellow};
const Drawing lineBC{false, 50, 10, 50, 60, colour::yellow};
const Drawing circleB{true, 50, 10, 8, 0, colour::white};

BeforePick standing(std::size_t picks, std::size_t drawings) {
  BeforePick before;
  before.picks = picks;
  before.drawings = drawings;
  return before;
}

// Only actions that picked are taken back, each whole and once, the last first; what each drew
// is forgotten with it, and the start point (no action) stays.
TEST(TakeBack, TakesBackEachActionThatPickedLastFirst) {
  TakeBack takeBack;
  takeBack.beginAction(standing(1, 0));  // picks A, draws to B
  takeBack.actionPicks();
  takeBack.actionPicks();  // a second mark of the same click
  takeBack.remember(lineAB);
  takeBack.beginAction(standing(3, 1));  // a click on nothing
  EXPECT_FALSE(takeBack.actionPicked());
  takeBack.beginAction(standing(3, 1));  // picks C, draws to C and rings B
  takeBack.actionPicks();
  EXPECT_TRUE(takeBack.actionPicked());
  takeBack.remember(lineBC);
  takeBack.remember(circleB);
  ASSERT_EQ(takeBack.drawings(), 3u);

  const auto last = takeBack.undo();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->picks, 3u);
  EXPECT_EQ(takeBack.drawings(), 1u);
  const auto first = takeBack.undo();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->picks, 1u);
  EXPECT_EQ(takeBack.drawings(), 0u);
  EXPECT_FALSE(takeBack.undo()) << "the start point stays";
}

// What a held button draws poll after poll is kept once; a line of no length is kept only
// where it does not continue the line before.
TEST(TakeBack, KeepsEachDrawingOnce) {
  const struct {
    const char* name;
    std::vector<Drawing> drawn;
    std::size_t kept;
  } cases[] = {
      {"a line drawn again", {lineAB, lineAB, lineAB}, 1},
      {"a circle drawn again", {circleB, circleB}, 1},
      {"two lines in a row", {lineAB, lineBC}, 2},
      {"no length where the line ended", {lineAB, {false, 50, 10, 50, 10, colour::yellow}}, 1},
      {"no length elsewhere", {lineAB, {false, 70, 70, 70, 70, colour::yellow}}, 2},
      {"no length after a circle", {circleB, {false, 50, 10, 50, 10, colour::yellow}}, 2},
      {"a line after its circle", {lineAB, circleB, lineAB}, 3},
  };
  for (const auto& c : cases) {
    TakeBack takeBack;
    for (const Drawing& d : c.drawn) takeBack.remember(d);
    EXPECT_EQ(takeBack.drawings(), c.kept) << c.name;
  }
}

// Drawn again, in order and in their colours; a line leaves the circles' colour set, a circle
// the background, as the picking goes on drawing with them.
TEST(TakeBack, DrawsWhatItKeptAgainInOrder) {
  Machine machine;
  ScriptedBackend backend(parseScript(""));
  ModelSurface surface(machine, backend);
  surface.enterGraphics();
  TakeBack takeBack;
  takeBack.remember(lineAB);
  takeBack.remember(circleB);
  takeBack.remember(lineBC);
  takeBack.drawAgain(surface);
  EXPECT_EQ(machine.raster.at(30, 10), colour::yellow);
  EXPECT_EQ(machine.raster.at(50, 2), colour::white) << "the circle's top";
  EXPECT_EQ(machine.raster.at(50, 40), colour::yellow);
  EXPECT_EQ(surface.color(), picking::colourCircle);
  TakeBack::draw(surface, circleB);
  EXPECT_EQ(surface.color(), picking::colourBackground);
}

}  // namespace
}  // namespace wayplan
