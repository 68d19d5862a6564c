#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "maps/crosshair_index.h"
#include "maps/picking.h"
#include "platform/program_end.h"
#include "screens/mouse_gateway.h"
#include "screens/text_screens.h"
#include "support/harness.h"

namespace wayplan {
namespace {

using testing::ScriptRun;
using testing::TempDir;

// Records what picking draws, with the pointer's visibility at each route line; images are
// tagged with the rectangle they were taken from, so a test can see what is put back where.
class RecordingSurface : public Surface {
 public:
  explicit RecordingSurface(const Machine& machine) : machine_(machine) {}

  struct Line {
    int x1, y1, x2, y2, color, pointerVisibility;
    bool operator==(const Line&) const = default;
  };
  struct Circle {
    int x, y, radius, color;
    bool operator==(const Circle&) const = default;
  };
  std::vector<Line> lines;
  std::vector<Circle> circles;
  std::vector<std::string> images;  // "get x1,y1" and "put x,y <- x1,y1"
  int viewportRight = -1;

  int registerDriver(std::string_view) override { return 0; }
  int registerFont(std::string_view) override { return 0; }
  std::string errorText(int) const override { return {}; }
  void enterGraphics() override {}
  void leaveGraphics() override {}
  bool inGraphics() const override { return true; }
  int maxX() const override { return 639; }
  int maxY() const override { return 479; }
  void setViewport(int, int, int x2, int, bool) override { viewportRight = x2; }
  void clearViewport() override {}
  void setBackgroundColor(int) override {}
  void setColor(int color) override { color_ = color; }
  int color() const override { return color_; }
  void putPixel(int, int, int) override {}
  int getPixel(int, int) const override { return 0; }
  void line(int x1, int y1, int x2, int y2) override {
    lines.push_back({x1, y1, x2, y2, color_, machine_.mouse.visibility});
  }
  void rectangle(int, int, int, int) override {}
  void circle(int x, int y, int radius) override { circles.push_back({x, y, radius, color_}); }
  void setTextStyle(int) override {}
  void setTextJustify(HorizontalJustify, VerticalJustify) override {}
  void outTextXY(int, int, std::string_view) override {}
  int textWidth(std::string_view) const override { return 0; }
  int textHeight(std::string_view) const override { return 0; }
  std::uint32_t imageSize(int, int, int, int) const override { return 0; }
  Image getImage(int x1, int y1, int x2, int y2) const override {
    const std::string tag = std::to_string(x1) + "," + std::to_string(y1);
    const_cast<RecordingSurface*>(this)->images.push_back("get " + tag);
    return taggedImage(x2 - x1 + 1, y2 - y1 + 1, tag);
  }
  void putImage(int x, int y, const Image& image) override {
    images.push_back("put " + std::to_string(x) + "," + std::to_string(y) + " <- " +
                     std::string(image.pixels.begin(), image.pixels.end()));
  }

  static Image taggedImage(int width, int height, const std::string& tag) {
    return Image{width, height, std::vector<std::uint8_t>(tag.begin(), tag.end())};
  }

