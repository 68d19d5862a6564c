// Random but valid sessions against the demo world, one after the other in one directory. Every
// session must end with an exit code the program documents, wayplan.log must only ever grow,
// and nothing but the listing and the log may be written. Sessions come from fixed seeds:
// WAYPLAN_MONKEY_SESSIONS=N runs N of them (CI runs a few), WAYPLAN_MONKEY_SEED=S starts from
// another seed, WAYPLAN_MONKEY_TRACE=1 prints each seed before its session. A failure prints the
// session's script, to be run again with wayplan-replay in a copy of examples/demo. Twenty
// sessions or more must also go deep: some reach the listing and some the closing screen.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/posix_files.h"
#include "platform/program_end.h"
#include "support/faulty_files.h"
#include "support/harness.h"

namespace wayplan {
namespace {

namespace fs = std::filesystem;
using testing::ScriptRun;
using testing::TempDir;

constexpr unsigned defaultSessions = 60;
constexpr unsigned defaultSeed = 1;
constexpr auto hangLimit = std::chrono::seconds(60);
constexpr std::size_t maxLog = 1 << 20;
// From this many sessions on, some must get through the maps to the listing and on to the
// closing screen: sessions that all end early would test the first screens only.
constexpr unsigned sessionsThatGoDeep = 20;

unsigned fromEnvironment(const char* name, unsigned fallback) {
  const char* value = std::getenv(name);
  return value && *value ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : fallback;
}

// Builds one script from phases a user goes through (selection, split question, maps, airway
// IDs, listing pauses, estimate, closing questions) with random answers, some of them wrong, and
// random keys and mouse events strewn between. The program's state is not followed, so a
// session drifts out of step as real users do.
class MonkeyScript {
 public:
  MonkeyScript(std::uint32_t seed, const std::vector<std::string>& airportIds)
      : random_(seed), airportIds_(airportIds) {}

  std::string build() {
    mouse_ = chance(50);
    if (mouse_) text_ += "mouse present\n";
    const char* screens[] = {"640x480", "640x350", "640x200"};
    text_ += std::string("screen ") + screens[pick(3)] + "\n";
    selection("");
    selection(chosen_);
    const int splits = pick(3);
    for (int maps = 0; maps < splits; ++maps) split(true);
    split(false);
    const int maps = chance(70) ? splits + 1 : 1 + pick(3);
    for (int map = 0; map < maps; ++map) picking();
    for (int legs = 0, n = pick(12); legs < n; ++legs) line(randomText(pick(8)));
    for (int pauses = 0, n = 1 + pick(3); pauses < n; ++pauses) anyKey();
    estimate();
    line(chance(50) ? "y" : chance(50) ? "n" : randomText(pick(3)));
    line(chance(50) ? "y" : chance(50) ? "n" : randomText(pick(3)));
    return text_;
  }

 private:
  int pick(int n) { return static_cast<int>(random_() % static_cast<std::uint32_t>(n)); }
  bool chance(int percent) { return pick(100) < percent; }

  void event(const std::string& item) {
    if (chance(4)) noise();
    if (pick(2000) == 0) text_ += "key <Break>\n";
    text_ += item + "\n";
  }
  void key(const std::string& k) { event("key " + k); }
  void line(const std::string& t) { event(t.empty() ? "line" : "line " + t); }
  void anyKey() {
    const char* keys[] = {"<Enter>", "<Space>", "a", "Z", "1", "<Esc>", "<Tab>", "<Up>"};
    key(keys[pick(8)]);
  }
  void noise() {
    const char* keys[] = {"<Enter>", "<Backspace>", "<Esc>",     "<Tab>",  "<Space>", "<Up>",
                          "<Down>",  "<Left>",      "<Right>",   "<PgUp>", "<PgDn>",  "<Home>",
                          "<End>",   "<C-Left>",    "<C-Right>", "<F1>",   "<F10>",   "#",
                          "y",       "n",           "0",         "9",      ":",       "~"};
    switch (pick(4)) {
      case 0:
        text_ +=
            "move " + std::to_string(pick(700) - 30) + " " + std::to_string(pick(520) - 20) + "\n";
        break;
      case 1:
        text_ +=
            chance(50) ? "release\n" : std::string("press ") + (chance(50) ? "left\n" : "right\n");
        break;
      default:
        text_ += std::string("key ") + keys[pick(std::size(keys))] + "\n";
    }
  }

