#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/posix_files.h"
#include "platform/program_end.h"
#include "support/harness.h"

namespace wayplan {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

std::vector<std::string> readAll(Files& files, const std::string& name) {
  auto in = files.openText(name);
  std::vector<std::string> lines;
  while (!in->atEnd()) lines.push_back(in->readLine());
  return lines;
}

TEST(PosixFiles, TextLinesAcceptCrlfAndLfStopAtCtrlZAndAreCutAt127) {
  TempDir dir;
  const std::string longLine(200, 'x');
  dir.write("a.txt", "one\r\ntwo\nthree\r" + longLine + "\n\x1A" + "after");
  PosixFiles files;
  const auto lines = readAll(files, "a.txt");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "one");
  EXPECT_EQ(lines[1], "two");
  EXPECT_EQ(lines[2], "three");
  EXPECT_EQ(lines[3], std::string(127, 'x'));
  auto in = files.openText("a.txt");
  for (int i = 0; i < 4; ++i) in->readLine();
  EXPECT_TRUE(in->atEnd());
  EXPECT_EQ(in->readLine(), "");
}

TEST(PosixFiles, NamesAreFoundAsADosUserMeansThem) {
  TempDir dir;
  fs::create_directories(dir.path() / "SCENERY");
  dir.write("SCENERY/CITY.BGL", "x");
  PosixFiles files;
  const char* names[] = {"SCENERY/CITY.BGL", "SCENERY\\CITY.BGL", "scenery\\city.bgl",
                         "Scenery/City.bgl", "./scenery/CITY.bgl"};
  for (const char* name : names) EXPECT_TRUE(files.canOpenForReading(name)) << name;
  EXPECT_FALSE(files.canOpenForReading("scenery/other.bgl"));
  EXPECT_FALSE(files.canOpenForReading(""));
}

TEST(PosixFiles, OpenTestIsForReadingOnly) {
  TempDir dir;
  dir.write("ro.cfg", "x\n");
  ::chmod("ro.cfg", 0444);
  fs::create_directories(dir.path() / "folder");
  PosixFiles files;
  EXPECT_TRUE(files.canOpenForReading("ro.cfg"));   // a write-protected file is still found
  EXPECT_FALSE(files.canOpenForReading("folder"));  // a directory is not a file
  EXPECT_THROW(files.openText("folder"), RuntimeFault);
}

TEST(PosixFiles, WritingEndsLinesWithCrlfAndAppendingNeverTruncates) {
  TempDir dir;
  PosixFiles files;
  {
    auto out = files.createText("out.txt");
    out->writeLine("first");
    out->write("par");
    out->writeLine("tial");
    out->close();
  }
  EXPECT_EQ(dir.read("out.txt"), "first\r\npartial\r\n");
  {
    auto out = files.appendText("out.txt");
    out->writeLine("more");
  }  // closed by its destructor
  EXPECT_EQ(dir.read("out.txt"), "first\r\npartial\r\nmore\r\n");
  files.createText("out.txt")->close();
  EXPECT_EQ(dir.read("out.txt"), "");
}

TEST(PosixFiles, FailuresCarryTheirErrorNumber) {
  TempDir dir;
  PosixFiles files;
  try {
    files.remove("missing.lst");
    FAIL();
  } catch (const RuntimeFault& fault) {
    EXPECT_EQ(fault.code, ENOENT);
    EXPECT_NE(fault.what.find("missing.lst"), std::string::npos);
  }
  dir.write("wayplan.log", "old\r\n");
  ::chmod("wayplan.log", 0444);
  if (::geteuid() != 0) {
    EXPECT_THROW(files.appendText("wayplan.log"), RuntimeFault);
    EXPECT_EQ(dir.read("wayplan.log"), "old\r\n");
  }
}

TEST(PosixFiles, BytesAreReadInBlocksFromAnyPosition) {
  TempDir dir;
  dir.write("b.bin", std::string("0123456789"));
  PosixFiles files;
  auto in = files.openBytes("b.bin");
  std::uint8_t buffer[4];
  EXPECT_EQ(in->read(buffer), 4u);
  EXPECT_EQ(buffer[3], '3');
  in->seek(8);
  EXPECT_EQ(in->read(buffer), 2u);
  EXPECT_EQ(buffer[0], '8');
  EXPECT_EQ(in->position(), 10u);
  EXPECT_EQ(in->read(buffer), 0u);
}

}  // namespace
}  // namespace wayplan
