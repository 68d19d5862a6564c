#pragma once

#include <random>

#include "data/records.h"

namespace wayplan::bench {

// A map chain from DEP to DST with `navaids` random navaids between them, the same for a seed.
// With `repeatStart` the start ident comes again just before the end, so the repeat rule of the
// map drawing has to look at every mark.
inline WaypointList randomChain(RecordStore& store, int navaids, unsigned seed,
                                bool repeatStart = false) {
  WaypointList chain = makeRecordList<Waypoint>(store);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> north(10000, 14000), east(20000, 24000);
  std::uniform_int_distribution<int> letter('A', 'Z');
  Waypoint start;
  start.ident = "DEP  ";
  start.north = 10000;
  start.east = 20000;
  chain.push_back(start);
  for (int i = 0; i < navaids; ++i) {
    Waypoint w;
    const char id[] = {static_cast<char>(letter(random)),
                       static_cast<char>(letter(random)),
                       static_cast<char>(letter(random)),
                       ' ',
                       ' ',
                       0};
    w.ident = id;
    w.north = north(random);
    w.east = east(random);
    w.range = 40;
    w.frequency = 113.1;
    chain.push_back(w);
  }
  if (repeatStart) {
    Waypoint repeat = start;
    repeat.north = 12000;
    chain.push_back(repeat);
  }
  Waypoint end;
  end.ident = "DST  ";
  end.north = 14000;
  end.east = 24000;
  chain.push_back(end);
  return chain;
}

}  // namespace wayplan::bench