 private:
  const Machine& machine_;
  int color_ = 15;
};

// Records what picking reports over the map.
class RecordingOverlay : public Overlay {
 public:
  std::vector<std::string> log;
  void showCurrentMark(const CurrentMark& m) override {
    log.push_back("mark " + std::to_string(m.x) + "," + std::to_string(m.y) + " [" + m.label +
                  "] " + std::to_string(m.labelLeft) + "," + std::to_string(m.labelTop));
  }
  void clearCurrentMark() override { log.push_back("clear"); }
  void showEntry(std::string_view text) override {
    log.push_back("entry [" + std::string(text) + "]");
  }
  void closeEntry() override { log.push_back("close"); }
  // Each list shown, as "ID@x,y" with "!" for an off-map mark.
  std::vector<std::string> marksShown, pickedShown;
  void showMarks(const std::vector<CurrentMark>& marks) override {
    marksShown.push_back(listed(marks));
  }
  void showPicked(const std::vector<CurrentMark>& picked) override {
    pickedShown.push_back(listed(picked));
  }
  static std::string listed(const std::vector<CurrentMark>& marks) {
    std::string text;
    for (const CurrentMark& m : marks)
      text += (text.empty() ? "" : " ") + m.label + "@" + std::to_string(m.x) + "," +
              std::to_string(m.y) + (m.offMap ? "!" : "");
    return text;
  }
  std::vector<RouteStrip> strips;  // each strip shown
  bool stripShown = false;
  void showRouteStrip(const RouteStrip& strip) override {
    strips.push_back(strip);
    stripShown = true;
  }
  void clearRouteStrip() override { stripShown = false; }
  void showPromptHint(std::string_view) override {}
  void clearPromptHint() override {}
};

constexpr std::int16_t side = 479;

// The map of the keyboard and mouse cases: F is the start point; O lies off the map to the east
// (column maxX + 3) and P off it to the south (row S + 3); E shares B's row but comes first.
std::vector<ScreenMark> standardMarks() {
  return {{"F    ", 100, 300, 50}, {"A    ", 200, 200, 40}, {"E    ", 400, 250, 30},
          {"B    ", 300, 250, 20}, {"C    ", 300, 100, 10}, {"O    ", 642, 150, 60},
          {"P    ", 150, 482, 70}};
}

// One map picked over a script, with the start cursor placed as the map drawing leaves it.
class PickRun {
 public:
  PickRun(const std::string& script, const std::vector<ScreenMark>& marks)
      : run_(dir_, script),
        surface_(run_.machine()),
        platform_{run_.platform().console, surface_,
                  run_.platform().mouse,   run_.platform().files,
                  run_.platform().clock,   run_.platform().printer,
                  run_.platform().store,   overlay_},
        marks_(makeRecordList<ScreenMark>(run_.platform().store)) {
    for (const ScreenMark& mark : marks) marks_.push_back(mark);
    values_.mapSide = side;
    values_.startIdent = marks.front().ident;
    values_.mousePresent = resetMouse(platform_);
    const ScreenMark& start = marks.front();
    if (values_.mousePresent) {
      showMousePointer(platform_.mouse);
      moveMousePointer(platform_.mouse, start.x, start.y);
    } else {
      crossHair_.columnImage = RecordingSurface::taggedImage(1, side + 1, "start column");
      crossHair_.rowImage = RecordingSurface::taggedImage(side + 1, 1, "start row");
    }
  }

  std::vector<std::string> pick() {
    PickContext context;
    return pick(context);
  }
  std::vector<std::string> pick(PickContext& context) {
    const WaypointList picked = pickWaypoints(platform_, values_, marks_, crossHair_, context);
    std::vector<std::string> idents;
    for (const Waypoint& w : picked) {
      idents.push_back(w.ident.str());
      EXPECT_TRUE(w.airway.empty());
      EXPECT_EQ(w.north, 0);
      EXPECT_EQ(w.frequency, 0.0);
      EXPECT_EQ(w.range, 0);
    }
    return idents;
  }

  RecordingSurface& surface() { return surface_; }
  RecordingOverlay& overlay() { return overlay_; }
  ScriptRun& run() { return run_; }
  Platform& platform() { return platform_; }

