#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/map_bounds.h"
#include "data/records.h"
#include "platform/files.h"

namespace wayplan {

// Scenery files are read in blocks of 16384 bytes that overlap by 32: a block examines its first
// 16352 positions, so every file position is examined by exactly one block and a record that
// starts there is always wholly inside the block.
inline constexpr std::size_t sceneryBlockSize = 16384;
inline constexpr std::size_t sceneryBlockOverlap = 32;
inline constexpr std::size_t sceneryBlockPositions = sceneryBlockSize - sceneryBlockOverlap;
inline constexpr std::size_t navaidRecordSize = 23;
inline constexpr std::size_t ilsRecordSize = 29;
inline constexpr std::uint64_t scanProgressInterval = 512;

enum class RecordKind { none, navaid, ils };

// What the eight bytes at `bytes` start: a navaid or ILS record, or nothing.
RecordKind recogniseRecord(const std::uint8_t* bytes);

inline std::size_t recordSize(RecordKind kind) {
  return kind == RecordKind::navaid ? navaidRecordSize
         : kind == RecordKind::ils  ? ilsRecordSize
                                    : 1;
}

// Receives what one scan finds, in scan order.
class ScanSink {
 public:
  virtual ~ScanSink() = default;
  // A recognised record: its bytes (23 or 29, zeros behind the end of the file) and the file
  // offset of its tag.
  virtual void record(RecordKind kind, const std::uint8_t* bytes, std::uint64_t offset) = 0;
  // Every 512th examined position, counted over all files of one scan.
  virtual void progressMark(std::uint64_t step) = 0;
};

// Scans one file from its current position to its end. `steps` counts examined positions and
// goes on across the files of one scan. A block that comes back shorter than 16384 bytes ends
// the file; after a full one the next block starts 32 bytes back, so a file of 16384 + k x 16352
// bytes has its last 32 bytes examined too, and an empty file is one zero block.
// The file is read in pieces of 16 blocks (seek, then one read of 261664 bytes); from the second
// piece on the reads run in a helper thread, ahead of the scan, while the sink is always called
// in the caller's thread. A read failure is rethrown here; an exception from the sink stops the
// reading before it leaves.
void scanSceneryBytes(ByteInput& input, ScanSink& sink, std::uint64_t& steps);

// The ways of finding tags, all with the same result: plain byte tests, and vector searches
// where the processor has them. The scan above takes the last (fastest) of the machine's.
enum class TagSearch { plain, sse2, avx2 };
std::vector<TagSearch> availableTagSearches();
void scanSceneryBytes(ByteInput& input, ScanSink& sink, std::uint64_t& steps, TagSearch search);

// Decoding of the record fields.
int bcdDigits(std::uint8_t byte);
double recordFrequency(const std::uint8_t* record);
std::int32_t sceneryCoordinate(std::uint8_t low, std::uint8_t high);
inline std::int32_t navaidNorth(const std::uint8_t* record) {
  return sceneryCoordinate(record[17], record[18]);
}
inline std::int32_t navaidEast(const std::uint8_t* record) {
  return sceneryCoordinate(record[13], record[14]);
}
inline std::int32_t ilsNorth(const std::uint8_t* record) {
  return sceneryCoordinate(record[15], record[16]);
}
inline std::int32_t ilsEast(const std::uint8_t* record) {
  return sceneryCoordinate(record[11], record[12]);
}

// ILS stations are kept when they lie less than this many grid units from the destination in
// north and in east.
inline constexpr std::int64_t ilsReach = 70;

// The scan's two filters: a navaid strictly inside the area, an ILS station near the
// destination. Written without branches on the kind, since a dense file mixes both at random.
struct SceneryFilter {
  AreaBounds area;
  std::int64_t destinationNorth = 0;
  std::int64_t destinationEast = 0;

  bool keeps(RecordKind kind, const std::uint8_t* record) const {
    const int ils = kind == RecordKind::ils;
    const std::int64_t north = sceneryCoordinate(record[17 - 2 * ils], record[18 - 2 * ils]);
    const std::int64_t east = sceneryCoordinate(record[13 - 2 * ils], record[14 - 2 * ils]);
    const bool inside = (area.minNorth < north) & (north < area.maxNorth) & (area.minEast < east) &
                        (east < area.maxEast);
    const std::int64_t dn = north - destinationNorth, de = east - destinationEast;
    const bool near = (dn < ilsReach) & (-dn < ilsReach) & (de < ilsReach) & (-de < ilsReach);
    return ils ? near : inside;
  }
};

Waypoint decodeNavaid(const std::uint8_t* record);
IlsStation decodeIls(const std::uint8_t* record);

}  // namespace wayplan
