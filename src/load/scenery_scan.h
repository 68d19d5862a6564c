#pragma once

#include <cstdint>
#include <vector>

#include "data/map_bounds.h"
#include "data/records.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "values/fixed_text.h"

namespace wayplan {

// The progress bar in the frame of the scan screen: a block at every 512th examined position,
// cyan for the first, third, ... file and light red for the others, starting again from the left
// after 57 blocks.
class ScanProgress {
 public:
  explicit ScanProgress(Console& console) : console_(console) {}
  // Puts the cursor back on the bar, as every examined position does.
  void resume();
  // One 512-step mark while the file with this index (from 0) is read.
  void showScanProgress(std::size_t fileIndex);

 private:
  Console& console_;
  int column_ = 12;
  int row_ = 11;
};

// Scans the scenery files for navaids inside `area` (appended to navaidList, which holds the
// departure and the destination) and ILS stations near the destination (returned), shows the
// progress screen, and runs the clean-up. Stops with the file-not-found screen at a scenery file
// that is missing and with the "nodes" memory message when the store is full.
IlsList scanScenery(Platform& platform, const std::vector<LineText>& sceneryFiles,
                    const AreaBounds& area, WaypointList& navaidList);

}  // namespace wayplan