 private:
  TempDir dir_;
  ScriptRun run_;
  RecordingSurface surface_;
  RecordingOverlay overlay_;
  Platform platform_;
  ScreenMarkList marks_;
  ProgramValues values_;
  CrossHair crossHair_;
};

std::vector<std::string> idents(std::initializer_list<const char*> names) {
  std::vector<std::string> result;
  for (const char* name : names)
    result.push_back(std::string(name) + std::string(5 - std::strlen(name), ' '));
  return result;
}

// The index must find what the walk finds: the same line and the first mark in list order on
// it, wrapping at both ends of the signed 16-bit range.
TEST(CrossHairIndex, FindsWhatThePlainWalkFinds) {
  struct Spread {
    const char* name;
    int low, high;
  };
  const Spread spreads[] = {{"crowded screen", 0, 40},
                            {"map and off-map lines", 0, 645},
                            {"whole 16-bit range", -32768, 32767}};
  std::mt19937 random(5);
  RecordStore store;
  for (const Spread& spread : spreads) {
    SCOPED_TRACE(spread.name);
    std::uniform_int_distribution<int> position(spread.low, spread.high);
    for (int set = 0; set < 12; ++set) {
      ScreenMarkList marks = makeRecordList<ScreenMark>(store);
      const int count = 1 + set * 3;
      for (int i = 0; i < count; ++i)
        marks.push_back({std::to_string(i), static_cast<std::int16_t>(position(random)),
                         static_cast<std::int16_t>(position(random)), 0});
      const CrossHairIndex index(marks);
      std::vector<std::int16_t> starts = {-32768, 32767, 0};
      for (const ScreenMark& mark : marks) starts.push_back(mark.x);
      for (int i = 0; i < 8; ++i) starts.push_back(static_cast<std::int16_t>(position(random)));
      for (const MarkAxis axis : {MarkAxis::column, MarkAxis::row})
        for (const std::int16_t from : starts)
          for (const int direction : {+1, -1}) {
            const auto expected = walkToMarkLine(marks, axis, from, direction);
            const auto actual = index.step(axis, from, direction);
            ASSERT_TRUE(expected && actual);
            ASSERT_EQ(actual->position, expected->position) << from << " " << direction;
            ASSERT_EQ(actual->mark->ident, expected->mark->ident) << from << " " << direction;
          }
    }
  }
  const ScreenMarkList none = makeRecordList<ScreenMark>(store);
  EXPECT_FALSE(CrossHairIndex(none).step(MarkAxis::column, 0, 1));
  EXPECT_FALSE(walkToMarkLine(none, MarkAxis::row, 0, -1));
}

struct PickCase {
  const char* name;
  const char* script;
  std::vector<std::string> picked;
};

// Each script picks its idents from the standard marks, uses up its events and leaves the
// viewport whole.
void expectPicks(std::span<const PickCase> cases) {
  for (const PickCase& c : cases) {
    SCOPED_TRACE(c.name);
    PickRun run(c.script, standardMarks());
    EXPECT_EQ(run.pick(), c.picked);
    EXPECT_EQ(run.run().backend().eventsLeft(), 0u);
    EXPECT_EQ(run.surface().viewportRight, 639);
  }
}

TEST(KeyboardPicking, PicksTheCurrentIdentWithEnter) {
  const PickCase cases[] = {
      {"leaving at once keeps the start point", "key #\n", idents({"F"})},
      {"<CR> before the first step picks nothing new", "key <Enter>\nkey <Enter>\nkey #\n",
       idents({"F"})},
      {"direct repeats refused, A-B-A kept",
       "key <Right>\nkey <Right>\nkey <Enter>\nkey <Enter>\nkey <Right>\nkey <Enter>\n"
       "key <Left>\nkey <Enter>\nkey #\n",
       idents({"F", "A", "B", "A"})},
      {"other keys are ignored",
       "key <Right>\nkey <Right>\nkey a\nkey <Home>\nkey <Enter>\nkey #\n", idents({"F", "A"})},
      {"a column takes its first mark, a row its first mark",
       "key <Right>\nkey <Right>\nkey <Right>\nkey <Enter>\nkey <Up>\nkey <Enter>\nkey #\n",
       idents({"F", "B", "E"})},
      {"off-map marks are reached by stepping and picked; beyond them nothing moves",
       "key <Right>\nkey <Right>\nkey <Right>\nkey <Right>\nkey <Right>\nkey <Enter>\n"
       "key <Right>\nkey <Enter>\nkey <Down>\nkey <Enter>\nkey <Down>\nkey <Enter>\nkey #\n",
       idents({"F", "O", "P"})},
      {"left from the leftmost column wraps to the rightmost", "key <Left>\nkey <Enter>\nkey #\n",
       idents({"F", "O"})},
      {"up from the top row wraps to the bottom row",
       "key <Up>\nkey <Up>\nkey <Up>\nkey <Up>\nkey <Up>\nkey <Enter>\nkey #\n",
       idents({"F", "P"})},
  };
  expectPicks(cases);
}

TEST(KeyboardPicking, DrawsRouteLinesAndMovesTheCrossHairOverItsSavedStrips) {
  PickRun run("key <Enter>\nkey <Right>\nkey <Down>\nkey <Enter>\nkey #\n", standardMarks());
  run.pick();
  using Line = RecordingSurface::Line;
  const std::vector<Line> expected = {
      {100, 300, 100, 300, 14, -1},  // <CR> before a step: a line of one point
      {150, 0, 150, side, 6, -1},    // column to P's column
      {0, 482, side, 482, 6, -1},    // row to P's row, off the map
      {100, 300, 150, 482, 14, -1},  // the route line to the cross-hair
  };
  EXPECT_EQ(run.surface().lines, expected);
  const std::vector<std::string> images = {"put 100,0 <- start column", "get 150,0",
                                           "put 0,300 <- start row",    "get 0,482",
                                           "put 150,0 <- 150,0",        "put 0,482 <- 0,482"};
  EXPECT_EQ(run.surface().images, images);
}

TEST(KeyboardPicking, SpaceTogglesTheRangeCirclesNearTheCrossHair) {
  using Circle = RecordingSurface::Circle;
  const std::vector<ScreenMark> marks = {
      {"F    ", 100, 300, 50}, {"G    ", 102, 298, 25}, {"A    ", 200, 200, 40}};
  struct CircleCase {
    const char* name;
    const char* script;
    std::vector<Circle> circles;
  };
  const CircleCase cases[] = {
      {"two marks near the cross-hair get different colours",
       "key <Space>\nkey #\n",
       {{100, 300, 50, 15}, {102, 298, 25, 7}}},
      {"each press flips",
       "key <Space>\nkey <Space>\nkey #\n",
       {{100, 300, 50, 15}, {102, 298, 25, 7}, {100, 300, 50, 15}, {102, 298, 25, 7}}},
      {"a single mark is drawn and wiped",
       "key <Right>\nkey <Right>\nkey <Up>\nkey <Up>\nkey <Space>\n"
       "key <Space>\nkey <Space>\nkey #\n",
       {{200, 200, 40, 15}, {200, 200, 40, 7}, {200, 200, 40, 15}}},
      {"no mark within 2 pixels: nothing", "key <Right>\nkey <Right>\nkey <Space>\nkey #\n", {}},
  };
  for (const CircleCase& c : cases) {
    SCOPED_TRACE(c.name);
    PickRun run(c.script, marks);
    run.pick();
    EXPECT_EQ(run.surface().circles, c.circles);
    EXPECT_EQ(run.run().backend().pausedMilliseconds(),
              100 * static_cast<long long>(c.circles.size()));
  }
}

TEST(KeyboardPicking, BreakEndsTheProgram) {
  PickRun run("key <Right>\nkey <Break>\n", standardMarks());
  try {
    run.pick();
    FAIL() << "the program went on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, 255);
  }
}

TEST(MousePicking, PicksMarksUnderTheLeftButton) {
  // The first mouse event is the pointer's position when the map starts.
  const PickCase cases[] = {
      {"within 6 pixels of the start mark picks it", "mouse present\nmove 106 294\npress both\n",
       idents({"F"})},
      {"further off picks nothing: the list stays empty",
       "mouse present\nmove 107 300\npress both\n",
       {}},
      {"a held button picks each mark once, A-B-A kept",
       "mouse present\nmove 100 300\nmove 201 199\npress left\nmove 202 200\nmove 303 247\n"
       "move 200 200\nrelease\npress both\n",
       idents({"F", "A", "B", "A"})},
      {"a click on empty space picks nothing",
       "mouse present\nmove 100 300\nmove 250 250\n"
       "press left\nrelease\npress both\n",
       idents({"F"})},
      {"the pointer on the last column or row reaches off-map marks",
       "mouse present\nmove 100 300\nmove 639 152\npress left\nrelease\nmove 152 479\n"
       "press left\nrelease\npress both\n",
       idents({"F", "O", "P"})},
      {"4 pixels short of an off-map mark is too far",
       "mouse present\nmove 100 300\nmove 638 150\npress left\nrelease\npress both\n",
       idents({"F"})},
  };
  expectPicks(cases);
}

TEST(MousePicking, DrawsEachLegWithThePointerHidden) {
  PickRun run(
      "mouse present\nmove 100 300\nmove 250 250\npress left\nrelease\nmove 200 200\n"
      "press left\nrelease\npress both\n",
      standardMarks());
  EXPECT_EQ(run.pick(), idents({"F", "A"}));
  using Line = RecordingSurface::Line;
  const std::vector<Line> expected = {{100, 300, 250, 250, 14, -1}, {250, 250, 200, 200, 14, -1}};
  EXPECT_EQ(run.surface().lines, expected);
  EXPECT_EQ(run.run().machine().mouse.visibility, 0);
}

TEST(MousePicking, RightButtonTogglesOnlyWhenReleasedAfterTheCircle) {
  PickRun run(
      "mouse present\nmove 100 300\nmove 201 201\npress right\nrelease\n"
      "press right\ndump held\nrelease\npress right\nrelease\npress right\nrelease\n"
      "move 400 400\npress right\nrelease\npress both\n",
      standardMarks());
  EXPECT_EQ(run.pick(), idents({"F"}));
  using Circle = RecordingSurface::Circle;
  const std::vector<Circle> expected = {
      {200, 200, 40, 15}, {200, 200, 40, 7}, {200, 200, 40, 7}, {200, 200, 40, 15}};
  EXPECT_EQ(run.surface().circles, expected);
  EXPECT_TRUE(run.surface().lines.empty());
}

TEST(Picking, KeysBesideTheMouseBackspaceAndTheIdEntry) {
  const PickCase cases[] = {
      {"mouse: # leaves the map", "mouse present\nmove 100 300\nkey #\n", idents({"F"})},
      {"mouse: a cursor key hands over and already steps; the start is not picked twice",
       "mouse present\nmove 100 300\nkey <Right>\nkey <Right>\nkey <Enter>\nkey #\n",
       idents({"F", "A"})},
      {"mouse: clicks, then keys from the last pick point",
       "mouse present\nmove 100 300\nmove 200 200\npress left\nrelease\nkey <Enter>\n"
       "key <Right>\nkey <Enter>\nkey #\n",
       idents({"F", "A", "B"})},
      {"mouse: Space hands over too", "mouse present\nmove 100 300\nkey <Space>\nkey #\n",
       idents({"F"})},
      {"mouse: other keys are ignored",
       "mouse present\nmove 100 300\nkey a\nkey <F1>\nmove 200 200\npress left\nrelease\n"
       "press both\n",
       idents({"F", "A"})},
      {"keys: Backspace takes back the last pick, which may then be picked again",
       "key <Right>\nkey <Right>\nkey <Enter>\nkey <Right>\nkey <Enter>\nkey <Backspace>\n"
       "key <Enter>\nkey #\n",
       idents({"F", "A", "B"})},
      {"keys: Backspace twice goes back to the start point and no further",
       "key <Right>\nkey <Right>\nkey <Enter>\nkey <Backspace>\nkey <Backspace>\n"
       "key <Backspace>\nkey #\n",
       idents({"F"})},
      {"mouse: Backspace takes back the last click's pick",
       "mouse present\nmove 100 300\nmove 200 200\npress left\nrelease\nmove 300 250\n"
       "press left\nrelease\nkey <Backspace>\npress both\n",
       idents({"F", "A"})},
      {"entry: a typed ID is picked, lower case typed upper", "key /\ntype b\nkey <Enter>\nkey #\n",
       idents({"F", "B"})},
      {"entry: an unknown ID stays for correcting; Esc closes",
       "key /\ntype q\nkey <Enter>\nkey <Backspace>\ntype c\nkey <Enter>\nkey /\ntype a\n"
       "key <Esc>\nkey /\ntype a\nkey /\nkey #\n",
       idents({"F", "C"})},
      {"entry: map keys go into the entry, at most five characters kept",
       "key /\nkey #\nkey <Right>\nkey <Space>\ntype aaaaaaa\nkey <Enter>\nkey <Esc>\nkey #\n",
       idents({"F"})},
      {"entry: an off-map mark is picked like any other", "key /\ntype p\nkey <Enter>\nkey #\n",
       idents({"F", "P"})},
      {"entry: the ident picked last is refused again",
       "key /\ntype a\nkey <Enter>\nkey /\ntype a\nkey <Enter>\nkey #\n", idents({"F", "A"})},
      {"entry in the mouse loop picks as a click on the mark",
       "mouse present\nmove 100 300\nkey /\ntype a\nkey <Enter>\npress both\n", idents({"F", "A"})},
  };
  expectPicks(cases);
}

// A VOR and an ILS of one field, 2 pixels apart: a click takes both, a typed ID only its own.
std::vector<ScreenMark> coLocatedMarks() {
  return {{"F    ", 100, 300, 50},
          {"VOR  ", 200, 200, 40},
          {"ILS  ", 202, 201, 10},
          {"B    ", 300, 250, 20}};
}

TEST(Picking, EveryInputAddsWhatItNamesAndBackspaceTakesBackWholeActions) {
  struct ActionCase {
    const char* name;
    const char* script;
    std::vector<std::string> picked;
    unsigned bells;
  };
  const ActionCase cases[] = {
      {"a click on the pair picks both",
       "mouse present\nmove 100 300\n"
       "move 201 200\nclick left\npress both\n",
       idents({"F", "VOR", "ILS"}), 0},
      {"mouse: a typed ID picks exactly its mark",
       "mouse present\nmove 100 300\nkey /\ntype ils\nkey <Enter>\npress both\n",
       idents({"F", "ILS"}), 0},
      {"keys: a typed ID picks exactly its mark", "key /\ntype vor\nkey <Enter>\nkey #\n",
       idents({"F", "VOR"}), 0},
      {"Backspace after a click that picked two takes both back",
       "mouse present\nmove 100 300\nmove 300 250\nclick left\nmove 201 200\nclick left\n"
       "key <Backspace>\npress both\n",
       idents({"F", "B"}), 0},
      {"a held press over both marks is one action",
       "mouse present\nmove 100 300\nmove 300 250\npress left\nmove 150 150\n"
       "move 201 200\nrelease\nkey <Backspace>\npress both\n",
       idents({"F"}), 0},
      {"a miss is no action: Backspace takes back the pick before it",
       "mouse present\nmove 100 300\nmove 300 250\nclick left\nmove 50 50\nclick left\n"
       "key <Backspace>\npress both\n",
       idents({"F"}), 1},
      {"a click on the mark picked last picks nothing and rings",
       "mouse present\nmove 100 300\nmove 300 250\nclick left\nclick left\npress both\n",
       idents({"F", "B"}), 1},
      {"a press that starts on empty space and reaches a mark is no miss",
       "mouse present\nmove 100 300\nmove 250 250\npress left\nmove 300 250\nrelease\n"
       "press both\n",
       idents({"F", "B"}), 0},
  };
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(c.name);
    PickRun run(c.script, coLocatedMarks());
    EXPECT_EQ(run.pick(), c.picked);
    EXPECT_EQ(run.run().machine().text.bells, c.bells);
    EXPECT_EQ(run.run().backend().eventsLeft(), 0u);
  }
}

TEST(Picking, ATypedIdWithTheMouseDrawsItsLineToItsMark) {
  PickRun run("mouse present\nmove 100 300\nkey /\ntype ils\nkey <Enter>\npress both\n",
              coLocatedMarks());
  EXPECT_EQ(run.pick(), idents({"F", "ILS"}));
  using Line = RecordingSurface::Line;
  const std::vector<Line> expected = {{100, 300, 202, 201, 14, -1}};
  EXPECT_EQ(run.surface().lines, expected);
  EXPECT_EQ(run.run().machine().mouse.x, 202);
  EXPECT_EQ(run.run().machine().mouse.y, 201);
}

TEST(Picking, BackspaceBringsBackTheLinesAndThePickPointOfTheActionTakenBack) {
  // Picks B, then the pair by one click, misses, takes back: the map keeps only the line to B
  // and the next line starts at B.
  PickRun run(
      "mouse present\nmove 100 300\nmove 300 250\nclick left\nmove 201 200\nclick left\n"
      "move 50 50\nclick left\nkey <Backspace>\nmove 202 201\nclick left\npress both\n",
      coLocatedMarks());
  PickContext context;
  context.mapImage = RecordingSurface::taggedImage(640, 480, "map");
  EXPECT_EQ(run.pick(context), idents({"F", "B", "VOR", "ILS"}));
  using Line = RecordingSurface::Line;
  const std::vector<Line>& lines = run.surface().lines;
  ASSERT_GE(lines.size(), 2u);
  const std::vector<Line> tail(lines.end() - 2, lines.end());
  const std::vector<Line> expected = {{100, 300, 300, 250, 14, -1},   // drawn again: to B
                                      {300, 250, 202, 201, 14, -1}};  // the next click, from B
  EXPECT_EQ(tail, expected);
}

TEST(Picking, TheHighlightStandsOnTheLastPickAfterEveryHandOver) {
  struct HandOverCase {
    const char* name;
    const char* script;
    std::vector<std::string> picked;
    std::string firstMark;  // the first highlight shown
  };
  const HandOverCase cases[] = {
      {"Space after a click",
       "mouse present\nmove 100 300\nmove 200 200\nclick left\n"
       "key <Space>\nkey <Enter>\nkey #\n",
       idents({"F", "A"}), "mark 200,200 [A] 208,202"},
      {"Enter before any click: the start point, not picked again",
       "mouse present\nmove 100 300\nkey <Enter>\nkey <Enter>\nkey #\n", idents({"F"}),
       "mark 100,300 [F] 108,302"},
      {"after a miss the crossing holds no mark: no highlight until a step",
       "mouse present\nmove 100 300\nmove 50 50\nclick left\nkey <Space>\nkey <Right>\n"
       "key #\n",
       idents({"F"}), "mark 100,300 [F] 108,302"},
      {"keys alone: the start point where the cross-hair starts", "key <Enter>\nkey #\n",
       idents({"F"}), "mark 100,300 [F] 108,302"},
  };
  for (const HandOverCase& c : cases) {
    SCOPED_TRACE(c.name);
    PickRun run(c.script, standardMarks());
    EXPECT_EQ(run.pick(), c.picked);
    ASSERT_FALSE(run.overlay().log.empty());
    EXPECT_EQ(run.overlay().log.front(), c.firstMark);
  }
}

TEST(Picking, EveryMapLeftMarksTheButtonsHeldForTheNext) {
  const char* const scripts[] = {
      "mouse present\nmove 100 300\nkey #\n",
      "mouse present\nmove 100 300\nkey <Right>\nkey #\n",
      "mouse present\nmove 100 300\npress both\n",
  };
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    PickRun run(script, standardMarks());
    PickContext context;
    run.pick(context);
    EXPECT_TRUE(context.buttonsHeld);
  }
  PickRun keys("key #\n", standardMarks());
  PickContext context;
  keys.pick(context);
  EXPECT_FALSE(context.buttonsHeld);
}

