#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/scan_records.h"
#include "platform/files.h"

namespace wayplan {

// Scenery files are read in blocks of 16384 bytes that overlap by 32: a block examines its first
// 16352 positions, so every file position is examined by exactly one block and a record that
// starts there is always wholly inside the block.
inline constexpr std::size_t sceneryBlockSize = 16384;
inline constexpr std::size_t sceneryBlockOverlap = 32;
inline constexpr std::size_t sceneryBlockPositions = sceneryBlockSize - sceneryBlockOverlap;
inline constexpr std::uint64_t scanProgressInterval = 512;
// Blocks read at once: 16 blocks (about 256 KiB) stay in a core's second-level cache, and
// measured best among pieces of 64 KiB to 1 MiB.
inline constexpr std::size_t defaultPieceBlocks = 16;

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
// where the processor has them, slowest first.
enum class TagSearch { plain, sse2, avx2, avx512 };
std::vector<TagSearch> availableTagSearches();
std::string_view tagSearchName(TagSearch search);
std::optional<TagSearch> tagSearchNamed(std::string_view name);

// The search a scan takes: the machine's fastest, unless `requested` (the value of the
// environment variable WAYPLAN_TAG_SEARCH, for tests, fuzzing and benchmarks) names another
// that the machine has. A name that is unknown or that the machine lacks leaves the fastest
// and says why in `problem`.
struct TagSearchChoice {
  TagSearch search;
  std::string problem;
};
TagSearchChoice chooseTagSearch(const char* requested);
inline constexpr const char* tagSearchVariable = "WAYPLAN_TAG_SEARCH";
// chooseTagSearch of the environment, once per process.
const TagSearchChoice& chosenTagSearch();

// How the scan reads: the tag search and the blocks of one piece.
struct ScanReading {
  TagSearch search = chosenTagSearch().search;
  std::size_t pieceBlocks = defaultPieceBlocks;
};
void scanSceneryBytes(ByteInput& input, ScanSink& sink, std::uint64_t& steps,
                      const ScanReading& reading);

}  // namespace wayplan
