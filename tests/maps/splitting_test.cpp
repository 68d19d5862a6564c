#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "maps/splitting.h"
#include "platform/model/png.h"
#include "platform/program_end.h"
#include "screens/mouse_gateway.h"
#include "screens/text_screens.h"
#include "support/harness.h"

namespace wayplan {
namespace {

using testing::ScriptRun;
using testing::TempDir;

// Waypoints named by their idents, each on its own grid point so that copies can be told apart
// from each other by their fields.
WaypointList chainOf(RecordStore& store, const std::vector<std::string>& idents) {
  WaypointList chain = makeRecordList<Waypoint>(store);
  int n = 0;
  for (const std::string& ident : idents) {
    Waypoint w;
    w.ident = ident;
    w.north = 1000 + 10 * n;
    w.east = 2000 + 10 * n;
    w.frequency = 110.0 + n;
    w.range = static_cast<std::int16_t>(40 + n);
    w.height = 100 * n;
    ++n;
    chain.push_back(w);
  }
  return chain;
}

std::vector<std::string> identsOf(const WaypointList& chain) {
  std::vector<std::string> idents;
  for (const Waypoint& w : chain) idents.push_back(w.ident.str());
  return idents;
}

ScreenMarkList marksOf(RecordStore& store, const WaypointList& chain) {
  ScreenMarkList marks = makeRecordList<ScreenMark>(store);
  std::int16_t x = 20;
  for (const Waypoint& w : chain) marks.push_back({w.ident, x += 20, 100, 10});
  return marks;
}

struct SplitCase {
  const char* name;
  std::vector<std::string> chain;
  std::string node;
  std::vector<std::string> lastSheet;
  std::vector<std::string> newSheet;
};

// The identity of a waypoint is its node: the cut sheet keeps its records (only the order
// changes), the new sheet is made of copies.
TEST(SplitSheet, CutsTheLastSheetAtTheNode) {
  const SplitCase cases[] = {
      {"cut inside the chain",
       {"F", "A", "B", "X", "C", "D"},
       "X",
       {"F", "A", "B", "C", "D", "X"},
       {"X", "F", "A", "B", "C", "D"}},
      {"cut at the end point", {"F", "A", "D"}, "D", {"F", "A", "D"}, {"D", "F", "A"}},
      {"two marks apart",
       {"F", "X", "A", "X", "C"},
       "X",
       {"F", "A", "C", "X"},
       {"X", "F", "A", "C"}},
      {"two neighbours", {"F", "X", "X", "C"}, "X", {"F", "X", "C", "X"}, {"X", "F", "X", "C"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ScriptRun run(dir, "");
    WaypointList navaidList = chainOf(run.platform().store, c.chain);
    std::vector<const Waypoint*> before;
    for (const Waypoint& w : navaidList) before.push_back(&w);
    MapSheetList sheets{{&navaidList}, {}};

    splitSheet(run.platform(), c.node, sheets);

    ASSERT_EQ(sheets.chains.size(), 2u);
    EXPECT_EQ(sheets.chains[0], &navaidList);
    EXPECT_EQ(identsOf(navaidList), c.lastSheet);
    EXPECT_EQ(identsOf(*sheets.chains[1]), c.newSheet);
    for (const Waypoint& w : navaidList)
      EXPECT_NE(std::find(before.begin(), before.end(), &w), before.end()) << "record replaced";
    EXPECT_EQ(&navaidList.front(), before.front());
    for (const Waypoint& copy : *sheets.chains[1])
      EXPECT_EQ(std::find(before.begin(), before.end(), &copy), before.end()) << "not a copy";
  }
}

TEST(SplitSheet, CopiesEveryFieldAndSplitsTheLastSheetOnly) {
  TempDir dir;
  ScriptRun run(dir, "");
  WaypointList navaidList = chainOf(run.platform().store, {"F", "A", "B", "D"});
  navaidList.back().airway = "J5";
  navaidList.back().variation = 2.5;
  navaidList.back().radialOut = 12;
  navaidList.back().radialIn = 192;
  navaidList.back().legDistance = 77;
  MapSheetList sheets{{&navaidList}, {}};

  splitSheet(run.platform(), "B", sheets);  // F A D B | B F A D
  splitSheet(run.platform(), "A", sheets);  // B F D A | A B F D

  ASSERT_EQ(sheets.chains.size(), 3u);
  EXPECT_EQ(identsOf(navaidList), (std::vector<std::string>{"F", "A", "D", "B"}));
  EXPECT_EQ(identsOf(*sheets.chains[1]), (std::vector<std::string>{"B", "F", "D", "A"}));
  EXPECT_EQ(identsOf(*sheets.chains[2]), (std::vector<std::string>{"A", "B", "F", "D"}));
  const Waypoint& d = sheets.chains[2]->back();
  const Waypoint& original = *std::next(navaidList.begin(), 2);
  EXPECT_NE(&d, &original);
  EXPECT_EQ(d.airway, original.airway);
  EXPECT_EQ(d.north, original.north);
  EXPECT_EQ(d.east, original.east);
  EXPECT_EQ(d.frequency, original.frequency);
  EXPECT_EQ(d.variation, original.variation);
  EXPECT_EQ(d.radialOut, original.radialOut);
  EXPECT_EQ(d.radialIn, original.radialIn);
  EXPECT_EQ(d.legDistance, original.legDistance);
  EXPECT_EQ(d.range, original.range);
  EXPECT_EQ(d.height, original.height);
}

TEST(SplitSheet, AnIdOnlyTheFirstWaypointCarriesChangesNothing) {
  TempDir dir;
  ScriptRun run(dir, "");
  WaypointList navaidList = chainOf(run.platform().store, {"F", "A", "D"});
  MapSheetList sheets{{&navaidList}, {}};
  splitSheet(run.platform(), "F", sheets);
  EXPECT_EQ(sheets.chains.size(), 1u);
  EXPECT_EQ(identsOf(navaidList), (std::vector<std::string>{"F", "A", "D"}));
}

// The store is filled so that only `roomFor` more waypoint records fit.
TEST(SplitSheet, StopsWhenTheCopyFindsNoMemory) {
  struct MemoryCase {
    const char* name;
    int roomFor;
    std::string_view message;
  };
  const MemoryCase cases[] = {{"first copy", 0, memoryMessageMaps},
                              {"a later copy", 2, memoryMessageNodes}};
  for (const MemoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ScriptRun run(dir, "");
    RecordStore& store = run.platform().store;
    WaypointList navaidList = chainOf(store, {"F", "A", "B", "D"});
    MapSheetList sheets{{&navaidList}, {}};
    const std::size_t freeBefore = store.freeBytes();
    navaidList.push_back(Waypoint{});
    const std::size_t perRecord = freeBefore - store.freeBytes();
    navaidList.pop_back();
    ASSERT_TRUE(store.take(store.freeBytes() - c.roomFor * perRecord));

    try {
      splitSheet(run.platform(), "B", sheets);
      FAIL() << "no stop";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.code, exitNoMemory);
    }
    const auto rows = testing::screenRows(run.machine());
    EXPECT_NE(rows[9].find(c.message), std::string::npos) << rows[9];
    EXPECT_EQ(sheets.chains.size(), 1u);
  }
}

// The split question over a map of the chain F, ABC, AB, Q<0>K, D (end point D).
class SplitDialogue {
 public:
  explicit SplitDialogue(const std::string& script) : run_(dir_, script) {
    Platform& platform = run_.platform();
    platform.surface.enterGraphics();
    values_.mapSide = static_cast<std::int16_t>(platform.surface.maxY());
    values_.mousePresent = resetMouse(platform);
    if (values_.mousePresent) showMousePointer(platform.mouse);  // as the map left it
    chain_ =
        chainOf(platform.store, {"F    ", "ABC  ", "AB   ", std::string("Q\0K  ", 5), "D    "});
    marks_ = marksOf(platform.store, chain_);
  }

  bool ask() { return askSplit(run_.platform(), marks_, chain_, values_, nodeId); }
  ScriptRun& run() { return run_; }
  const TempDir& dir() const { return dir_; }

  Ident nodeId = "D    ";

 private:
  TempDir dir_;
  ScriptRun run_;
  ProgramValues values_;
  WaypointList chain_{RecordAllocator<Waypoint>(run_.platform().store)};
  ScreenMarkList marks_{RecordAllocator<ScreenMark>(run_.platform().store)};
};

TEST(AskSplit, ReadsTheAnswerAndTheNodeId) {
  struct DialogueCase {
    const char* name;
    const char* script;
    bool split;
    std::string nodeId;
  };
  const DialogueCase cases[] = {
      {"no keeps the end point", "key n\nkey x\n", false, "D    "},
      {"any other key is a no", "key <Esc>\nkey x\n", false, "D    "},
      {"yes and three letters", "key y\ntype abc\nkey <Enter>\nkey x\n", true, "ABC  "},
      {"keys before <CR> cannot correct", "key Y\ntype abcd\nkey <Backspace>\nkey <Enter>\nkey x\n",
       true, "ABC  "},
      {"a two-letter ident", "key y\ntype ab\nkey <Space>\nkey <Enter>\nkey x\n", true, "AB   "},
      {"a cursor key counts as two characters", "key y\nkey q\nkey <Left>\nkey <Enter>\nkey x\n",
       true, std::string("Q\0K  ", 5)},
      {"a wrong ID asks again, and a yes then takes a new ID",
       "key y\ntype zzz\nkey <Enter>\nkey y\ntype ab\nkey <Space>\nkey <Enter>\nkey x\n", true,
       "AB   "},
      {"an ID only the start point carries asks again",
       "key y\ntype f\nkey <Space>\nkey <Space>\nkey <Enter>\nkey y\ntype abc\n"
       "key <Enter>\nkey x\n",
       true, "ABC  "},
      {"after a wrong ID a no goes on with the end point",
       "key y\ntype zzz\nkey <Enter>\nkey n\nkey x\n", false, "D    "},
      {"after a wrong ID any answer but Y goes on",
       "key y\ntype zzz\nkey <Enter>\nkey <Esc>\nkey x\n", false, "D    "},
      {"<CR> is taken as the third character; a no then goes on",
       "key y\ntype ab\nkey <Enter>\nkey <Enter>\nkey n\nkey x\n", false, "D    "},
      {"Backspace and Esc are taken as characters, then a no",
       "key y\nkey a\nkey <Backspace>\nkey <Esc>\nkey <Enter>\nkey N\nkey x\n", false, "D    "},
      {"after the start point's ID a no goes on",
       "key y\ntype f\nkey <Space>\nkey <Space>\nkey <Enter>\nkey n\nkey x\n", false, "D    "},
  };
  for (const DialogueCase& c : cases) {
    SCOPED_TRACE(c.name);
    SplitDialogue dialogue(c.script);
    EXPECT_EQ(dialogue.ask(), c.split);
    EXPECT_EQ(dialogue.nodeId.str(), c.nodeId);
    EXPECT_EQ(dialogue.run().backend().eventsLeft(), 1u) << "too many or too few keys read";
  }
}

// Under the prompt the presentation says what the entry takes and, after an ID it could not
// take, why; the hint is gone when the dialogue ends.
TEST(AskSplit, TheHintSaysWhatTheIdTakesAndWhyItWasNotTaken) {
  struct HintCase {
    const char* name;
    const char* script;
    std::string hint;  // as the dump taken at the next question shows it
  };
  const HintCase cases[] = {
      {"while the ID is typed", "key y\nkey a\ndump hint\ntype bc\nkey <Enter>\n",
       "Three characters, a blank after a two-letter ID, then Enter"},
      {"<CR> taken as the third character",
       "key y\ntype v3\nkey <Enter>\nkey <Enter>\ndump hint\nkey n\n",
       "V3^M is on no mark: Y tries again, N goes on"},
      {"Esc and a cursor key taken", "key y\nkey <Esc>\nkey <Up>\nkey <Enter>\ndump hint\nkey n\n",
       "^[^@H is on no mark: Y tries again, N goes on"},
      {"the start point's ID",
       "key y\ntype f\nkey <Space>\nkey <Space>\nkey <Enter>\ndump hint\nkey n\n",
       "F starts this map: Y tries again, N goes on"},
  };
  for (const HintCase& c : cases) {
    SCOPED_TRACE(c.name);
    SplitDialogue dialogue(c.script);
    dialogue.ask();
    std::ifstream dump(dialogue.dir().path() / "hint.overlay.txt");
    std::string line;
    while (std::getline(dump, line) && line.rfind("hint: ", 0) != 0) {
    }
    EXPECT_EQ(line, "hint: \"" + c.hint + "\"");
    EXPECT_FALSE(dialogue.run().machine().overlay.hintShown);
  }
}

// The dialogue draws in brown over the panel and puts the panel back as it was, also after a
// wrong ID and its repeated question.
TEST(AskSplit, ShowsTheQuestionAndRestoresThePanel) {
  SplitDialogue dialogue(
      "dump asking\nkey y\ntype zz\ndump typing\nkey z\nkey <Enter>\nkey y\ntype abc\n"
      "key <Enter>\n");
  Machine& machine = dialogue.run().machine();
  const int h = 16;  // 479 / 30, rounded
  const auto region = [&](const Raster& raster) {
    std::vector<std::uint8_t> pixels;
    for (int y = 10 * h; y <= 15 * h; ++y)
      for (int x = 479 + 10; x < raster.width; ++x) pixels.push_back(raster.at(x, y));
    return pixels;
  };
  Surface& surface = dialogue.run().platform().surface;
  surface.setColor(3);
  surface.rectangle(479 + 12, 10 * h + 2, 600, 15 * h - 2);  // something for the restore to keep
  const std::vector<std::uint8_t> before = region(machine.raster);
  ASSERT_TRUE(dialogue.ask());
  EXPECT_EQ(region(machine.raster), before);
  for (const char* name : {"asking", "typing"}) {
    Raster dump;
    ASSERT_TRUE(readPng((dialogue.dir().path() / (std::string(name) + ".png")).string(), dump));
    const std::vector<std::uint8_t> shown = region(dump);
    EXPECT_GT(std::count(shown.begin(), shown.end(), 6), 50) << name;
  }
}

TEST(AskSplit, HashAndBreakEndTheProgram) {
  struct EndCase {
    const char* name;
    const char* script;
    int code;
  };
  const EndCase cases[] = {{"hash at the question", "key #\n", 0},
                           {"hash after a wrong ID", "key y\ntype zzz\nkey <Enter>\nkey #\n", 0},
                           {"break at the node ID", "key y\nkey a\nkey <Break>\n", 255}};
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    SplitDialogue dialogue(c.script);
    try {
      dialogue.ask();
      FAIL() << "the program went on";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.code, c.code);
    }
    if (c.code == 0) {
      EXPECT_FALSE(dialogue.run().machine().graphics);
    }
  }
}

// Each map shows the pointer once, so the dialogue hides it once, however many IDs were wrong.
TEST(AskSplit, HidesThePointerOnceAfterAYes) {
  struct PointerCase {
    const char* name;
    const char* script;
    int visibility;
  };
  const PointerCase cases[] = {
      {"no", "mouse present\nkey n\n", 0},
      {"yes", "mouse present\nkey y\ntype abc\nkey <Enter>\n", -1},
      {"wrong ID, then yes",
       "mouse present\nkey y\ntype zzz\nkey <Enter>\nkey y\ntype abc\nkey <Enter>\n", -1},
      {"wrong ID, then no: shown as after a plain no",
       "mouse present\nkey y\ntype zzz\nkey <Enter>\nkey n\n", 0},
  };
  for (const PointerCase& c : cases) {
    SCOPED_TRACE(c.name);
    SplitDialogue dialogue(c.script);
    dialogue.ask();
    EXPECT_EQ(dialogue.run().machine().mouse.visibility, c.visibility);
  }
}

}  // namespace
}  // namespace wayplan