TEST(Picking, SwitchingToTheKeysHidesThePointerAndPutsUpTheCrossHair) {
  PickRun run("mouse present\nmove 100 300\nmove 200 200\npress left\nrelease\nkey <Down>\nkey #\n",
              standardMarks());
  EXPECT_EQ(run.pick(), idents({"F", "A"}));
  EXPECT_EQ(run.run().machine().mouse.visibility, -1);
  const std::vector<std::string> images = {"get 200,0", "get 0,200",          "put 0,200 <- 0,200",
                                           "get 0,250", "put 200,0 <- 200,0", "put 0,250 <- 0,250"};
  EXPECT_EQ(run.surface().images, images);
}

TEST(Picking, TheCurrentMarkAndTheEntryAreShownOverTheMap) {
  PickRun run(
      "key <Right>\nkey <Right>\nkey <Up>\nkey /\ntype cx\nkey <Backspace>\nkey <Enter>\n"
      "key #\n",
      standardMarks());
  EXPECT_EQ(run.pick(), idents({"F", "C"}));
  // The start point is shown where the cross-hair starts. P lies off the map: its label is
  // given where it would stand, so the presentation can name it; the others' labels start where
  // the map wrote them. While the entry is open the highlight follows the typed ID (none for
  // the empty text or "CX"), and it is the cross-hair's again once the entry has picked.
  const std::vector<std::string> log = {"mark 100,300 [F] 108,302",
                                        "mark 150,482 [P] 158,484",
                                        "mark 200,200 [A] 208,202",
                                        "mark 400,250 [E] 408,252",
                                        "entry []",
                                        "clear",
                                        "entry [C]",
                                        "mark 300,100 [C] 308,102",
                                        "entry [CX]",
                                        "clear",
                                        "entry [C]",
                                        "mark 300,100 [C] 308,102",
                                        "close",
                                        "mark 300,100 [C] 308,102",
                                        "clear"};
  EXPECT_EQ(run.overlay().log, log);
  EXPECT_EQ(run.run().machine().text.bells, 0u);

  PickRun unknown("key /\ntype zz\nkey <Enter>\nkey <Enter>\nkey <Esc>\nkey #\n", standardMarks());
  unknown.pick();
  EXPECT_EQ(unknown.run().machine().text.bells, 2u);
}

