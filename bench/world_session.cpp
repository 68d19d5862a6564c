// Prints the time of a whole replay session (selection, scan, one map of every navaid, three
// picks, the airway questions, the listing, the estimate) on generated worlds of navaids in the
// route's area, in-process over the scripted back end. Median of 5 runs each.
//   bench_world_session [--memory BYTES] [NAVAIDS...]
// (defaults: the default record budget; 1 000, 20 000 and 100 000 navaids). A million navaids
// need a budget of about 1 GiB: bench_world_session --memory 1073741824 1000000
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "median.h"
#include "support/harness.h"
#include "support/large_world.h"

using namespace wayplan;
using Timer = std::chrono::steady_clock;

int main(int argc, char** argv) {
  std::size_t budget = RecordStore::defaultBudget;
  std::vector<std::size_t> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--memory" && i + 1 < argc) {
      budget = std::strtoull(argv[++i], nullptr, 10);
    } else {
      sizes.push_back(std::strtoull(argv[i], nullptr, 10));
    }
  }
  if (sizes.empty()) sizes = {1000, 20000, 100000};
  std::printf("whole sessions on generated worlds, median of 5 runs, record budget %zu bytes\n",
              budget);
  std::printf("  navaids  scenery bytes  session ms  exit\n");
  for (const std::size_t navaids : sizes) {
    const testing::TempDir folder;
    const testing::LargeWorld world = testing::makeLargeWorld(navaids);
    for (const auto& [name, contents] : world.files) folder.write(name, contents);
    std::vector<double> times;
    int exitCode = -1;
    for (int round = 0; round < 5; ++round) {
      testing::ScriptRun run(folder, testing::largeWorldSession, nullptr, budget);
      const auto start = Timer::now();
      exitCode = run.run().exitCode;
      times.push_back(std::chrono::duration<double, std::milli>(Timer::now() - start).count());
    }
    std::printf("  %7zu  %13zu  %10.1f  %4d\n", navaids, world.files.at("world.scn").size(),
                bench::median(times), exitCode);
  }
  return 0;
}
