// The scan over arbitrary bytes: the fast block reading, with each tag search of the machine
// (or only the one WAYPLAN_TAG_SEARCH names), must find exactly what the byte-by-byte model
// finds, and the listing of wayplan-scan must format every record as printf would. The first
// two bytes shift the rest behind filler, so that small inputs reach every block end.
#include <cstdlib>

#include "apps/scan_listing.h"
#include "apps/scan_listing_reference.h"
#include "data/memory_inputs.h"
#include "data/scan_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace wayplan;
  if (size < 2) return 0;
  const std::size_t shift = (data[0] | data[1] << 8) % 50000;
  std::vector<std::uint8_t> file(shift, 0xEE);
  file.insert(file.end(), data + 2, data + size);

  std::vector<testing::ModelEvent> expected;
  std::uint64_t modelSteps = 0;
  testing::modelScan(file, modelSteps, expected);

  // Every tag search of the machine, or the one WAYPLAN_TAG_SEARCH names.
  static const std::vector<TagSearch> searches =
      std::getenv(tagSearchVariable) ? std::vector<TagSearch>{chosenTagSearch().search}
                                     : availableTagSearches();
  for (const TagSearch search : searches) {
    testing::MemoryByteInput input(file);
    testing::RecordingSink sink;
    std::uint64_t steps = 0;
    scanSceneryBytes(input, sink, steps, {.search = search});
    if (steps != modelSteps || sink.events != expected) std::abort();
  }

  // The listing's own formatting against printf's, row for row.
  constexpr std::string_view name = "fuzz, \"input\"";
  for (const ListingStyle style : {ListingStyle::csv, ListingStyle::table}) {
    std::string rows, expectedRows;
    ListingWriter writer(style, 14, [&](std::string_view text) { rows += text; });
    writer.setFile(name);
    for (const testing::ModelEvent& e : expected) {
      if (e.kind == testing::ModelEvent::mark) continue;
      const RecordKind kind =
          e.kind == testing::ModelEvent::navaid ? RecordKind::navaid : RecordKind::ils;
      writer.row(kind, e.bytes.data(), e.offset);
      expectedRows += testing::referenceRow(style, name, 14, kind, e.bytes.data(), e.offset);
    }
    writer.flush();
    if (rows != expectedRows) std::abort();
  }
  return 0;
}
