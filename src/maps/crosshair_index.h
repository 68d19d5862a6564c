#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "maps/map_types.h"

namespace wayplan {

enum class MarkAxis { column, row };

// A column or row of the map on which at least one mark lies, with the first mark in list order
// on it and its ident.
struct MarkLine {
  std::int16_t position = 0;
  const ScreenMark* mark = nullptr;
};

// The keyboard cross-hair's search for the next mark column or row. A plain walk tries up to
// 65 536 positions against every mark; the index finds the same line by binary search.
class CrossHairIndex {
 public:
  explicit CrossHairIndex(const ScreenMarkList& marks);

  // The nearest line beyond `from` in `direction` (+1 or -1) that carries a mark, wrapping over
  // the signed 16-bit range (so it may be `from` itself); none when there are no marks.
  std::optional<MarkLine> step(MarkAxis axis, std::int16_t from, int direction) const;

 private:
  std::vector<MarkLine> columns_;  // sorted by position, one entry per position
  std::vector<MarkLine> rows_;
};

// The plain walk: position after position, each tested against the marks in list order. Kept as
// the reference that the index is checked and measured against.
std::optional<MarkLine> walkToMarkLine(const ScreenMarkList& marks, MarkAxis axis,
                                       std::int16_t from, int direction);

}  // namespace wayplan
