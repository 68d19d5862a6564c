// Prints the time of a whole replay session (selection, scan, one map of every navaid, three
// picks, the airway questions, the listing, the estimate) on generated worlds of 1 000, 20 000
// and 100 000 navaids in the route's area, in-process over the scripted back end, with the
// default record budget. Median of 5 runs each.
#include <chrono>
#include <cstdio>
#include <vector>

#include "median.h"
#include "support/harness.h"
#include "support/large_world.h"

using namespace wayplan;
using Timer = std::chrono::steady_clock;

int main() {
  std::printf("whole sessions on generated worlds, median of 5 runs\n");
  std::printf("  navaids  scenery bytes  session ms  exit\n");
  for (const std::size_t navaids : {1000u, 20000u, 100000u}) {
    const testing::TempDir folder;
    const testing::LargeWorld world = testing::makeLargeWorld(navaids);
    for (const auto& [name, contents] : world.files) folder.write(name, contents);
    std::vector<double> times;
    int exitCode = -1;
    for (int round = 0; round < 5; ++round) {
      testing::ScriptRun run(folder, testing::largeWorldSession, nullptr,
                             RecordStore::defaultBudget);
      const auto start = Timer::now();
      exitCode = run.run().exitCode;
      times.push_back(std::chrono::duration<double, std::milli>(Timer::now() - start).count());
    }
    std::printf("  %7zu  %13zu  %10.1f  %4d\n", navaids, world.files.at("world.scn").size(),
                bench::median(times), exitCode);
  }
  return 0;
}
