// Sceneries far beyond the old machine's memory: a route area with tens of thousands of navaids
// goes through the whole session under the default record budget, and the old budget still
// stops it with the memory message.
#include <gtest/gtest.h>

#include "support/harness.h"
#include "support/large_world.h"

namespace wayplan {
namespace {

using testing::ScriptRun;
using testing::TempDir;

TEST(LargeWorld, WholeSessionsFitTheDefaultBudget) {
  struct Case {
    const char* name;
    std::size_t navaids;
    std::size_t budget;
    bool completes;
  };
  const Case cases[] = {
      {"1 000 navaids, old budget", 1000, RecordStore::classicBudget, true},
      {"20 000 navaids, old budget", 20000, RecordStore::classicBudget, false},
      {"20 000 navaids", 20000, RecordStore::defaultBudget, true},
      {"100 000 navaids", 100000, RecordStore::defaultBudget, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const auto& [name, contents] : testing::makeLargeWorld(c.navaids).files)
      dir.write(name, contents);
    ScriptRun run(dir, testing::largeWorldSession, nullptr, c.budget);
    const RunResult result = run.run();
    EXPECT_EQ(result.exitCode, c.completes ? exitNormal : exitNoMemory) << result.note;
    if (c.completes) {
      ASSERT_TRUE(dir.exists("wayplan.lst"));
      const std::string listing = dir.read("wayplan.lst");
      EXPECT_NE(listing.find("Route Information from XAAA  to XBBB"), std::string::npos);
      EXPECT_NE(listing.find(" IBBC     109.20"), std::string::npos);
    } else {
      EXPECT_FALSE(dir.exists("wayplan.lst"));
      bool stopped = false;
      for (const std::string& row : testing::screenRows(run.machine()))
        stopped |= row.find("Not enough Memory - start again and do not use as many nodes ...") !=
                   std::string::npos;
      EXPECT_TRUE(stopped);
    }
  }
}

}  // namespace
}  // namespace wayplan
