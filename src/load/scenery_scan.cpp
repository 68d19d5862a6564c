#include "load/scenery_scan.h"

#include <string>

#include "data/cleanup.h"
#include "data/scan_core.h"
#include "platform/colours.h"
#include "screens/text_screens.h"

namespace wayplan {

namespace {

constexpr std::size_t lineCapacity = 127;
constexpr int barFirstColumn = 12;
constexpr int barWrapColumn = 69;
constexpr int barRow = 11;

class SceneryCollector : public ScanSink {
 public:
  SceneryCollector(Platform& platform, const AreaBounds& area, const Waypoint& destination,
                   WaypointList& navaidList, IlsList& ilsList, ScanProgress& progress)
      : platform_(platform),
        filter_{area, destination.north, destination.east},
        navaidList_(navaidList),
        ilsList_(ilsList),
        progress_(progress) {}

  std::size_t fileIndex = 0;

  void found(const ScanBatch& batch) override {
    inScanOrder(
        batch, [this](const FoundRecord& r) { keep(r); },
        [this](std::uint64_t) { progress_.showScanProgress(fileIndex); });
  }

 private:
  void keep(const FoundRecord& r) {
    if (!filter_.keeps(r.kind, r.bytes)) return;
    const bool appended = r.kind == RecordKind::navaid
                              ? appendRecord(navaidList_, decodeNavaid(r.bytes))
                              : appendRecord(ilsList_, decodeIls(r.bytes));
    if (!appended) outOfMemory();
  }

  [[noreturn]] void outOfMemory() { stopFromGraphics(platform_, memoryMessageNodes); }

  Platform& platform_;
  const SceneryFilter filter_;
  WaypointList& navaidList_;
  IlsList& ilsList_;
  ScanProgress& progress_;
};

}  // namespace

void ScanProgress::resume() {
  console_.gotoXY(column_, row_);
}

void ScanProgress::showScanProgress(std::size_t fileIndex) {
  console_.gotoXY(column_, row_);
  console_.setTextColor(fileIndex % 2 == 0 ? colour::lightCyan : colour::lightRed);
  if (console_.whereX() == barWrapColumn) {
    console_.gotoXY(barFirstColumn - 1, barRow);
    console_.write(std::string(barWrapColumn - barFirstColumn + 2, ' '));
    console_.gotoXY(barFirstColumn, barRow);
  }
  console_.write('\xB2');
  console_.setTextColor(colour::yellow);
  column_ = console_.whereX();
  row_ = console_.whereY();
}

IlsList scanScenery(Platform& platform, const std::vector<LineText>& sceneryFiles,
                    const AreaBounds& area, WaypointList& navaidList) {
  Console& console = platform.console;
  drawFrame(console, 10, 10, 70, 12);
  ScanProgress progress(console);
  const Waypoint destination = navaidList.empty() ? Waypoint{} : navaidList.back();

  IlsList ilsList = makeRecordList<IlsStation>(platform.store);
  // The placeholder is charged like every record, so the memory stop comes where it always did.
  if (!appendRecord(ilsList, IlsStation{})) stopFromGraphics(platform, memoryMessageNodes);

  SceneryCollector collector(platform, area, destination, navaidList, ilsList, progress);
  std::uint64_t steps = 0;
  for (std::size_t i = 0; i < sceneryFiles.size(); ++i) {
    const std::string name = sceneryFiles[i].str();
    if (!fileExists(platform.files, name))
      stopFileNotFound(platform, name, "the scenery file named in wayplan.cfg");
    const auto input = platform.files.openBytes(name);
    std::string line = "      Please wait - Reading " + name + " for Navaids...      ";
    line.resize(std::min(line.size(), lineCapacity));
    // The name comes from a file: its control bytes are shown, never obeyed.
    console.gotoXY(centredColumn(line.size()), 8);
    console.writeVerbatim(line);
    progress.resume();
    collector.fileIndex = i;
    scanSceneryBytes(*input, collector, steps);
  }

  console.setWindow(1, 6, 80, 25);
  console.clearWindow();
  cleanNavaidList(navaidList);
  ilsList.pop_front();
  if (!ilsList.empty()) cleanIlsList(ilsList);
  return ilsList;
}

}  // namespace wayplan
