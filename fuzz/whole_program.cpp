// The whole program over the scripted back end on a fuzzed world and a fuzzed key and mouse
// session. The input is up to four sections split at the line "%%": wayplan.cfg, airports.txt,
// scenery.bgl (a missing section leaves its file out), and the session: one settings byte (see
// LLVMFuzzerTestOneInput), then one event per byte (see appendEvents). Every run must end with an
// exit code the program documents, keep what wayplan.log held, and write nothing but wayplan.lst
// and wayplan.log.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "driver/driver.h"
#include "host/posix_files.h"
#include "host/session.h"
#include "platform/program_end.h"
#include "platform/scripted/scripted_backend.h"
#include "support/faulty_files.h"

namespace {

using namespace wayplan;
namespace fs = std::filesystem;

constexpr std::string_view separator = "\n%%\n";
// Enough for a whole session with detours; more only slows the fuzzer (every split question
// saves and restores its part of the screen).
constexpr std::size_t maxEvents = 1024;
constexpr std::string_view earlierLog = "07/03/2001, 09:00\r\nan earlier report\r\n";
const char* const worldFiles[] = {"wayplan.cfg", "airports.txt", "scenery.bgl"};

fs::path workDirectory;
fs::path startDirectory;  // libFuzzer's relative corpus and artifact paths start here

[[noreturn]] void finding(const std::string& what) {
  std::fprintf(stderr, "whole_program: %s\n", what.c_str());
  std::abort();
}

// Names the fuzzed configuration gives may point anywhere: only files below the run's directory
// are reachable, every other name is a missing file.
class ConfinedFiles : public PosixFiles {
 public:
  bool canOpenForReading(const std::string& name) override {
    return inside(name) && PosixFiles::canOpenForReading(name);
  }
  std::unique_ptr<TextInput> openText(const std::string& name) override {
    check(name);
    return PosixFiles::openText(name);
  }
  std::unique_ptr<ByteInput> openBytes(const std::string& name) override {
    check(name);
    return PosixFiles::openBytes(name);
  }

 private:
  static bool inside(const std::string& name) {
    const fs::path path = resolve(name);
    if (path.is_absolute()) return false;
    for (const auto& part : path)
      if (part == "..") return false;
    return true;
  }
  static void check(const std::string& name) {
    if (!inside(name)) throw RuntimeFault{ENOENT, "cannot open " + name + " (outside)"};
  }
};

// Printing reaches no real spooler; the settings byte says whether it starts.
class FakePrinter : public Printer {
 public:
  explicit FakePrinter(bool starts) : starts_(starts) {}
  bool printFile(const std::string&) override { return starts_; }

 private:
  bool starts_;
};

KeyInput character(std::uint8_t code) {
  return {KeyInput::Kind::character, code};
}
KeyInput special(std::uint8_t code) {
  return {KeyInput::Kind::special, code};
}

const std::uint8_t specialKeys[] = {scan::up,       scan::down,      scan::left, scan::right,
                                    scan::pageUp,   scan::pageDown,  scan::home, scan::end,
                                    scan::ctrlLeft, scan::ctrlRight, scan::f1,   scan::f1 + 9};

// Bytes 0x80 to 0x8B are the special keys, 0x90 a move to the pixel given by the next four
// bytes, 0x91 to 0x93 presses (left, right, both), 0x94 the release, 0x03 Ctrl-Break, 0x00
// nothing; every other byte is the character key of that code (13 Enter, 8 Backspace).
void appendEvents(std::string_view bytes, std::vector<ScriptEvent>& events) {
  std::size_t i = 0;
  while (i < bytes.size() && events.size() < maxEvents) {
    const auto b = static_cast<std::uint8_t>(bytes[i++]);
    ScriptEvent event;
    if (b >= 0x80 && b < 0x80 + std::size(specialKeys)) {
      event.key = special(specialKeys[b - 0x80]);
    } else if (b == 0x90) {
      std::uint16_t v[2] = {0, 0};
      for (auto& value : v) {
        for (int k = 0; k < 2 && i < bytes.size(); ++k)
          value |= static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[i++]) << (8 * k));
      }
      event.kind = ScriptEvent::Kind::move;
      event.x = v[0] % 640;
      event.y = v[1] % 480;
    } else if (b >= 0x91 && b <= 0x93) {
      event.kind = ScriptEvent::Kind::press;
      event.buttons = b - 0x90;
    } else if (b == 0x94) {
      event.kind = ScriptEvent::Kind::release;
    } else if (b == 0x03) {
      event.key = KeyInput{KeyInput::Kind::breakKey, 0};
    } else if (b == 0x00) {
      continue;
    } else {
      event.key = character(b);
    }
    events.push_back(event);
  }
}

