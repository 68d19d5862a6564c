#include "support/harness.h"

#include <fstream>
#include <random>
#include <sstream>

#include "platform/model/text_dump.h"

namespace wayplan::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device random;
  // A folder of its own: one that exists (a parallel test's, a crashed run's) is not taken.
  do {
    path_ = fs::temp_directory_path() / ("wayplan-test-" + std::to_string(random()));
  } while (!fs::create_directory(path_));
}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, std::string_view content) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out << content;
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool TempDir::exists(const std::string& name) const {
  return fs::exists(path_ / name);
}

void TempDir::copyFrom(const fs::path& folder) const {
  fs::copy(folder, path_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

ScriptRun::ScriptRun(const fs::path& dir, std::string_view scriptText, Files* files,
                     std::size_t storeBudget)
    : backend_(parseScript(scriptText), dir.string()),
      posixFiles_(dir.string()),
      clock_(backend_.script().clock) {
  session_ = std::make_unique<Session>(backend_, files ? *files : posixFiles_, clock_, printer,
                                       backend_.script().memory.value_or(storeBudget));
}

RunResult ScriptRun::run() {
  RunResult result = runProgram(session_->platform());
  backend_.finish(session_->machine());
  return result;
}

std::vector<std::string> screenRows(const Machine& machine) {
  std::vector<std::string> rows;
  std::istringstream dump(textDump(machine.text));
  for (std::string line; std::getline(dump, line);) rows.push_back(line);
  return rows;
}

fs::path sourceDir() {
  return WAYPLAN_SOURCE_DIR;
}
fs::path buildDir() {
  return WAYPLAN_BUILD_DIR;
}

}  // namespace wayplan::testing
