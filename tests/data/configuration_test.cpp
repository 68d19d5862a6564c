#include <gtest/gtest.h>

#include "data/configuration.h"
#include "data/memory_inputs.h"
#include "load/input_files.h"
#include "platform/program_end.h"
#include "support/harness.h"

namespace wayplan {
namespace {

using testing::MemoryTextInput;

std::vector<std::string> names(const Configuration& c) {
  std::vector<std::string> result;
  for (const LineText& n : c.sceneryFiles) result.push_back(n.str());
  return result;
}

TEST(ParseConfiguration, Lines) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> scenery;
    std::optional<char> scale;
    std::string airportList;
  };
  const std::string longName(140, 'x');
  std::string eleven;
  for (int i = 0; i < 11; ++i) eleven += "s" + std::to_string(i) + ".scn\n";
  const Case cases[] = {
      {"two names, scale 2",
       "a.scn\r\nb.scn\r\n2\r\nports.txt\r\n",
       {"a.scn", "b.scn"},
       '2',
       "ports.txt"},
      {"empty terminating line", "a.scn\n\nports.txt\n", {"a.scn"}, std::nullopt, "ports.txt"},
      {"other scale character", "a.scn\n1\nports.txt", {"a.scn"}, '1', "ports.txt"},
      {"one character is never a name", "ab\nc\nd.txt\n", {"ab"}, 'c', "d.txt"},
      {"no scenery file", "\nports.txt\n", {}, std::nullopt, "ports.txt"},
      {"later lines ignored",
       "a.scn\n\nports.txt\nmore.scn\n",
       {"a.scn"},
       std::nullopt,
       "ports.txt"},
      {"ends before the terminating line", "a.scn\nb.scn", {"a.scn", "b.scn"}, std::nullopt, ""},
      {"ends after the terminating line", "a.scn\n2\n", {"a.scn"}, '2', ""},
      {"empty file", "", {}, std::nullopt, ""},
      {"Ctrl-Z ends the file",
       "a.scn\n\x1A"
       "b.scn\n",
       {"a.scn"},
       std::nullopt,
       ""},
      {"long line keeps 127 characters",
       longName + "\n\n" + longName,
       {longName.substr(0, 127)},
       std::nullopt,
       longName.substr(0, 127)},
      {"eleven names keep ten",
       eleven + "\nports.txt\n",
       {"s0.scn", "s1.scn", "s2.scn", "s3.scn", "s4.scn", "s5.scn", "s6.scn", "s7.scn", "s8.scn",
        "s9.scn"},
       std::nullopt,
       "ports.txt"},
  };
  for (const Case& c : cases) {
    MemoryTextInput input(c.text);
    const Configuration configuration = parseConfiguration(input);
    EXPECT_EQ(names(configuration), c.scenery) << c.name;
    EXPECT_EQ(configuration.scaleSetting, c.scale) << c.name;
    EXPECT_EQ(configuration.airportListFile.str(), c.airportList) << c.name;
  }
}

TEST(ReadConfiguration, ReadsTheFileInTheCurrentDirectory) {
  testing::TempDir dir;
  dir.write("wayplan.cfg", "scenery/a.scn\r\n2\r\nports.txt\r\n");
  testing::ScriptRun run(dir, "");
  const Configuration configuration = readConfiguration(run.platform());
  EXPECT_EQ(names(configuration), std::vector<std::string>{"scenery/a.scn"});
  EXPECT_EQ(configuration.scaleSetting, '2');
}

TEST(ReadConfiguration, MissingFileStops) {
  testing::TempDir dir;
  testing::ScriptRun run(dir, "");
  try {
    readConfiguration(run.platform());
    ADD_FAILURE() << "no stop";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, exitMissingFile);
    EXPECT_EQ(end.file, "wayplan.cfg");
    EXPECT_NE(end.reason.find("No such file or directory"), std::string::npos) << end.reason;
  }
  EXPECT_EQ(run.machine().text.bells, 1u);
}

}  // namespace
}  // namespace wayplan
