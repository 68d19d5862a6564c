// Whole sessions on the small world of tests/reliability/world with one file fault each, through
// the test file layer or on the real file system: every fault ends with its message screen or the
// run-time report, wayplan.log keeps what it held, and nothing is written but the listing and the
// log in the current directory.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "data/scenery_bytes.h"
#include "host/posix_files.h"
#include "support/faulty_files.h"
#include "support/harness.h"

namespace wayplan {
namespace {

namespace fs = std::filesystem;
using testing::FaultyFiles;
using testing::ScriptRun;
using testing::TempDir;

const std::string oldLog = "01/01/2000, 10:00\r\nthe report of an earlier run\r\n";
const std::string oldListing = "a listing the user kept\r\n";
constexpr const char* fileNotFound = "************ File not found ! ************";

fs::path worldDir() {
  return testing::sourceDir() / "tests/reliability/world";
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, std::string_view content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::string session(bool keepListing = true) {
  std::string script = readFile(worldDir() / "session");
  if (!keepListing) script.replace(script.rfind("line y"), 6, "line n");
  return script;
}

// The run happens in work/ inside the temporary directory, so that a write beside its working
// folder would show up as a second entry there.
struct Stage {
  TempDir top;
  fs::path work = top.path() / "work";
  PosixFiles disk{work.string()};
  FaultyFiles files{disk};

  Stage() {
    fs::create_directory(work);
    fs::copy(worldDir(), work);
    fs::remove(work / "session");
    fs::remove(work / "README.md");
    writeFile(work / "wayplan.log", oldLog);
    writeFile(work / "wayplan.lst", oldListing);
  }
  void write(const std::string& name, std::string_view content) const {
    writeFile(work / name, content);
  }
  void configure(std::string_view config) const { write("wayplan.cfg", config); }
};

// Thrown by an arrangement that needs what this machine lacks; the case is skipped.
struct Unavailable {
  std::string what;
};

void needDevice(const char* path) {
  if (!fs::exists(path)) throw Unavailable{std::string("no ") + path};
}

// A socket file at `path`, its socket closed again (the file stays).
void bindSocket(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = path.string();
  ASSERT_LT(name.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

// notAFile: the log's name names no regular file, before and after.
enum class LogAfter { unchanged, grown, stillADirectory, notAFile };

struct FaultCase {
  const char* name;
  std::function<void(Stage&)> arrange;
  int exitCode;
  const char* shows;  // on the last screen, or the start of the line on standard error when it
                      // starts with "wayplan: "
  LogAfter log;
  bool keepListing = true;
  bool beforeSelection = false;  // the stop comes before the user has typed a key
};

std::string screenText(ScriptRun& run) {
  std::string text;
  for (const std::string& row : testing::screenRows(run.machine())) text += row + "\n";
  return text;
}

// A large scenery file: the world's records at its start, filler up to `size` bytes.
std::string largeScenery(std::size_t size) {
  std::string bytes = readFile(worldDir() / "scenery.bgl");
  bytes.resize(size, '\xEE');
  return bytes;
}

const FaultCase faultCases[] = {
    {"ReadOnlyLog", [](Stage& s) { s.files.failWrite("wayplan.log", EACCES); }, EACCES,
     "wayplan: run-time error 13: cannot open wayplan.log", LogAfter::unchanged, true, true},
    {"ReadOnlyListing", [](Stage& s) { s.files.failWrite("wayplan.lst", EACCES); }, EACCES,
     "wayplan: run-time error 13: cannot create wayplan.lst", LogAfter::unchanged, true, true},
    {"ListingCannotBeDeleted", [](Stage& s) { s.files.failRemove("wayplan.lst", EACCES); }, EACCES,
     "wayplan: run-time error 13: cannot delete wayplan.lst", LogAfter::grown, false},
    {"DiskFullAtTheFirstLine", [](Stage& s) { s.files.limitDisk(0); }, ENOSPC,
     "wayplan: run-time error 28: cannot write wayplan.l", LogAfter::unchanged},
    {"DiskFullInTheRouteTable", [](Stage& s) { s.files.limitDisk(700); }, ENOSPC,
     "wayplan: run-time error 28: cannot write wayplan.l", LogAfter::grown},
    {"DiskFullInTheEstimate", [](Stage& s) { s.files.limitDisk(2600); }, ENOSPC,
     "wayplan: run-time error 28: cannot write wayplan.l", LogAfter::grown},
    // Outputs that are not regular files are refused before the selection.
    {"ListingLinkedToADevice",
     [](Stage& s) {
       needDevice("/dev/full");
       fs::remove(s.work / "wayplan.lst");
       fs::create_symlink("/dev/full", s.work / "wayplan.lst");
     },
     EINVAL, "wayplan: run-time error 22: cannot create wayplan.lst: it is a character device",
     LogAfter::unchanged, true, true},
    {"LogLinkedToADevice",
     [](Stage& s) {
       needDevice("/dev/null");
       fs::remove(s.work / "wayplan.log");
       fs::create_symlink("/dev/null", s.work / "wayplan.log");
     },
     EINVAL, "wayplan: run-time error 22: cannot open wayplan.log: it is a character device",
     LogAfter::notAFile, true, true},
    {"ListingIsAFifo",
     [](Stage& s) {
       fs::remove(s.work / "wayplan.lst");
       ASSERT_EQ(::mkfifo((s.work / "wayplan.lst").c_str(), 0644), 0);
     },
     EINVAL, "wayplan: run-time error 22: cannot create wayplan.lst: it is a FIFO",
     LogAfter::unchanged, true, true},
    {"LogIsAFifo",
     [](Stage& s) {
       fs::remove(s.work / "wayplan.log");
       ASSERT_EQ(::mkfifo((s.work / "wayplan.log").c_str(), 0644), 0);
     },
     EINVAL, "wayplan: run-time error 22: cannot open wayplan.log: it is a FIFO",
     LogAfter::notAFile, true, true},
    {"LogIsASocket",
     [](Stage& s) {
       fs::remove(s.work / "wayplan.log");
       bindSocket(s.work / "wayplan.log");
     },
     EINVAL, "wayplan: run-time error 22: cannot open wayplan.log: it is a socket",
     LogAfter::notAFile, true, true},
    {"SceneryGoneBetweenTestAndOpen", [](Stage& s) { s.files.vanishAfterCheck("scenery.bgl"); },
     ENOENT, "wayplan: run-time error 2: cannot open scenery.bgl", LogAfter::unchanged},
    {"SceneryReadFails", [](Stage& s) { s.files.failReadsAfter("scenery.bgl", 0, EIO); }, EIO,
     "wayplan: run-time error 5: cannot read scenery.bgl", LogAfter::unchanged},
    {"LargeSceneryReadFailsLater",
     [](Stage& s) {
       s.write("scenery.bgl", largeScenery(3'000'000));
       s.files.failReadsAfter("scenery.bgl", 2, EIO);
     },
     EIO, "wayplan: run-time error 5: cannot read scenery.bgl", LogAfter::unchanged},
    {"SecondSceneryDeletedDuringTheFirst",
     [](Stage& s) {
       s.configure("scenery.bgl\r\nsecond.bgl\r\n\r\nairports.txt\r\n");
       s.write("second.bgl", "");
       s.files.beforeRead = [work = s.work](const std::string& name, int) {
         if (name == "scenery.bgl") fs::remove(work / "second.bgl");
       };
     },
     exitMissingFile, fileNotFound, LogAfter::unchanged},
    {"SceneryDeletedWhileRead",
     [](Stage& s) {
       s.write("scenery.bgl", largeScenery(3'000'000));
       s.files.beforeRead = [work = s.work](const std::string& name, int reads) {
         if (name == "scenery.bgl" && reads == 1) fs::remove(work / "scenery.bgl");
       };
     },
     0, "", LogAfter::grown},
    {"SceneryIsADirectory",
     [](Stage& s) {
       fs::remove(s.work / "scenery.bgl");
       fs::create_directory(s.work / "scenery.bgl");
     },
     exitMissingFile, fileNotFound, LogAfter::unchanged},
    {"AirportListIsADirectory",
     [](Stage& s) {
       fs::remove(s.work / "airports.txt");
       fs::create_directory(s.work / "airports.txt");
     },
     exitMissingFile, fileNotFound, LogAfter::unchanged},
    {"ConfigurationIsADirectory",
     [](Stage& s) {
       fs::remove(s.work / "wayplan.cfg");
       fs::create_directory(s.work / "wayplan.cfg");
     },
     exitMissingFile, "** Make sure that the file <wayplan.cfg> is in the current directory! **",
     LogAfter::unchanged},
    {"LogIsADirectory",
     [](Stage& s) {
       fs::remove(s.work / "wayplan.log");
       fs::create_directory(s.work / "wayplan.log");
     },
     EISDIR, "wayplan: run-time error 21: cannot open wayplan.log", LogAfter::stillADirectory, true,
     true},
    {"SceneryIsAFifo",
     [](Stage& s) {
       fs::remove(s.work / "scenery.bgl");
       ASSERT_EQ(::mkfifo((s.work / "scenery.bgl").c_str(), 0644), 0);
     },
     exitMissingFile, fileNotFound, LogAfter::unchanged},
    {"SceneryIsADeviceThatNeverEnds",
     [](Stage& s) {
       needDevice("/dev/zero");
       s.configure("/dev/zero\r\n\r\nairports.txt\r\n");
     },
     exitMissingFile, fileNotFound, LogAfter::unchanged},
    {"AirportListIsADeviceWithoutLineEnds",
     [](Stage& s) {
       needDevice("/dev/zero");
       s.configure("scenery.bgl\r\n\r\n/dev/zero\r\n");
     },
     exitMissingFile, fileNotFound, LogAfter::unchanged},
    {"ListingIsADirectory",
     [](Stage& s) {
       fs::remove(s.work / "wayplan.lst");
       fs::create_directory(s.work / "wayplan.lst");
     },
     EISDIR, "wayplan: run-time error 21: cannot create wayplan.lst", LogAfter::unchanged, true,
     true},
    {"ListingHardLinkedToTheLog",
     [](Stage& s) {
       fs::remove(s.work / "wayplan.lst");
       fs::create_hard_link(s.work / "wayplan.log", s.work / "wayplan.lst");
     },
     EBUSY,
     "wayplan: run-time error 16: cannot create wayplan.lst: it is the same file as wayplan.log",
     LogAfter::unchanged},
    {"ListingSymlinkedToTheLog",
     [](Stage& s) {
       fs::remove(s.work / "wayplan.lst");
       fs::create_symlink("wayplan.log", s.work / "wayplan.lst");
     },
     EBUSY,
     "wayplan: run-time error 16: cannot create wayplan.lst: it is the same file as wayplan.log",
     LogAfter::unchanged},
    {"ListingSymlinkedIntoAFolder",
     [](Stage& s) {
       fs::remove(s.work / "wayplan.lst");
       fs::create_directory(s.work / "kept");
       s.write("kept/route.lst", oldListing);
       fs::create_symlink("kept/route.lst", s.work / "wayplan.lst");
     },
     0, "", LogAfter::grown},
    {"ProcFileAsScenery",
     [](Stage& s) {
       struct stat st {};
       if (::stat("/proc/self/pagemap", &st) != 0 || st.st_size != 0)
         throw Unavailable{"no /proc/self/pagemap of size 0"};
       s.configure("/proc/self/pagemap\r\nscenery.bgl\r\n\r\nairports.txt\r\n");
     },
     0, "", LogAfter::grown},
    {"NamesWithSpacesAndNonAsciiBytes",
     [](Stage& s) {
       fs::rename(s.work / "scenery.bgl", s.work / "my scenery \xC3\xA4.bgl");
       fs::rename(s.work / "airports.txt", s.work / "a\xE9roports list.txt");
       s.configure("my scenery \xC3\xA4.bgl\r\n\r\na\xE9roports list.txt\r\n");
     },
     0, "", LogAfter::grown},
    {"SceneryNameOnAVeryLongLine",
     [](Stage& s) {
       const std::string name = std::string(123, 's') + ".bgl";  // the 127 characters kept
       fs::rename(s.work / "scenery.bgl", s.work / name);
       s.configure(name + std::string(100'000, 'x') + "\r\n\r\nairports.txt\r\n");
     },
     0, "", LogAfter::grown},
    {"AirportLinesLongerThanALine",
     [](Stage& s) {
       s.write("airports.txt", "XALD Aldmoor Field - 17045 21632 429" + std::string(90, ' ') +
                                   std::string(1'000'000, 'x') +
                                   "\r\nXBEC Becksund - 16195 21533 30\r\n");
     },
     0, "", LogAfter::grown},
    {"MalformedVeryLongAirportLine",
     [](Stage& s) { s.write("airports.txt", std::string(1'000'000, 'K') + "\r\n"); },
     exitFormatError, "*** Format Error found in file airports.txt ! ***", LogAfter::unchanged},
    {"EmptyConfiguration", [](Stage& s) { s.configure(""); }, exitMissingFile, fileNotFound,
     LogAfter::unchanged},
    {"HugeConfiguration",
     [](Stage& s) {
       // Ten names are kept; the 200 000 after them name nothing and are never opened.
       std::string config;
       for (int i = 0; i < 10; ++i) config += "scenery.bgl\r\n";
       for (int i = 0; i < 200'000; ++i) config += "no such scenery " + std::to_string(i) + "\r\n";
       s.configure(config + "\r\nairports.txt\r\n" + std::string(5'000'000, '#'));
     },
     0, "", LogAfter::grown},
};

class FileFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FileFault, EndsWithItsMessageAndKeepsTheLog) {
  const FaultCase& c = GetParam();
  Stage stage;
  try {
    c.arrange(stage);
  } catch (const Unavailable& missing) {
    GTEST_SKIP() << missing.what;
  }
  ScriptRun run(stage.work, session(c.keepListing), &stage.files);
  const RunResult result = run.run();

  EXPECT_EQ(result.exitCode, c.exitCode) << result.note;
  if (c.beforeSelection) {
    EXPECT_EQ(run.backend().eventsLeft(), run.backend().script().events.size());
  }
  if (std::string_view(c.shows).starts_with("wayplan: ")) {
    EXPECT_EQ(result.note.rfind(c.shows, 0), 0u) << result.note;
  } else {
    EXPECT_NE(screenText(run).find(c.shows), std::string::npos) << screenText(run);
  }

  const fs::path logPath = stage.work / "wayplan.log";
  const std::string log = fs::is_regular_file(logPath) ? readFile(logPath) : "";
  if (c.log == LogAfter::notAFile) {
    EXPECT_FALSE(fs::is_regular_file(logPath));
    EXPECT_EQ(readFile(stage.work / "wayplan.lst"), oldListing);
  } else if (c.log == LogAfter::stillADirectory) {
    EXPECT_TRUE(fs::is_empty(stage.work / "wayplan.log"));
    EXPECT_EQ(readFile(stage.work / "wayplan.lst"), oldListing);
  } else if (c.log == LogAfter::unchanged) {
    EXPECT_EQ(log, oldLog);
  } else {
    EXPECT_EQ(log.substr(0, oldLog.size()), oldLog) << "the log lost what it held";
    EXPECT_GT(log.size(), oldLog.size());
  }
  if (c.exitCode == 0 && c.log == LogAfter::grown) {
    EXPECT_NE(log.find("Route Information from XALD  to XBEC"), std::string::npos);
    EXPECT_EQ(readFile(stage.work / "wayplan.lst"), log.substr(oldLog.size()));
  }

  for (const std::string& name : stage.files.writtenNames)
    EXPECT_TRUE(name == "wayplan.lst" || name == "wayplan.log") << "wrote " << name;
  std::set<std::string> beside;
  for (const auto& entry : fs::directory_iterator(stage.top.path()))
    beside.insert(entry.path().filename().string());
  EXPECT_EQ(beside, std::set<std::string>{"work"}) << "a file was written beside the run";
}

INSTANTIATE_TEST_SUITE_P(Cases, FileFault, ::testing::ValuesIn(faultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The listing of the world's session on this scenery; "" when the session did not get through.
std::string listingOf(const std::string& scenery, bool shrinkDuringTheScan, std::size_t to) {
  Stage stage;
  stage.write("scenery.bgl", scenery);
  if (shrinkDuringTheScan)
    stage.files.beforeRead = [to, work = stage.work](const std::string& name, int reads) {
      if (name == "scenery.bgl" && reads == 1) fs::resize_file(work / "scenery.bgl", to);
    };
  ScriptRun run(stage.work, session(), &stage.files);
  if (run.run().exitCode != 0) return "";
  return readFile(stage.work / "wayplan.lst");
}

// A file that shrinks between two block reads reads as the shorter file: nothing of the cut part,
// nothing twice, no fault.
TEST(FileFaults, SceneryShrinkingDuringTheScanReadsAsTheShorterFile) {
  constexpr std::size_t shorter = 400'000;
  std::string bytes = largeScenery(2'000'000);
  // A navaid between OLV and BTK behind the cut: when read, the session picks it.
  const auto navaid = testing::NavaidBytes{.ident = "XYZ", .north = 16500, .east = 21560}.bytes();
  bytes.replace(1'500'000, navaid.size(), std::string(navaid.begin(), navaid.end()));

  const std::string shrunk = listingOf(bytes, true, shorter);
  ASSERT_NE(shrunk, "");
  EXPECT_EQ(shrunk, listingOf(bytes.substr(0, shorter), false, 0));
  EXPECT_NE(shrunk, listingOf(bytes, false, 0)) << "the navaid behind the cut changes nothing";
}

}  // namespace
}  // namespace wayplan