TEST(Picking, TheMarksInViewAndThePickedMarksAreShownUntilTheMapIsLeft) {
  const std::string allMarks =
      "F@100,300 A@200,200 E@400,250 B@300,250 C@300,100 O@642,150! P@150,482!";
  struct OverlayCase {
    const char* name;
    const char* script;
    std::vector<std::string> picked;
  };
  const OverlayCase cases[] = {
      {"keys: the start point, each pick, an off-map pick, a take-back",
       "key <Right>\nkey <Right>\nkey <Enter>\nkey <Left>\nkey <Left>\nkey <Left>\nkey <Enter>\n"
       "key <Backspace>\nkey #\n",
       {"F@100,300", "F@100,300 A@200,200", "F@100,300 A@200,200 O@642,150!", "F@100,300 A@200,200",
        ""}},
      {"mouse: the pointer's start pick, a click, a take-back",
       "mouse present\nmove 100 300\nmove 201 199\npress left\nrelease\nkey <Backspace>\n"
       "press both\n",
       {"F@100,300", "F@100,300 A@200,200", "F@100,300", ""}},
      {"mouse: nothing picked at all", "mouse present\nmove 50 50\npress both\n", {""}},
  };
  for (const OverlayCase& c : cases) {
    SCOPED_TRACE(c.name);
    PickRun run(c.script, standardMarks());
    run.pick();
    EXPECT_EQ(run.overlay().marksShown, (std::vector<std::string>{allMarks, ""}));
    EXPECT_EQ(run.overlay().pickedShown, c.picked);
    ASSERT_FALSE(run.overlay().strips.empty());
    EXPECT_FALSE(run.overlay().stripShown) << "the strip goes with the map";
  }
}

