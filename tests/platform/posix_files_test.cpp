#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "host/posix_files.h"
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
  PosixFiles files(dir.path().string());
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
  PosixFiles files(dir.path().string());
  const char* names[] = {"SCENERY/CITY.BGL", "SCENERY\\CITY.BGL", "scenery\\city.bgl",
                         "Scenery/City.bgl", "./scenery/CITY.bgl"};
  for (const char* name : names) EXPECT_TRUE(files.canOpenForReading(name)) << name;
  EXPECT_FALSE(files.canOpenForReading("scenery/other.bgl"));
  EXPECT_FALSE(files.canOpenForReading(""));
}

TEST(PosixFiles, OpenTestIsForReadingOnly) {
  TempDir dir;
  dir.write("ro.cfg", "x\n");
  ::chmod(dir.file("ro.cfg").c_str(), 0444);
  fs::create_directories(dir.path() / "folder");
  PosixFiles files(dir.path().string());
  EXPECT_TRUE(files.canOpenForReading("ro.cfg"));   // a write-protected file is still found
  EXPECT_FALSE(files.canOpenForReading("folder"));  // a directory is not a file
  EXPECT_THROW(files.openText("folder"), RuntimeFault);
}

TEST(PosixFiles, WritingEndsLinesWithCrlfAndAppendingNeverTruncates) {
  TempDir dir;
  PosixFiles files(dir.path().string());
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
  PosixFiles files(dir.path().string());
  try {
    files.remove("missing.lst");
    FAIL();
  } catch (const RuntimeFault& fault) {
    EXPECT_EQ(fault.code, ENOENT);
    EXPECT_NE(fault.what.find("missing.lst"), std::string::npos);
  }
  dir.write("wayplan.log", "old\r\n");
  ::chmod(dir.file("wayplan.log").c_str(), 0444);
  if (::geteuid() != 0) {
    EXPECT_THROW(files.appendText("wayplan.log"), RuntimeFault);
    EXPECT_EQ(dir.read("wayplan.log"), "old\r\n");
  }
}

