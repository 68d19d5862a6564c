#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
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
// Blocks read at once: 16 blocks (about 256 KiB) stay in a core's second-level cache, and
// measured best among pieces of 64 KiB to 1 MiB.
inline constexpr std::size_t defaultPieceBlocks = 16;

enum class RecordKind { none, navaid, ils };

// What the eight bytes at `bytes` start: a navaid or ILS record, or nothing.
RecordKind recogniseRecord(const std::uint8_t* bytes);

inline std::size_t recordSize(RecordKind kind) {
  return kind == RecordKind::navaid ? navaidRecordSize
         : kind == RecordKind::ils  ? ilsRecordSize
                                    : 1;
}

// A recognised record: its bytes (23 or 29, zeros behind the end of the file), the file offset
// of its tag and the count of examined positions up to and including the tag.
struct FoundRecord {
  RecordKind kind;
  const std::uint8_t* bytes;
  std::uint64_t offset;
  std::uint64_t step;
};

// The records of one piece of a file, in file order; the examined positions counted before the
// piece and after it (over all files of one scan). The bytes are valid during the call only.
struct ScanBatch {
  std::span<const FoundRecord> records;
  std::uint64_t stepsBefore = 0;
  std::uint64_t stepsAfter = 0;
};

// Receives what one scan finds, a batch at a time.
class ScanSink {
 public:
  virtual ~ScanSink() = default;
  virtual void found(const ScanBatch& batch) = 0;
};

// The records of a batch and its progress marks (every 512th step of the scan) in scan order:
// a mark comes before the record whose step reaches it.
template <class OnRecord, class OnMark>
void inScanOrder(const ScanBatch& batch, OnRecord&& onRecord, OnMark&& onMark) {
  std::uint64_t mark = (batch.stepsBefore / scanProgressInterval + 1) * scanProgressInterval;
  for (const FoundRecord& found : batch.records) {
    for (; mark <= found.step; mark += scanProgressInterval) onMark(mark);
    onRecord(found);
  }
  for (; mark <= batch.stepsAfter; mark += scanProgressInterval) onMark(mark);
}

// Scans one file from its current position to its end. `steps` counts examined positions and
// goes on across the files of one scan. A block that comes back shorter than 16384 bytes ends
// the file; after a full one the next block starts 32 bytes back, so a file of 16384 + k x 16352
// bytes has its last 32 bytes examined too, and an empty file is one zero block.
// The file is read in the caller's thread, one read a piece of several blocks into a buffer
// that stays in the processor's cache; the sink gets the records of each piece at once. A read
// failure or an exception from the sink leaves at once.
void scanSceneryBytes(ByteInput& input, ScanSink& sink, std::uint64_t& steps);

// The ways of finding tags, all with the same result: plain byte tests, and vector searches
// where the processor has them. The scan above takes the last (fastest) of the machine's.
enum class TagSearch { plain, sse2, avx2 };
std::vector<TagSearch> availableTagSearches();

// How the scan reads: the tag search and the blocks of one piece.
struct ScanReading {
  TagSearch search = availableTagSearches().back();
  std::size_t pieceBlocks = defaultPieceBlocks;
};
void scanSceneryBytes(ByteInput& input, ScanSink& sink, std::uint64_t& steps,
                      const ScanReading& reading);

// Decoding of the record fields.
inline int bcdDigits(std::uint8_t byte) {
  return (byte >> 4) * 10 + (byte & 15);
}
inline double recordFrequency(const std::uint8_t* record) {
  return 100 + bcdDigits(record[2]) + bcdDigits(record[1]) / 100.0;
}
// The adjusted high byte: above 192 it loses 192, at 64 or below it gains 64; the word is
// widened as a signed 16-bit number.
inline std::int32_t sceneryCoordinate(std::uint8_t low, std::uint8_t high) {
  const int h = high - 192 * (high > 192) + 64 * (high <= 64);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(h * 256 + low));
}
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

// The scale factors of the record words.
inline constexpr double rangeWordsPerNm = 7.121212;
inline constexpr double heightWordScale = 853.2418;  // height units per 256 word units
inline constexpr double angleWordsPerDegree = 182.04;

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
