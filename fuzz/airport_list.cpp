// The airport list reader over arbitrary bytes, in a small store so that running out of room
// is reached too.
#include <cstdlib>

#include "data/airport_list.h"
#include "data/memory_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace wayplan;
  testing::MemoryTextInput lines(std::string_view(reinterpret_cast<const char*>(data), size));
  RecordStore store(4096);
  const AirportListResult result = parseAirportList(lines, store);
  if (result.offendingLine && result.offendingLine->size() > TextInput::lineCapacity) std::abort();
  for (const Waypoint& w : result.airports) {
    if (w.north > maxAirportCoordinate || w.east > maxAirportCoordinate) std::abort();
    if (w.ident.size() != 5 || w.frequency != 0.0) std::abort();
  }
  return 0;
}