TEST(Picking, BackspaceDrawsTheMapAgainWithTheRemainingLines) {
  PickRun run(
      "key <Right>\nkey <Right>\nkey <Enter>\nkey <Right>\nkey <Enter>\nkey <Backspace>\n"
      "key #\n",
      standardMarks());
  PickContext context;
  context.mapImage = RecordingSurface::taggedImage(640, 480, "map");
  EXPECT_EQ(run.pick(context), idents({"F", "A"}));
  using Line = RecordingSurface::Line;
  const std::vector<Line>& lines = run.surface().lines;
  ASSERT_GE(lines.size(), 3u);
  const std::vector<Line> tail(lines.end() - 3, lines.end());
  const std::vector<Line> expected = {
      {100, 300, 200, 300, 14, -1}, {300, 0, 300, side, 6, -1}, {0, 300, side, 300, 6, -1}};
  EXPECT_EQ(tail, expected);
  const std::vector<std::string>& images = run.surface().images;
  EXPECT_NE(std::find(images.begin(), images.end(), "put 0,0 <- map"), images.end());
}

TEST(Picking, ButtonsStillDownFromTheMapBeforeCountOnlyOnceReleased) {
  const char* script =
      "mouse present\npress both\nmove 200 200\nrelease\nmove 300 250\npress left\nrelease\n"
      "press both\n";
  PickRun held(script, standardMarks());
  PickContext context;
  context.buttonsHeld = true;
  EXPECT_EQ(held.pick(context), idents({"F", "B"}));
  EXPECT_TRUE(context.buttonsHeld);

  PickRun fresh(script, standardMarks());
  EXPECT_EQ(fresh.pick(), idents({"F"}));
}

