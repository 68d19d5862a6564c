// Whole-program cases: tests/replay/CASE/ holds `script` (a wayplan-replay script), optionally
// `world` (one line: a folder of the source tree to copy into the run's directory, such as
// examples/demo) and `files/` (more files to copy), and `expected/`: every file there must come
// out of the run equal (text dumps and report files byte for byte, PNG dumps pixel for pixel),
// `exit-code` holds the expected exit code and `stderr` the expected note. The record store has
// the old 655 360-byte budget unless the script sets `memory`. With
// WAYPLAN_UPDATE_GOLDEN=1 every file the run wrote or changed becomes an expected file, for a
// person to review.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/model/png.h"
#include "platform/script/script.h"
#include "support/golden.h"
#include "support/harness.h"

extern char** environ;

namespace wayplan {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  return text;
}

std::vector<std::string> caseNames() {
  std::vector<std::string> names;
  const fs::path root = testing::sourceDir() / "tests/replay";
  if (fs::is_directory(root))
    for (const auto& entry : fs::directory_iterator(root))
      if (fs::exists(entry.path() / "script")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct Outcome {
  int exitCode = -1;
  std::string stderrText;
};

// Runs wayplan-replay on `script` in the folder `dir`, its standard error into replay.stderr there.
Outcome runReplay(const TempDir& dir, const fs::path& script) {
  const std::string binary = (testing::buildDir() / "wayplan-replay").string();
  const std::string scriptPath = script.string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "replay.stderr", O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // A case runs with the old machine's record budget unless its script sets its own.
  bool ownBudget = false;
  try {
    ownBudget = parseScript(readFile(script)).memory.has_value();
  } catch (const ScriptError&) {
  }
  std::string memoryOption = "--memory", classicBudget = std::to_string(RecordStore::classicBudget);
  std::vector<char*> argv = {const_cast<char*>(binary.c_str())};
  if (!ownBudget) {
    argv.push_back(memoryOption.data());
    argv.push_back(classicBudget.data());
  }
  argv.push_back(const_cast<char*>(scriptPath.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  Outcome outcome;
  if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  outcome.stderrText = dir.read("replay.stderr");
  return outcome;
}

class ReplayCase : public ::testing::TestWithParam<std::string> {};

TEST_P(ReplayCase, MatchesItsExpectedFiles) {
  const fs::path caseDir = testing::sourceDir() / "tests/replay" / GetParam();
  TempDir dir;
  if (fs::exists(caseDir / "world"))
    dir.copyFrom(testing::sourceDir() / trimmed(readFile(caseDir / "world")));
  if (fs::is_directory(caseDir / "files")) dir.copyFrom(caseDir / "files");
  std::map<std::string, std::string> inputs;  // what the run starts with, to tell what it wrote
  for (const auto& entry : fs::directory_iterator(dir.path()))
    if (entry.is_regular_file()) inputs[entry.path().filename().string()] = readFile(entry.path());
  const Outcome outcome = runReplay(dir, caseDir / "script");
  const fs::path expectedDir = caseDir / "expected";
  if (testing::updatingGolden()) {
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      const auto input = inputs.find(name);
      const bool written = input == inputs.end() || input->second != readFile(entry.path());
      if (entry.is_regular_file() && written && name != "replay.stderr") {
        EXPECT_TRUE(testing::matchesGolden(expectedDir / name, readFile(entry.path())));
      }
    }
    EXPECT_TRUE(
        testing::matchesGolden(expectedDir / "exit-code", std::to_string(outcome.exitCode) + "\n"));
    EXPECT_TRUE(testing::matchesGolden(expectedDir / "stderr", outcome.stderrText));
    return;
  }
  ASSERT_TRUE(fs::is_directory(expectedDir)) << "no expected/ folder";
  for (const auto& entry : fs::directory_iterator(expectedDir)) {
    const std::string name = entry.path().filename().string();
    if (name == "exit-code") {
      EXPECT_EQ(outcome.exitCode, std::stoi(readFile(entry.path()))) << outcome.stderrText;
    } else if (name == "stderr") {
      EXPECT_EQ(trimmed(outcome.stderrText), trimmed(readFile(entry.path())));
    } else if (entry.path().extension() == ".png") {
      Raster actual;
      ASSERT_TRUE(readPng((dir.path() / name).string(), actual)) << name << " not produced";
      EXPECT_TRUE(testing::matchesGolden(entry.path(), actual));
    } else {
      ASSERT_TRUE(fs::exists(dir.path() / name)) << name << " not produced";
      EXPECT_TRUE(testing::matchesGolden(entry.path(), readFile(dir.path() / name)));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Replay, ReplayCase, ::testing::ValuesIn(caseNames()),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ReplayCase);

}  // namespace
}  // namespace wayplan
