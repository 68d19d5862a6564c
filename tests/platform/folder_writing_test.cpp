// A world folder is written whole or not at all: a new folder appears at once with every file,
// an existing one has its files replaced and keeps the others, and a failure leaves neither a
// partial file nor a changed one behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/folder_writing.h"
#include "platform/program_end.h"

namespace wayplan {
namespace {

namespace fs = std::filesystem;

class FolderWriting : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("wayplan-folder-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<FolderFile> files(std::initializer_list<std::pair<const char*, const char*>> list) {
    std::vector<FolderFile> out;
    for (const auto& [name, text] : list) {
      kept_.emplace_back(text, text + std::char_traits<char>::length(text));
      out.push_back({name, kept_.back()});
    }
    return out;
  }

  fs::path root_;
  std::vector<std::vector<std::uint8_t>> kept_;
};

TEST_F(FolderWriting, ANewFolderAppearsWithEveryFile) {
  const fs::path world = root_ / "world";
  writeFolderFiles(world.string() + "/", files({{"a.txt", "one"}, {"b.scn", "two"}}));
  EXPECT_EQ(entries(world), (std::vector<std::string>{"a.txt", "b.scn"}));
  EXPECT_EQ(read(world / "b.scn"), "two");
  EXPECT_EQ(entries(root_), (std::vector<std::string>{"world"}));
}

TEST_F(FolderWriting, AnExistingFolderKeepsItsOtherFiles) {
  const fs::path world = root_ / "world";
  fs::create_directories(world);
  std::ofstream(world / "a.txt") << "old";
  std::ofstream(world / "wayplan.log") << "the log";
  writeFolderFiles(world.string(), files({{"a.txt", "new"}, {"b.scn", "two"}}));
  EXPECT_EQ(entries(world), (std::vector<std::string>{"a.txt", "b.scn", "wayplan.log"}));
  EXPECT_EQ(read(world / "a.txt"), "new");
  EXPECT_EQ(read(world / "wayplan.log"), "the log");
}

// The second file cannot be made (its folder does not exist): the first is not replaced, and
// nothing written for it stays.
TEST_F(FolderWriting, AFailureChangesNothing) {
  const fs::path world = root_ / "world";
  fs::create_directories(world);
  std::ofstream(world / "a.txt") << "old";
  EXPECT_THROW(writeFolderFiles(world.string(), files({{"a.txt", "new"}, {"no/b.scn", "two"}})),
               RuntimeFault);
  EXPECT_EQ(entries(world), (std::vector<std::string>{"a.txt"}));
  EXPECT_EQ(read(world / "a.txt"), "old");

  const fs::path fresh = root_ / "fresh";
  EXPECT_THROW(writeFolderFiles(fresh.string(), files({{"a.txt", "new"}, {"no/b.scn", "two"}})),
               RuntimeFault);
  EXPECT_EQ(entries(root_), (std::vector<std::string>{"world"}));
}

TEST_F(FolderWriting, AFileInThePlaceOfTheFolderIsRefused) {
  std::ofstream(root_ / "world") << "a file";
  try {
    writeFolderFiles((root_ / "world").string(), files({{"a.txt", "new"}}));
    ADD_FAILURE() << "no fault";
  } catch (const RuntimeFault& fault) {
    EXPECT_NE(fault.what.find("Not a directory"), std::string::npos) << fault.what;
  }
  EXPECT_EQ(read(root_ / "world"), "a file");
}

}  // namespace
}  // namespace wayplan