// One map of a route: its start ident and what was picked on it.
struct MapPicks {
  const char* start;
  std::vector<std::string> picks;
};

struct RouteCase {
  const char* name;
  std::vector<MapPicks> maps;
  std::vector<std::string> route;
};

std::vector<std::string> routeOf(const WaypointList& route) {
  std::vector<std::string> result;
  for (const Waypoint& w : route) result.push_back(w.ident.str());
  return result;
}

WaypointList listOf(RecordStore& store, const std::vector<std::string>& identsOfList) {
  WaypointList list = makeRecordList<Waypoint>(store);
  for (const std::string& ident : identsOfList) {
    Waypoint w;
    w.ident = ident;
    list.push_back(w);
  }
  return list;
}

TEST(AppendPicked, JoinsTheMapsAtTheirCommonPoint) {
  const RouteCase cases[] = {
      {"one map", {{"F", {"F", "A", "D"}}}, {"F", "A", "D"}},
      {"two maps meeting at X",
       {{"F", {"F", "A", "X"}}, {"X", {"X", "B", "D"}}},
       {"F", "A", "X", "B", "D"}},
      {"a map ended short of its end point keeps its picks",
       {{"F", {"F", "A"}}, {"X", {"X", "B", "D"}}},
       {"F", "A", "X", "B", "D"}},
      {"a map left at once keeps the route's point before it",
       {{"F", {"F"}}, {"X", {"X", "B", "D"}}},
       {"F", "X", "B", "D"}},
      {"a later map with nothing picked replaces nothing",
       {{"F", {"F", "A", "X"}}, {"X", {}}, {"Y", {"Y", "D"}}},
       {"F", "A", "X", "Y", "D"}},
      {"a later map whose start was not picked appends all",
       {{"F", {"F", "A", "X"}}, {"X", {"B", "D"}}},
       {"F", "A", "X", "B", "D"}},
      {"nothing on the first map: the next map's picks are appended",
       {{"F", {}}, {"X", {"X", "B", "D"}}},
       {"X", "B", "D"}},
      {"nothing anywhere", {{"F", {}}, {"X", {}}}, {}},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ScriptRun run(dir, "");
    RecordStore& store = run.platform().store;
    WaypointList route = makeRecordList<Waypoint>(store);
    std::uint8_t mapNumber = 1;
    for (const MapPicks& map : c.maps)
      appendPicked(run.platform(), mapNumber++, Ident(map.start), listOf(store, map.picks), route);
    EXPECT_EQ(routeOf(route), c.route);
  }
}