  std::string randomText(int length) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcxyz0123456789 -:#";
    std::string t;
    for (int i = 0; i < length; ++i) t += alphabet[pick(alphabet.size())];
    while (!t.empty() && t.back() == ' ') t.pop_back();  // a script line keeps no trailing blank
    return t;
  }

  std::string airportId() {
    std::string id = airportIds_[pick(airportIds_.size())];
    if (chance(30))
      for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return id;
  }

  // Mostly an airport of the list, typed or stepped to; the second question mostly another one.
  void selection(const std::string& other) {
    switch (pick(5)) {
      case 0:
        key("<Enter>");
        return;
      case 1: {
        const char* steps[] = {"<Right>", "<Left>", "<C-Right>", "<C-Left>"};
        for (int i = 0, n = 1 + pick(6); i < n; ++i) key(steps[pick(4)]);
        key("<Enter>");
        return;
      }
      case 2:
        if (chance(50)) key("<Backspace>");
        line(randomText(1 + pick(5)));
        return;
      default: {
        std::string id = airportId();
        while (id == other && airportIds_.size() > 1) id = airportId();
        line(id);
        chosen_ = id;
      }
    }
  }

  void split(bool yes) {
    if (chance(5)) {
      key("#");
      return;
    }
    if (!yes) {
      key(chance(50) ? "n" : "x");
      return;
    }
    key(chance(50) ? "y" : "Y");
    const std::string id = chance(60) ? airportId().substr(1, 3) : randomText(3);
    for (char c : id) key(c == ' ' ? "<Space>" : std::string(1, c));
    if (chance(20)) anyKey();
    key("<Enter>");
  }

  // With a mouse the map reads only the mouse; without one only keys.
  void picking() {
    mouseMap_ = mouse_;
    for (int i = 0, n = 3 + pick(30); i < n; ++i) {
      if (mouse_) {
        switch (pick(4)) {
          case 0:
          case 1:
            event("move " + std::to_string(pick(640)) + " " + std::to_string(pick(480)));
            break;
          case 2:
            event("press left");
            event("release");
            break;
          default:
            event("press right");
            if (chance(50)) event("release");
        }
        continue;
      }
      switch (pick(5)) {
        case 0:
        case 1: {
          const char* arrows[] = {"<Up>", "<Down>", "<Left>", "<Right>"};
          for (int k = 0, m = 1 + pick(4); k < m; ++k) key(arrows[pick(4)]);
          break;
        }
        case 2:
          key("<Enter>");
          break;
        case 3:
          key("<Space>");
          break;
        default:
          anyKey();
      }
    }
    if (mouse_) {
      event("press both");
      mouseMap_ = false;
      event("release");
    } else {
      key("#");
    }
  }

  void estimate() {
    line(chance(70) ? "" : chance(50) ? "n" : randomText(2));
    const char* aircraft[] = {"", "737", "747", "767", "320", "B737", "737 "};
    line(aircraft[pick(7)]);
    line(chance(60) ? "" : chance(50) ? std::to_string(pick(200000) - 1000) : randomText(4));
    const char* times[] = {"", "9:30", "23:59", "24:00", "12:60", "ab:cd", "1230"};
    line(times[pick(7)]);
    for (int tries = 0, n = 1 + pick(3); tries < n; ++tries)
      line(chance(30) ? "" : std::to_string(90 + pick(280)));
    for (int steps = 0, n = pick(5); steps < n; ++steps) key(chance(50) ? "<PgUp>" : "<PgDn>");
    anyKey();
  }

