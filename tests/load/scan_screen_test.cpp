#include <gtest/gtest.h>

#include <filesystem>

#include "data/scenery_bytes.h"
#include "load/scenery_scan.h"
#include "platform/program_end.h"
#include "screens/text_screens.h"
#include "support/harness.h"

namespace wayplan {
namespace {

using testing::IlsBytes;
using testing::NavaidBytes;
using testing::sceneryFile;
using testing::ScriptRun;
using testing::TempDir;

void writeBytes(const TempDir& dir, const std::string& name, const std::vector<std::uint8_t>& b) {
  dir.write(name, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

Waypoint airport(std::string_view ident, std::int32_t north, std::int32_t east) {
  Waypoint w;
  w.ident = ident;
  w.north = north;
  w.east = east;
  return w;
}

// Departure at (1000, 1000), destination at (3000, 3000).
WaypointList twoAirports(Platform& platform) {
  WaypointList list = makeRecordList<Waypoint>(platform.store);
  list.push_back(airport("XDEP ", 1000, 1000));
  list.push_back(airport("XDST ", 3000, 3000));
  return list;
}

const AreaBounds area{500, 3500, 500, 3500};

// The text screen each time a scenery file is closed, to see the scan screen before the scan
// clears it.
class SnapshotFiles : public PosixFiles {
 public:
  SnapshotFiles(const TempDir& dir, const Machine*& machine)
      : PosixFiles(dir.path().string()), machine_(machine) {}
  std::vector<TextScreen> closed;

  std::unique_ptr<ByteInput> openBytes(const std::string& name) override {
    return std::make_unique<Watched>(PosixFiles::openBytes(name), *this);
  }

 private:
  struct Watched : ByteInput {
    Watched(std::unique_ptr<ByteInput> inner, SnapshotFiles& owner)
        : inner(std::move(inner)), owner(owner) {}
    ~Watched() override { owner.closed.push_back(owner.machine_->text); }
    std::size_t read(std::span<std::uint8_t> buffer) override { return inner->read(buffer); }
    void seek(std::uint64_t position) override { inner->seek(position); }
    std::uint64_t position() const override { return inner->position(); }
    std::unique_ptr<ByteInput> inner;
    SnapshotFiles& owner;
  };
  const Machine*& machine_;
};

std::string rowText(const TextScreen& screen, int row) {
  std::string text;
  for (int x = 1; x <= 80; ++x) text += static_cast<char>(screen.at(x, row).ch);
  return text;
}

TEST(ScanScreen, FrameWaitLineAndBarAcrossFiles) {
  TempDir dir;
  writeBytes(dir, "first.scn", sceneryFile(100, {}));    // one block: 31 marks
  writeBytes(dir, "other.scn", sceneryFile(16385, {}));  // two blocks: 64 marks more
  const Machine* machine = nullptr;
  SnapshotFiles files(dir, machine);
  ScriptRun run(dir, "", &files);
  machine = &run.machine();
  Platform& platform = run.platform();
  showTitleBox(platform.console);
  WaypointList navaids = twoAirports(platform);
  scanScenery(platform, {"first.scn", "other.scn"}, area, navaids);
  ASSERT_EQ(files.closed.size(), 2u);

  // Window rows 8 and 10 to 12 are screen rows 13 and 15 to 17.
  const std::string wait = "      Please wait - Reading first.scn for Navaids...      ";
  const TextScreen& first = files.closed[0];
  EXPECT_EQ(rowText(first, 13).substr(centredColumn(wait.size()) - 1, wait.size()), wait);
  EXPECT_EQ(first.at(10, 15).ch, 218);
  EXPECT_EQ(first.at(70, 15).ch, 191);
  EXPECT_EQ(first.at(10, 16).ch, 179);
  EXPECT_EQ(first.at(70, 16).ch, 179);
  EXPECT_EQ(first.at(10, 17).ch, 192);
  EXPECT_EQ(first.at(70, 17).ch, 217);
  for (int x = 11; x <= 69; ++x) {
    EXPECT_EQ(first.at(x, 15).ch, 196);
    EXPECT_EQ(first.at(x, 17).ch, 196);
  }
  for (int x = 12; x <= 69; ++x) {
    const bool block = x <= 42;
    EXPECT_EQ(first.at(x, 16).ch, block ? 178 : ' ') << x;
    if (block) {
      EXPECT_EQ(first.at(x, 16).fg, 11) << x;
    }
  }
  EXPECT_EQ(first.cursorX, 43);
  EXPECT_EQ(first.textColor, 14);

  // The second file fills columns 43 to 68 (57 blocks in all), then the bar starts again at
  // column 12 in the second file's colour: 64 - 26 = 38 blocks, columns 12 to 49.
  const TextScreen& second = files.closed[1];
  EXPECT_NE(rowText(second, 13).find("Reading other.scn for Navaids"), std::string::npos);
  EXPECT_EQ(second.at(11, 16).ch, ' ');
  for (int x = 12; x <= 69; ++x) {
    const bool block = x <= 49;
    EXPECT_EQ(second.at(x, 16).ch, block ? 178 : ' ') << x;
    if (block) {
      EXPECT_EQ(second.at(x, 16).fg, 12) << x;
    }
  }
  EXPECT_EQ(second.at(70, 16).ch, 179);

  // Afterwards the window below the title box is cleared.
  const TextScreen& after = run.machine().text;
  EXPECT_EQ(rowText(after, 16), std::string(80, ' '));
  EXPECT_EQ(after.windowTop, 6);
}

// The screen as the scan leaves it when the scenery file NAME (holding no record) is closed.
TextScreen screenAtTheClose(const std::string& name) {
  TempDir dir;
  writeBytes(dir, name, sceneryFile(10, {}));
  const Machine* machine = nullptr;
  SnapshotFiles files(dir, machine);
  ScriptRun run(dir, "", &files);
  machine = &run.machine();
  showTitleBox(run.platform().console);
  WaypointList navaids = twoAirports(run.platform());
  scanScenery(run.platform(), {LineText(name)}, area, navaids);
  EXPECT_EQ(files.closed.size(), 1u);
  return files.closed.empty() ? TextScreen{} : files.closed[0];
}

TEST(ScanScreen, LongNameStartsAtTheCursor) {
  // 86 characters cannot be centred: the line starts where the frame left the cursor (behind
  // its bottom right corner) and wraps.
  EXPECT_EQ(rowText(screenAtTheClose(std::string(40, 'n')), 17).substr(70), "      Plea");
}

TEST(ScanScreen, ControlBytesOfTheNameAreShownNotObeyed) {
  const TextScreen screen = screenAtTheClose("bell\a\rname");
  EXPECT_EQ(screen.bells, 0u);
  EXPECT_NE(rowText(screen, 13).find("Reading bell\a\rname for"), std::string::npos);
}

struct FilterCase {
  const char* name;
  int north, east;
  bool kept;
};

TEST(ScanFilters, NavaidsStrictlyInsideTheArea) {
  const FilterCase cases[] = {
      {"inside", 2000, 2000, true},
      {"on minNorth", 500, 2000, false},
      {"on maxNorth", 3500, 2000, false},
      {"on minEast", 2000, 500, false},
      {"on maxEast", 2000, 3500, false},
      {"just inside south west", 501, 501, true},
      {"just inside north east", 3499, 3499, true},
      {"outside", 4000, 2000, false},
  };
  for (const FilterCase& c : cases) {
    TempDir dir;
    writeBytes(
        dir, "s.scn",
        sceneryFile(200,
                    {{50, NavaidBytes{.ident = "N1N", .north = c.north, .east = c.east}.bytes()}}));
    ScriptRun run(dir, "");
    WaypointList navaids = twoAirports(run.platform());
    scanScenery(run.platform(), {"s.scn"}, area, navaids);
    EXPECT_EQ(navaids.size(), c.kept ? 3u : 2u) << c.name;
  }
}

TEST(ScanFilters, IlsNearTheDestination) {
  const FilterCase cases[] = {
      {"at the destination", 3000, 3000, true}, {"69 north and east", 3069, 3069, true},
      {"69 south and west", 2931, 2931, true},  {"70 north", 3070, 3000, false},
      {"70 east", 3000, 3070, false},           {"70 south", 2930, 3000, false},
      {"70 west", 3000, 2930, false},
  };
  for (const FilterCase& c : cases) {
    TempDir dir;
    writeBytes(dir, "s.scn",
               sceneryFile(200, {{50, IlsBytes{.north = c.north, .east = c.east}.bytes()}}));
    ScriptRun run(dir, "");
    WaypointList navaids = twoAirports(run.platform());
    const IlsList ils = scanScenery(run.platform(), {"s.scn"}, area, navaids);
    EXPECT_EQ(ils.size(), c.kept ? 1u : 0u) << c.name;
  }
}

TEST(ScanScenery, CleansBothListsAndDropsThePlaceholder) {
  TempDir dir;
  writeBytes(
      dir, "a.scn",
      sceneryFile(300, {{10, NavaidBytes{.ident = "N1N", .north = 2000, .east = 2000}.bytes()},
                        {40, IlsBytes{.ident = "IX1", .north = 3000, .east = 3000}.bytes()},
                        {80, NavaidBytes{.ident = "N2N", .north = 2500, .east = 2000}.bytes()}}));
  writeBytes(
      dir, "b.scn",
      sceneryFile(
          300, {{10, NavaidBytes{.ident = "N1N", .north = 1500, .east = 2000}.bytes()},
                {40, IlsBytes{.ident = "IX1", .flags = 0, .north = 3001, .east = 3000}.bytes()}}));
  ScriptRun run(dir, "");
  WaypointList navaids = twoAirports(run.platform());
  for (Waypoint& w : navaids) w.east = 2000;
  navaids.back().east = 3000;
  const IlsList ils =
      scanScenery(run.platform(), {"a.scn", "b.scn"}, AreaBounds{500, 3500, 500, 3500}, navaids);
  std::vector<std::string> order;
  for (const Waypoint& w : navaids) order.push_back(w.ident.str());
  EXPECT_EQ(order, (std::vector<std::string>{"XDEP ", "N1N  ", "N2N  ", "XDST "}));
  EXPECT_EQ(std::next(navaids.begin())->north, 2000);  // the first file's N1N stays
  ASSERT_EQ(ils.size(), 1u);
  EXPECT_EQ(ils.front().dme, 'Y');
}

TEST(ScanScenery, NoSceneryFileScansNothing) {
  TempDir dir;
  ScriptRun run(dir, "");
  WaypointList navaids = twoAirports(run.platform());
  const IlsList ils = scanScenery(run.platform(), {}, area, navaids);
  EXPECT_EQ(navaids.size(), 2u);
  EXPECT_EQ(navaids.front().ident.view(), "XDEP ");
  EXPECT_TRUE(ils.empty());
}

TEST(ScanStops, MissingOrDirectorySceneryFile) {
  for (const char* name : {"missing.scn", "folder"}) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "folder");
    writeBytes(dir, "good.scn", sceneryFile(100, {}));
    ScriptRun run(dir, "");
    showTitleBox(run.platform().console);
    WaypointList navaids = twoAirports(run.platform());
    try {
      scanScenery(run.platform(), {"good.scn", name}, area, navaids);
      ADD_FAILURE() << name << ": no stop";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.code, exitMissingFile) << name;
      EXPECT_EQ(end.file, name);
    }
    EXPECT_EQ(rowText(run.machine().text, 15).substr(17, 42),
              "************ File not found ! ************")
        << name;
  }
}

TEST(ScanStops, FullStoreGivesTheMemoryMessage) {
  TempDir dir;
  std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> records;
  for (std::size_t i = 0; i < 10; ++i)
    records.push_back({i * 30, NavaidBytes{.north = 2000, .east = 2000}.bytes()});
  writeBytes(dir, "s.scn", sceneryFile(400, records));
  ScriptRun run(dir, "");
  Platform& platform = run.platform();
  showTitleBox(platform.console);
  WaypointList navaids = twoAirports(platform);
  ASSERT_TRUE(platform.store.take(platform.store.freeBytes() - 400));  // room for a few records
  try {
    scanScenery(platform, {"s.scn"}, area, navaids);
    ADD_FAILURE() << "no stop";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, exitNoMemory);
  }
  EXPECT_NE(rowText(run.machine().text, 10).find(memoryMessageNodes), std::string::npos);
}

}  // namespace
}  // namespace wayplan