TEST(CompleteRoute, RunsFromTheDepartureToTheDestination) {
  struct EndsCase {
    const char* name;
    std::vector<std::string> designed;
    std::vector<std::string> route;
  };
  const EndsCase cases[] = {
      {"a whole route stays as it is", {"F", "A", "D"}, {"F", "A", "D"}},
      {"the last map left short of the destination", {"F", "A"}, {"F", "A", "D"}},
      {"the departure not picked on the first map", {"A", "D"}, {"F", "A", "D"}},
      {"both ends missing", {"A"}, {"F", "A", "D"}},
      {"nothing picked at all", {}, {"F", "D"}},
      {"a route that only passes the destination", {"F", "D", "A"}, {"F", "D", "A", "D"}},
  };
  for (const EndsCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ScriptRun run(dir, "");
    WaypointList route = listOf(run.platform().store, c.designed);
    completeRoute(run.platform(), Ident("F"), Ident("D"), route);
    EXPECT_EQ(routeOf(route), c.route);
  }
}

TEST(CompleteRoute, StopsWhenTheEndsFindNoMemory) {
  TempDir dir;
  ScriptRun run(dir, "");
  RecordStore& store = run.platform().store;
  WaypointList route = listOf(store, {"A"});
  ASSERT_TRUE(store.take(store.freeBytes()));
  try {
    completeRoute(run.platform(), Ident("F"), Ident("D"), route);
    FAIL() << "no stop";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, exitNoMemory);
  }
  EXPECT_NE(testing::screenRows(run.machine())[9].find(memoryMessageNodes), std::string::npos);
}

TEST(Picking, StopsWhenThePicksFindNoMemory) {
  PickRun run("key #\n", standardMarks());
  RecordStore& store = run.platform().store;
  ASSERT_TRUE(store.take(store.freeBytes()));
  try {
    run.pick();
    FAIL() << "no stop";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, exitNoMemory);
  }
  EXPECT_NE(testing::screenRows(run.run().machine())[9].find(memoryMessageNodes),
            std::string::npos);
}

}  // namespace
}  // namespace wayplan
