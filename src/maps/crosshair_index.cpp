#include "maps/crosshair_index.h"

#include <algorithm>

namespace wayplan {

namespace {

std::int16_t coordinate(const ScreenMark& mark, MarkAxis axis) {
  return axis == MarkAxis::column ? mark.x : mark.y;
}

std::vector<MarkLine> linesOf(const ScreenMarkList& marks, MarkAxis axis) {
  std::vector<MarkLine> lines;
  lines.reserve(marks.size());
  for (const ScreenMark& mark : marks) lines.push_back({coordinate(mark, axis), &mark});
  // A stable sort keeps list order within one position, so the first entry is the first mark.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const MarkLine& a, const MarkLine& b) { return a.position < b.position; });
  lines.erase(
      std::unique(lines.begin(), lines.end(),
                  [](const MarkLine& a, const MarkLine& b) { return a.position == b.position; }),
      lines.end());
  return lines;
}

}  // namespace

CrossHairIndex::CrossHairIndex(const ScreenMarkList& marks)
    : columns_(linesOf(marks, MarkAxis::column)), rows_(linesOf(marks, MarkAxis::row)) {}

std::optional<MarkLine> CrossHairIndex::step(MarkAxis axis, std::int16_t from,
                                             int direction) const {
  const std::vector<MarkLine>& lines = axis == MarkAxis::column ? columns_ : rows_;
  if (lines.empty()) return std::nullopt;
  const auto byPosition = [](const MarkLine& line, std::int16_t value) {
    return line.position < value;
  };
  if (direction > 0) {
    const auto beyond = std::upper_bound(
        lines.begin(), lines.end(), from,
        [](std::int16_t value, const MarkLine& line) { return value < line.position; });
    return beyond != lines.end() ? *beyond : lines.front();
  }
  const auto atOrBeyond = std::lower_bound(lines.begin(), lines.end(), from, byPosition);
  return atOrBeyond != lines.begin() ? *std::prev(atOrBeyond) : lines.back();
}

std::optional<MarkLine> walkToMarkLine(const ScreenMarkList& marks, MarkAxis axis,
                                       std::int16_t from, int direction) {
  if (marks.empty()) return std::nullopt;
  std::int16_t position = from;
  for (int tried = 0; tried < 65536; ++tried) {
    position = static_cast<std::int16_t>(position + direction);
    for (const ScreenMark& mark : marks)
      if (coordinate(mark, axis) == position) return MarkLine{position, &mark};
  }
  return std::nullopt;
}

}  // namespace wayplan
