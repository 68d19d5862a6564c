// Prints the time of a whole replay session (selection, scan, one map of every navaid, three
// picks, the airway questions, the listing, the estimate) on generated worlds of 1 000, 20 000
// and 100 000 navaids in the route's area, in-process over the scripted back end, with the
// default record budget. Median of 5 runs each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "driver/driver.h"
#include "host/posix_files.h"
#include "host/session.h"
#include "host/system_services.h"
#include "platform/scripted/scripted_backend.h"
#include "support/large_world.h"

using namespace wayplan;
using Timer = std::chrono::steady_clock;

namespace {

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path home = fs::current_path();
  const fs::path folder = fs::temp_directory_path() / "wayplan-bench-world";
  std::printf("whole sessions on generated worlds, median of 5 runs\n");
  std::printf("  navaids  scenery bytes  session ms  exit\n");
  for (const std::size_t navaids : {1000u, 20000u, 100000u}) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    const testing::LargeWorld world = testing::makeLargeWorld(navaids);
    for (const auto& [name, contents] : world.files)
      std::ofstream(folder / name, std::ios::binary) << contents;
    fs::current_path(folder);
    std::vector<double> times;
    int exitCode = -1;
    for (int round = 0; round < 5; ++round) {
      ScriptedBackend backend(parseScript(testing::largeWorldSession));
      PosixFiles files;
      FixedClock clock(backend.script().clock);
      SpoolerPrinter printer;
      Session session(backend, files, clock, printer);
      const auto start = Timer::now();
      exitCode = runProgram(session.platform()).exitCode;
      times.push_back(std::chrono::duration<double, std::milli>(Timer::now() - start).count());
    }
    fs::current_path(home);
    std::printf("  %7zu  %13zu  %10.1f  %4d\n", navaids, world.files.at("world.scn").size(),
                median(times), exitCode);
  }
  fs::remove_all(folder);
  return 0;
}
