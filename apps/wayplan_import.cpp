// wayplan-import [--nav FILE] [--apt FILE] --around ICAO [--radius NM] FOLDER: a world folder
// made from the open navaid and airport data.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "apps/command_line.h"
#include "host/folder_writing.h"
#include "host/posix_files.h"
#include "import/apt_dat.h"
#include "import/data_lines.h"
#include "import/geo_file.h"
#include "import/import_world.h"
#include "import/nav_dat.h"
#include "platform/program_end.h"

namespace {

using namespace wayplan;

constexpr const char* usage =
    "usage: wayplan-import [--nav FILE] [--apt FILE] --around ICAO [--radius NM] FOLDER\n"
    "Makes FOLDER a world of everything within NM (600) nautical miles of the airport ICAO.\n"
    "  --nav FILE      the navaids (nav.dat, plain or gzip); flightgear-data-base's by default\n"
    "  --apt FILE      the airports (apt.dat, plain or gzip); flightgear-data-base's by default\n"
    "  --around ICAO   the airport the world is centred on\n"
    "  --radius NM     how far around it, in nautical miles\n"
    "  -h, --help      show this help\n"
    "  --version       show the version\n";
constexpr const char* defaultNav = "/usr/share/games/flightgear/Navaids/nav.dat.gz";
constexpr const char* defaultApt = "/usr/share/games/flightgear/Airports/apt.dat.gz";

struct Arguments {
  std::string nav = defaultNav;
  std::string apt = defaultApt;
  std::string around;
  double radius = 600;
  std::string folder;
};

bool parseRadius(const std::string& text, double& radius) {
  try {
    std::size_t used = 0;
    radius = std::stod(text, &used);
    return used == text.size() && radius > 0;
  } catch (...) {
    return false;
  }
}

// The arguments, or the exit code when reading them was the whole job.
std::variant<Arguments, int> readArguments(int argc, char** argv) {
  enum : int { nav = 1, apt, around, radius };
  const ProgramText program{"wayplan-import", usage};
  const auto read = readCommandLine(program, argc, argv,
                                    {{"nav", 0, true, nav},
                                     {"apt", 0, true, apt},
                                     {"around", 0, true, around},
                                     {"radius", 0, true, radius}});
  if (const int* code = std::get_if<int>(&read)) return *code;
  const CommandLine& line = *std::get_if<CommandLine>(&read);
  Arguments args;
  if (const std::string* value = line.value(nav)) args.nav = *value;
  if (const std::string* value = line.value(apt)) args.apt = *value;
  if (const std::string* value = line.value(around)) args.around = *value;
  if (const std::string* value = line.value(radius); value && !parseRadius(*value, args.radius))
    return usageError(program, "--radius wants a distance in nautical miles, not '" + *value + "'");
  if (args.around.empty()) return usageError(program, "no --around ICAO given");
  if (line.operands.size() != 1) return usageError(program, "give one FOLDER");
  args.folder = line.operands.front();
  return args;
}

// "Reading FILE: 37 %" on a terminal, rewritten in place.
class ProgressLine {
 public:
  ProgressLine(const std::string& file) : file_(file), shown_(::isatty(STDERR_FILENO) != 0) {
    std::error_code error;
    size_ = std::filesystem::file_size(file, error);
    if (error) size_ = 0;
  }
  ~ProgressLine() { done(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void operator()(std::uint64_t bytes) {
    if (!shown_ || size_ == 0) return;
    const int percent = static_cast<int>(100 * std::min<std::uint64_t>(bytes, size_) / size_);
    if (percent == percent_) return;
    percent_ = percent;
    std::fprintf(stderr, "\rwayplan-import: reading %s %3d %%", file_.c_str(), percent);
    std::fflush(stderr);
    drawn_ = true;
  }
  void done() {
    if (drawn_) std::fputs("\r\033[K", stderr);
    drawn_ = false;
  }

 private:
  std::string file_;
  bool shown_;
  std::uint64_t size_ = 0;
  int percent_ = -1;
  bool drawn_ = false;
};

struct FileFault {
  std::string message;
};

template <class Data, class Reader>
Data readDataFile(const std::string& file, const char* option, Reader read) {
  PosixFiles files;
  if (!files.canOpenForReading(file)) {
    std::string message =
        "cannot open " + file + " (" + std::strerror(errno ? errno : ENOENT) + ")";
    if (file == defaultNav || file == defaultApt)
      message += ": install the package flightgear-data-base, or name the file with " +
                 std::string(option);
    throw FileFault{message};
  }
  const auto input = files.openBytes(file);
  ProgressLine progress(file);
  DataLines lines(*input, [&](std::uint64_t bytes) { progress(bytes); });
  try {
    Data data = read(lines);
    progress.done();
    for (const DataError& error : data.unread.first)
      std::cerr << "wayplan-import: " << file << ":" << error.line << ": " << error.message
                << "; the line is passed over\n";
    if (data.unread.count > data.unread.first.size())
      std::cerr << "wayplan-import: " << file << ": "
                << data.unread.count - data.unread.first.size() << " more lines passed over\n";
    return data;
  } catch (const DataError& error) {
    progress.done();
    throw FileFault{file + (error.line > 0 ? ":" + std::to_string(error.line) : "") + ": " +
                    error.message};
  }
}

void printSummary(const Arguments& args, const ImportedWorld& world, double seconds) {
  const ImportSummary& s = world.summary;
  std::printf("wayplan-import: %s, everything within %.0f nm of %s\n", args.folder.c_str(),
              args.radius, args.around.c_str());
  std::printf("  written: %zu airports, %zu VORs, %zu ILS\n", s.airports, s.vors, s.ils);
  if (!s.skipped.empty()) {
    std::printf("  skipped:\n");
    for (const auto& [kind, count] : s.skipped)
      if (count > 0) std::printf("    %6zu %s\n", count, kind.c_str());
  }
  std::printf("  beyond the radius: %zu airports, %zu navaids\n", s.airportsOutside,
              s.navaidsOutside);
  if (world.projection.worstScaleError() > 0.005)
    std::printf("  note: at this radius distances may be off by up to %.1f %%\n",
                100 * world.projection.worstScaleError());
  std::printf("  in %.2f s\n", seconds);
}

// An existing wayplan.cfg without a wayplan.geo is a world of its own, not one to replace.
bool holdsAnotherWorld(const std::string& folder) {
  std::error_code error;
  return std::filesystem::exists(folder + "/wayplan.cfg", error) &&
         !std::filesystem::exists(folder + "/" + std::string(geoFileName), error);
}

}  // namespace

int main(int argc, char** argv) {
  const auto read = readArguments(argc, argv);
  if (const int* code = std::get_if<int>(&read)) return *code;
  const Arguments& args = *std::get_if<Arguments>(&read);
  const auto start = std::chrono::steady_clock::now();
  try {
    if (holdsAnotherWorld(args.folder))
      throw FileFault{args.folder +
                      " holds a world that wayplan-import did not make (a wayplan.cfg without a "
                      "wayplan.geo); choose another folder"};
    const NavData nav = readDataFile<NavData>(args.nav, "--nav",
                                              [](DataLines& lines) { return readNavDat(lines); });
    const AptData apt = readDataFile<AptData>(args.apt, "--apt",
                                              [](DataLines& lines) { return readAptDat(lines); });
    const ImportedWorld world = importWorld(nav, apt, {args.around, args.radius});
    std::vector<FolderFile> files;
    for (const WorldFile& file : world.files) files.push_back({file.name, file.bytes});
    writeFolderFiles(args.folder, files);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    printSummary(args, world, took.count());
  } catch (const FileFault& fault) {
    std::cerr << "wayplan-import: " << fault.message << "\n";
    return 1;
  } catch (const ImportProblem& problem) {
    std::cerr << "wayplan-import: " << problem.message << "\n";
    return 1;
  } catch (const RuntimeFault& fault) {
    std::cerr << "wayplan-import: " << fault.what << "\n";
    return 1;
  }
  return 0;
}