TEST(PosixFiles, BytesAreReadInBlocksFromAnyPosition) {
  TempDir dir;
  dir.write("b.bin", std::string("0123456789"));
  PosixFiles files(dir.path().string());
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

// The listing made a second name of the log, by a hard link or a symlink: creating it anew would
// empty the log being written, so it is refused before anything is truncated.
TEST(PosixFiles, CreatingAFileBeingWrittenThroughAnotherNameIsRefused) {
  const struct {
    const char* name;
    void (*link)(const TempDir& dir);
  } cases[] = {
      {"hard link",
       [](const TempDir& dir) {
         fs::create_hard_link(dir.file("wayplan.log"), dir.file("wayplan.lst"));
       }},
      {"symlink",
       [](const TempDir& dir) { fs::create_symlink("wayplan.log", dir.file("wayplan.lst")); }},
      {"symlink in a folder",
       [](const TempDir& dir) {
         fs::create_directory(dir.file("logs"));
         fs::rename(dir.file("wayplan.log"), dir.file("logs/wayplan.log"));
         fs::create_symlink("logs/wayplan.log", dir.file("wayplan.log"));
         fs::create_symlink("logs/wayplan.log", dir.file("wayplan.lst"));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("wayplan.log", "fifty earlier records\r\n");
    c.link(dir);
    PosixFiles files(dir.path().string());
    auto log = files.appendText("wayplan.log");
    try {
      files.createText("wayplan.lst");
      ADD_FAILURE() << "created";
    } catch (const RuntimeFault& fault) {
      EXPECT_EQ(fault.code, EBUSY);
      EXPECT_EQ(fault.what, "cannot create wayplan.lst: it is the same file as wayplan.log (" +
                                std::string(std::strerror(EBUSY)) + ")");
    }
    log.reset();
    EXPECT_EQ(dir.read("wayplan.log"), "fifty earlier records\r\n");
    // Once the log is closed the name is an ordinary file again.
    files.createText("wayplan.lst")->close();
    EXPECT_EQ(dir.read("wayplan.log"), "");
  }
}

TEST(PosixFiles, OtherSymlinksAreFollowedAsTheUserMadeThem) {
  TempDir dir;
  fs::create_directory(dir.file("kept"));
  dir.write("kept/route.txt", "an older listing\r\n");
  fs::create_symlink("kept/route.txt", dir.file("wayplan.lst"));
  PosixFiles files(dir.path().string());
  auto log = files.appendText("wayplan.log");
  auto listing = files.createText("wayplan.lst");
  listing->writeLine("this run");
  listing->close();
  EXPECT_TRUE(fs::is_symlink(dir.file("wayplan.lst")));
  EXPECT_EQ(dir.read("kept/route.txt"), "this run\r\n");
}

// A file-size limit as `ulimit -f` sets it: the append that overruns it is cut by the system, and
// the cut part is taken back so the log holds exactly what it held.
TEST(PosixFiles, AnAppendCutByAWriteFailureIsTakenBack) {
  TempDir dir;
  const std::string old = std::string(1000, 'o') + "\r\n";
  dir.write("wayplan.log", old);
  PosixFiles files(dir.path().string());
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit previous{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  rlimit limited = previous;
  limited.rlim_cur = old.size() + 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  int code = 0;
  try {
    auto log = files.appendText("wayplan.log");
    for (int i = 0; i < 10; ++i) log->writeLine(std::string(70, 'n'));
    log->close();
  } catch (const RuntimeFault& fault) {
    code = fault.code;
  }
  ::setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(code, EFBIG);
  EXPECT_EQ(dir.read("wayplan.log"), old);
  // The next run appends as usual.
  files.appendText("wayplan.log")->writeLine("next");
  EXPECT_EQ(dir.read("wayplan.log"), old + "next\r\n");
}

// Where a cut record could not be taken back, the next append starts on a line of its own, so
// its first line is never glued to the cut one.
TEST(PosixFiles, AnAppendAfterACutRecordStartsOnANewLine) {
  const struct {
    const char* held;
    const char* added;  // nullptr: opened, nothing written
    const char* after;
  } cases[] = {
      {"Reserve: 100", "07/03/2001, 09:05", "Reserve: 100\r\n07/03/2001, 09:05\r\n"},
      {"Reserve: 100\r", "07/03/2001", "Reserve: 100\r\n07/03/2001\r\n"},
      {"whole\r\n", "next", "whole\r\nnext\r\n"},
      {"unix\n", "next", "unix\nnext\r\n"},
      {"", "first", "first\r\n"},
      {"Reserve: 100", nullptr, "Reserve: 100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.held);
    TempDir dir;
    dir.write("wayplan.log", c.held);
    PosixFiles files(dir.path().string());
    auto log = files.appendText("wayplan.log");
    if (c.added) log->writeLine(c.added);
    log->close();
    EXPECT_EQ(dir.read("wayplan.log"), c.after);
  }
}

TEST(PosixFiles, FilesAreReadToTheSizeTheyHadWhenOpened) {
  TempDir dir;
  dir.write("grows.bin", "0123");
  dir.write("grows.txt", "one\r\n");
  PosixFiles files(dir.path().string());
  auto bytes = files.openBytes("grows.bin");
  auto text = files.openText("grows.txt");
  dir.write("grows.bin", "0123456789");
  dir.write("grows.txt", "one\r\ntwo\r\n");
  std::uint8_t buffer[16];
  EXPECT_EQ(bytes->read(buffer), 4u);
  EXPECT_EQ(bytes->read(buffer), 0u);
  EXPECT_EQ(text->readLine(), "one");
  EXPECT_TRUE(text->atEnd());
}

// Such files report no size but yield bytes without end (pagemap yields gigabytes).
TEST(PosixFiles, AFileThatReportsNoSizeIsReadAsEmpty) {
  for (const char* name : {"/proc/self/pagemap", "/proc/self/status"}) {
    SCOPED_TRACE(name);
    struct stat st {};
    if (::stat(name, &st) != 0 || st.st_size != 0) continue;
    PosixFiles files;
    ASSERT_TRUE(files.canOpenForReading(name));
    std::uint8_t buffer[64];
    EXPECT_EQ(files.openBytes(name)->read(buffer), 0u);
    EXPECT_TRUE(files.openText(name)->atEnd());
  }
}

// Outputs that are no regular files: a FIFO would swallow the report or hold the open, a device
// or a socket is no place for it. Refused by the check at the start and by every open, at once.
TEST(PosixFiles, OutputsThatAreNoRegularFilesAreRefusedWithoutWaiting) {
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;
    int code;
    const char* kind;
  } cases[] = {
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, EINVAL,
       "a FIFO"},
      {"device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, EINVAL,
       "a character device"},
      {"socket",
       [](const fs::path& p) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::strncpy(address.sun_path, p.c_str(), sizeof address.sun_path - 1);
         ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         ::close(fd);
       },
       EINVAL, "a socket"},
      {"directory", [](const fs::path& p) { fs::create_directory(p); }, EISDIR, "a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.make(dir.path() / "out.log");
    // A reader on the FIFO, so that an open for writing would succeed and feed it.
    const int reader = ::open(dir.file("out.log").c_str(), O_RDONLY | O_NONBLOCK);
    PosixFiles files(dir.path().string());
    const std::function<void()> uses[] = {
        [&] { files.checkWritable("out.log", true); },
        [&] { files.checkWritable("out.log", false); },
        [&] { files.appendText("out.log")->writeLine("lost"); },
        [&] { files.createText("out.log")->writeLine("lost"); },
        [&] { files.claimOutputs("out.log"); },
    };
    for (const auto& use : uses) {
      try {
        use();
        ADD_FAILURE() << "accepted";
      } catch (const RuntimeFault& fault) {
        EXPECT_EQ(fault.code, c.code);
        EXPECT_NE(fault.what.find(std::string("it is ") + c.kind + ", not a regular file"),
                  std::string::npos)
            << fault.what;
      }
    }
    if (reader >= 0) {
      char byte;
      EXPECT_LE(::read(reader, &byte, 1), 0) << "something went into the FIFO";
      ::close(reader);
    }
  }
}

// The check at the start leaves no trace: no file made, none changed.
TEST(PosixFiles, CheckingTheOutputsTouchesNothing) {
  TempDir dir;
  PosixFiles files(dir.path().string());
  files.checkWritable("wayplan.lst", false);
  files.checkWritable("wayplan.log", true);
  EXPECT_FALSE(dir.exists("wayplan.lst"));
  EXPECT_FALSE(dir.exists("wayplan.log"));
  dir.write("wayplan.log", "old\r\n");
  const auto before = fs::last_write_time(dir.path() / "wayplan.log");
  files.checkWritable("wayplan.log", true);
  EXPECT_EQ(dir.read("wayplan.log"), "old\r\n");
  EXPECT_EQ(fs::last_write_time(dir.path() / "wayplan.log"), before);
  try {
    files.checkWritable("no-such-folder/wayplan.lst", false);
    ADD_FAILURE() << "accepted";
  } catch (const RuntimeFault& fault) {
    EXPECT_EQ(fault.code, ENOENT);
  }
}

// Another writer appended to the log while this output had it open (a run of an older version,
// an editor): a failed write takes back only what this output wrote after that writer's bytes,
// and nothing when the file no longer ends where this output left it.
TEST(PosixFiles, ACutIsTakenBackOnlyWhileTheFileEndsWhereThisOutputLeftIt) {
  const std::string old = std::string(1000, 'o') + "\r\n";
  const std::string line = std::string(98, 'n') + "\r\n";
  const std::string other = "OTHER\r\n";
  const std::string first = [&] {
    std::string lines;
    for (int i = 0; i < 82; ++i) lines += line;  // 8200 bytes: written at once
    return lines;
  }();
  const struct {
    const char* name;
    std::size_t limit;  // the file-size limit while the output writes on
    std::string after;
  } cases[] = {
      {"its own bytes after the other's are taken back", old.size() + 20000, old + first + other},
      {"the file ends with the other's bytes", old.size() + first.size() + other.size(),
       old + first + other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("wayplan.log", old);
    PosixFiles files(dir.path().string());
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    int code = 0;
    try {
      auto log = files.appendText("wayplan.log");
      for (int i = 0; i < 82; ++i) log->writeLine(line.substr(0, 98));
      std::ofstream(dir.path() / "wayplan.log", std::ios::binary | std::ios::app) << other;
      rlimit limited = previous;
      limited.rlim_cur = c.limit;
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
      for (int i = 0; i < 300; ++i) log->writeLine(line.substr(0, 98));
      log->close();
    } catch (const RuntimeFault& fault) {
      code = fault.code;
    }
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(code, EFBIG);
    const std::string log = dir.read("wayplan.log");
    EXPECT_EQ(log.size(), c.after.size());
    EXPECT_TRUE(log == c.after) << "the other writer's bytes or this output's first are gone";
  }
}

// A child process that holds the folder's outputs until told to let go.
class Holder {
 public:
  explicit Holder(const std::string& folder) {
    int ready[2], go[2];
    EXPECT_EQ(::pipe(ready), 0);
    EXPECT_EQ(::pipe(go), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      {
        PosixFiles files(folder);
        files.claimOutputs("wayplan.log");
        [[maybe_unused]] ssize_t n = ::write(ready[1], "r", 1);
        char byte;
        n = ::read(go[0], &byte, 1);
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    go_ = go[1];
    char byte;
    EXPECT_EQ(::read(ready[0], &byte, 1), 1) << "the holder never held";
    ::close(ready[0]);
  }
  ~Holder() { letGo(); }
  void letGo() {
    if (pid_ <= 0) return;
    ::close(go_);
    int status;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
};

TEST(PosixFiles, OneRunAtATimeHoldsTheFoldersOutputs) {
  TempDir dir;
  dir.write("wayplan.log", "old\r\n");
  Holder holder(dir.path().string());
  {
    // Without a presentation the wait is bounded.
    PosixFiles files(dir.path().string());
    files.lockWaitLimit = std::chrono::milliseconds(300);
    const auto begin = std::chrono::steady_clock::now();
    try {
      files.claimOutputs("wayplan.log");
      ADD_FAILURE() << "claimed what another process holds";
    } catch (const RuntimeFault& fault) {
      EXPECT_EQ(fault.code, EWOULDBLOCK);
      EXPECT_NE(fault.what.find("another WayPlan run"), std::string::npos) << fault.what;
    }
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(300));
  }
  // With one, the note is shown while the other holds them, and taken away when it lets go.
  PosixFiles files(dir.path().string());
  std::vector<std::string> notes;
  files.whileLocked([&](std::string_view note) {
    notes.emplace_back(note);
    if (notes.size() == 3) holder.letGo();
  });
  files.claimOutputs("wayplan.log");
  ASSERT_GE(notes.size(), 4u);
  for (std::size_t i = 0; i + 1 < notes.size(); ++i) EXPECT_EQ(notes[i], PosixFiles::lockNote);
  EXPECT_EQ(notes.back(), "");
  EXPECT_EQ(dir.read("wayplan.log"), "old\r\n");
  // Another layer of this process shares the claim instead of waiting for itself.
  PosixFiles again(dir.path().string());
  again.lockWaitLimit = std::chrono::milliseconds(0);
  EXPECT_NO_THROW(again.claimOutputs("WAYPLAN.LOG"));
}

}  // namespace
}  // namespace wayplan