std::vector<std::string_view> sections(std::string_view input) {
  std::vector<std::string_view> parts;
  while (parts.size() < 3) {
    const std::size_t at = input.find(separator);
    if (at == std::string_view::npos) break;
    parts.push_back(input.substr(0, at));
    input.remove_prefix(at + separator.size());
  }
  parts.push_back(input);
  return parts;
}

void writeFile(const char* name, std::string_view content) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string readFile(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void clearDirectory() {
  for (const auto& entry : fs::directory_iterator(workDirectory)) fs::remove_all(entry.path());
}

bool documentedEnd(const RunResult& result) {
  if (result.exitCode == exitNormal || result.exitCode == exitBreak) return true;
  for (const StopCause cause : {StopCause::missingFile, StopCause::formatError, StopCause::noRoute,
                                StopCause::noMemory, StopCause::graphicsError})
    if (result.exitCode == exitCodeFor(cause)) return result.note.rfind("wayplan: ", 0) == 0;
  const std::string report = "wayplan: run-time error " + std::to_string(result.exitCode) + ": ";
  return result.exitCode > 0 && result.exitCode < 255 && result.note.rfind(report, 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/wayplan-fuzz-XXXXXX";
  if (!mkdtemp(pattern)) finding("cannot make a work directory");
  workDirectory = pattern;
  startDirectory = fs::current_path();
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(workDirectory, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto parts = sections(input);
  fs::current_path(workDirectory);
  clearDirectory();
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) writeFile(worldFiles[i], parts[i]);
  writeFile("wayplan.log", earlierLog);

  std::string_view session = parts.size() == 4 ? parts[3] : std::string_view();
  const std::uint8_t settings = session.empty() ? 0 : static_cast<std::uint8_t>(session[0]);
  if (!session.empty()) session.remove_prefix(1);
  auto takeByte = [&session]() -> std::uint8_t {
    if (session.empty()) return 0;
    const auto b = static_cast<std::uint8_t>(session[0]);
    session.remove_prefix(1);
    return b;
  };

  // Settings: bit 0 a mouse, bits 1-2 the graphics mode, bit 3 a disk with room for 32 x (next
  // byte) bytes, bit 4 scenery reads failing from read (next byte mod 4) on, bit 5 a record store
  // of 2048 + 256 x (next byte) bytes, bit 6 a printer spooler that starts.
  Script script;
  script.mousePresent = settings & 1;
  static const GraphicsSize screens[] = {{640, 480}, {640, 350}, {640, 200}, {640, 480}};
  script.screen = screens[(settings >> 1) & 3];
  ConfinedFiles confined;
  testing::FaultyFiles files(confined);
  if (settings & 8) files.limitDisk(std::size_t{takeByte()} * 32);
  if (settings & 16) files.failReadsAfter("scenery.bgl", takeByte() % 4);
  std::size_t budget = RecordStore::classicBudget;
  if (settings & 32) budget = 2048 + std::size_t{takeByte()} * 256;
  appendEvents(session, script.events);

  RunResult result;
  {
    ScriptedBackend backend(std::move(script));
    FixedClock clock(DateTime{});
    FakePrinter printer(settings & 64);
    Session run(backend, files, clock, printer, budget);
    result = runProgram(run.platform());
  }

  static const bool trace = std::getenv("WAYPLAN_FUZZ_TRACE") != nullptr;
  if (trace)
    std::fprintf(stderr, "exit %d, log %zu bytes, note '%s'\n", result.exitCode,
                 readFile("wayplan.log").size(), result.note.c_str());
  if (!documentedEnd(result))
    finding("undocumented end: exit code " + std::to_string(result.exitCode) + ", note '" +
            result.note + "'");
  if (readFile("wayplan.log").rfind(earlierLog, 0) != 0) finding("wayplan.log lost its content");
  for (const std::string& name : files.writtenNames)
    if (name != "wayplan.lst" && name != "wayplan.log") finding("wrote " + name);
  static const std::set<std::string> known = {"wayplan.cfg", "airports.txt", "scenery.bgl",
                                              "wayplan.lst", "wayplan.log"};
  for (const auto& entry : fs::directory_iterator(workDirectory))
    if (!known.count(entry.path().filename().string()))
      finding("left " + entry.path().filename().string());
  fs::current_path(startDirectory);
  return 0;
}
