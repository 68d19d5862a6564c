#pragma once

#include <cstddef>
#include <cstdint>

#include "data/scan_core.h"

namespace wayplan {

// The search of one block reads this many bytes past the block's 16384 (zeros will do).
inline constexpr std::size_t tagSearchPadding = 128;
// At most this many records start in one block.
inline constexpr std::size_t maxBlockRecords = sceneryBlockPositions / navaidRecordSize + 1;

// Finds the records of one block of 16384 bytes (with tagSearchPadding readable bytes behind
// it) that starts at file offset `offset`, writes them to `out` (room for maxBlockRecords) and
// returns how many; `steps` grows by the positions the block examines.
using BlockSearch = std::size_t (*)(const std::uint8_t* block, std::uint64_t offset,
                                    std::uint64_t& steps, FoundRecord* out);
BlockSearch blockSearch(TagSearch search);

}  // namespace wayplan
