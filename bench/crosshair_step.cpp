// Cursor steps of the keyboard cross-hair over maps of 1 000, 20 000 and 100 000 marks (placed
// as the projection places them on a 640 x 480 screen, one in twenty off the map), with the
// index and with the plain walk. Prints steps per second for ordinary steps (from every mark
// column to its neighbour, both ways, without wrapping) and for the wrapping step (left from the
// leftmost column), the walk's worst. The index's figures stay flat as the marks grow.
#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <vector>

#include "maps/crosshair_index.h"

using namespace wayplan;

namespace {

constexpr int side = 479;
constexpr int maxX = 639;
ScreenMarkList makeMarks(RecordStore& store, int markCount) {
  std::mt19937 random(2001);
  std::uniform_int_distribution<int> column(5, side - 5), row(5, side - 15), offMap(0, 19);
  ScreenMarkList marks = makeRecordList<ScreenMark>(store);
  for (int i = 0; i < markCount; ++i) {
    ScreenMark mark;
    mark.ident = std::to_string(i % 100000);
    mark.x = static_cast<std::int16_t>(offMap(random) == 0 ? maxX + 3 : column(random));
    mark.y = static_cast<std::int16_t>(offMap(random) == 0 ? side + 3 : row(random));
    marks.push_back(mark);
  }
  return marks;
}

struct Step {
  std::int16_t from;
  int direction;
};

template <class Search>
double stepsPerSecond(const std::vector<Step>& steps, int rounds, Search search) {
  long long found = 0;
  const auto begin = std::chrono::steady_clock::now();
  for (int round = 0; round < rounds; ++round)
    for (const Step& step : steps)
      found += search(step.from, step.direction).value_or(MarkLine{}).position;
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
  if (found == 42) std::puts("");  // keeps the work from being optimised away
  return rounds * static_cast<double>(steps.size()) / took.count();
}

// One line of figures for `markCount` marks; the plain walk only up to 20 000 marks, where its
// wrapping step already takes seconds.
void measure(int markCount) {
  RecordStore store(64 * 1024 * 1024);
  const ScreenMarkList marks = makeMarks(store, markCount);
  std::set<std::int16_t> columnSet;
  for (const ScreenMark& mark : marks) columnSet.insert(mark.x);
  std::vector<Step> ordinary;
  for (const std::int16_t column : columnSet) {
    if (column != *columnSet.rbegin()) ordinary.push_back({column, +1});
    if (column != *columnSet.begin()) ordinary.push_back({column, -1});
  }
  const std::vector<Step> wrapping = {{*columnSet.begin(), -1}};

  const auto buildBegin = std::chrono::steady_clock::now();
  const CrossHairIndex index(marks);
  const std::chrono::duration<double> build = std::chrono::steady_clock::now() - buildBegin;

  const auto indexed = [&](std::int16_t from, int direction) {
    return index.step(MarkAxis::column, from, direction);
  };
  const auto walked = [&](std::int16_t from, int direction) {
    return walkToMarkLine(marks, MarkAxis::column, from, direction);
  };
  const bool walk = markCount <= 20000;
  std::printf("%7d %8zu %9.2f %14.0f %14.0f %12.1f %12.1f\n", markCount, columnSet.size(),
              build.count() * 1000.0, stepsPerSecond(ordinary, 2000, indexed),
              stepsPerSecond(wrapping, 1000000, indexed),
              walk ? stepsPerSecond(ordinary, 20, walked) : 0.0,
              walk ? stepsPerSecond(wrapping, 3, walked) : 0.0);
}

}  // namespace

int main() {
  std::printf(
      "cross-hair steps per second, column to column (ordinary) and wrapping from the leftmost\n"
      "column; the index should stay flat as the marks grow (walk: 0 = not measured)\n");
  std::printf("%7s %8s %9s %14s %14s %12s %12s\n", "marks", "columns", "build_ms", "index_steps",
              "index_wrap", "walk_steps", "walk_wrap");
  for (const int markCount : {1000, 20000, 100000}) measure(markCount);
  return 0;
}