  std::mt19937 random_;
  const std::vector<std::string>& airportIds_;
  std::string text_;
  std::string chosen_;
  bool mouse_ = false;
  bool mouseMap_ = false;
};

bool documented(const RunResult& result) {
  switch (result.exitCode) {
    case exitNormal:
    case exitBreak:
      return true;
    case exitGraphicsError:
    case exitMissingFile:
    case exitFormatError:
    case exitNoRoute:
    case exitNoMemory:
      return result.note.starts_with("wayplan: ");
    default:
      return result.exitCode > 0 && result.exitCode < 255 &&
             result.note.rfind(runtimeReport(result.exitCode, ""), 0) == 0;
  }
}

// Aborts the test binary with the session's seed when one session runs too long.
class Watchdog {
 public:
  Watchdog()
      : thread_([this] {
          std::unique_lock lock(mutex_);
          while (!done_) {
            const unsigned seen = progress_;
            if (!wake_.wait_for(lock, hangLimit, [&] { return done_ || progress_ != seen; })) {
              std::fprintf(stderr, "monkey: session with seed %u hangs\n", seed_.load());
              std::abort();
            }
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  void starting(unsigned seed) {
    seed_ = seed;
    {
      std::lock_guard lock(mutex_);
      ++progress_;
    }
    wake_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  unsigned progress_ = 0;
  std::atomic<unsigned> seed_{0};
  std::thread thread_;
};

TEST(Monkey, RandomSessionsOnTheDemoWorldEndAsDocumented) {
  const fs::path demo = testing::sourceDir() / "examples/demo";
  ASSERT_TRUE(fs::exists(demo / "wayplan.cfg")) << "no demo world in " << demo;
  std::vector<std::string> airportIds;
  {
    std::ifstream list(demo / "airports.txt");
    for (std::string l; std::getline(list, l);)
      if (l.size() > 4) airportIds.push_back(l.substr(0, l.find(' ')));
  }
  ASSERT_FALSE(airportIds.empty());

  const unsigned sessions = fromEnvironment("WAYPLAN_MONKEY_SESSIONS", defaultSessions);
  const unsigned firstSeed = fromEnvironment("WAYPLAN_MONKEY_SEED", defaultSeed);
  const bool trace = std::getenv("WAYPLAN_MONKEY_TRACE") != nullptr;

  TempDir dir;
  dir.copyFrom(demo);
  std::set<std::string> allowed = {"wayplan.lst", "wayplan.log"};
  for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
    allowed.insert(fs::relative(entry.path(), dir.path()).string());

  std::map<int, unsigned> exitCodes;
  unsigned listed = 0, closed = 0;
  std::size_t logBytes = 0;
  Watchdog watchdog;
  std::string log;
  for (unsigned i = 0; i < sessions; ++i) {
    const unsigned seed = firstSeed + i;
    const std::string script = MonkeyScript(seed, airportIds).build();
    if (trace) std::fprintf(stderr, "monkey: seed %u\n", seed);
    watchdog.starting(seed);

    PosixFiles disk(dir.path().string());
    testing::FaultyFiles files(disk);
    ScriptRun run(dir, script, &files);
    const RunResult result = run.run();
    ++exitCodes[result.exitCode];
    const std::string before = log;
    log = dir.read("wayplan.log");
    std::vector<std::string> faults;
    if (!documented(result))
      faults.push_back("undocumented end " + std::to_string(result.exitCode) + ": " + result.note);
    if (log.compare(0, before.size(), before) != 0) faults.push_back("wayplan.log lost content");
    for (const std::string& name : files.writtenNames)
      if (!allowed.count(name)) faults.push_back("wrote " + name);
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
      if (!allowed.count(fs::relative(entry.path(), dir.path()).string()))
        faults.push_back("left " + entry.path().string());
    if (!faults.empty()) {
      std::string report;
      for (const std::string& f : faults) report += "  " + f + "\n";
      ADD_FAILURE() << "session with seed " << seed << ":\n" << report << "script:\n" << script;
      break;
    }
    if (log.size() > before.size()) ++listed;
    logBytes += log.size() - std::min(log.size(), before.size());
    if (log.size() > maxLog) {  // a fresh log keeps the comparison cheap over thousands of runs
      fs::remove(dir.path() / "wayplan.log");
      log.clear();
    }
    if (result.exitCode == exitNormal && run.machine().text.textColor == 7) ++closed;
  }

  std::string codes;
  for (const auto& [code, count] : exitCodes)
    codes += " " + std::to_string(code) + ":" + std::to_string(count);
  std::printf(
      "monkey: %u sessions from seed %u; exit codes%s; %u reached the listing, %u the "
      "closing screen; %zu bytes appended to wayplan.log\n",
      sessions, firstSeed, codes.c_str(), listed, closed, logBytes);
  if (sessions >= sessionsThatGoDeep) {
    EXPECT_GT(listed, 0u) << "no session reached the listing";
    EXPECT_GT(closed, 0u) << "no session reached the closing screen";
  }
}

}  // namespace
}  // namespace wayplan
