#include "apps/start_folder.h"

#include <gtest/gtest.h>

#include "platform/program_end.h"
#include "platform/script/script.h"
#include "support/harness.h"

namespace wayplan {
namespace {

using testing::TempDir;

std::string row(const std::string& dump, int number) {
  std::size_t start = 0;
  for (int i = 1; i < number; ++i) start = dump.find('\n', start) + 1;
  return dump.substr(start, dump.find('\n', start) - start);
}

struct NoFolderCase {
  const char* name;
  std::string folder;
  const char* lastKey;
};

void PrintTo(const NoFolderCase& c, std::ostream* out) {
  *out << c.name;
}

class NoFolderScreen : public ::testing::TestWithParam<NoFolderCase> {};

// The screen a desktop start shows without a working folder: the command that makes one, in
// full where it fits, and never more than a row can hold; any key, or the break of a closed
// window, ends it as a usage error.
TEST_P(NoFolderScreen, SaysHowToMakeTheFolder) {
  const NoFolderCase& c = GetParam();
  TempDir dir;
  ScriptedBackend backend(parseScript("dump screen\nkey " + std::string(c.lastKey) + "\n"),
                          dir.path().string());
  EXPECT_EQ(explainNoFolder(&backend, c.folder), exitUsage);
  EXPECT_EQ(backend.eventsLeft(), 0u);
  const std::string dump = dir.read("screen.txt");
  const std::string command = "    wayplan --demo " + c.folder;
  EXPECT_EQ(row(dump, 3).substr(0, 37), "  WayPlan has no working folder yet. ");
  const std::string commandRow = row(dump, 10);
  EXPECT_EQ(commandRow.substr(2, std::min<std::size_t>(command.size(), 76)), command.substr(0, 76));
  EXPECT_EQ(commandRow.substr(78), "  ") << "a long folder runs into the screen's edge";
  EXPECT_EQ(row(dump, 11), std::string(80, ' ')) << "a long folder wrapped";
  EXPECT_EQ(row(dump, 15).substr(0, 18), "  Press any key...");
}

INSTANTIATE_TEST_SUITE_P(
    Folders, NoFolderScreen,
    ::testing::Values(NoFolderCase{"HomeFolder", "/home/pilot/wayplan", "a"},
                      NoFolderCase{"FolderLongerThanARow", "/srv/" + std::string(90, 'f'), "a"},
                      NoFolderCase{"WindowClosed", "/home/pilot/wayplan", "<Break>"}),
    [](const auto& info) { return std::string(info.param.name); });

// What --demo tells the user to type must name the same folder when pasted into a shell.
TEST(ShellWord, QuotesWhatAShellWouldReadOtherwise) {
  const struct {
    std::string folder, typed;
  } cases[] = {
      {"/home/pilot/wayplan", "/home/pilot/wayplan"},
      {"demo-1.0_x+y", "demo-1.0_x+y"},
      {"/tmp/my demo", "'/tmp/my demo'"},
      {"/tmp/pilot's", "'/tmp/pilot'\\''s'"},
      {"~pilot/wayplan", "'~pilot/wayplan'"},
      {"/tmp/$HOME", "'/tmp/$HOME'"},
      {"", "''"},
  };
  for (const auto& c : cases) EXPECT_EQ(shellWord(c.folder), c.typed) << c.folder;
}

}  // namespace
}  // namespace wayplan
