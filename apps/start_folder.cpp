#include "apps/start_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <system_error>

#include "host/posix_files.h"
#include "host/session.h"
#include "host/system_services.h"
#include "platform/console.h"
#include "platform/program_end.h"

#ifndef WAYPLAN_DEMO_FROM_BINDIR
#define WAYPLAN_DEMO_FROM_BINDIR "../share/wayplan/demo"
#endif

namespace wayplan {

namespace fs = std::filesystem;

fs::path installedDemoFolder() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return (self.parent_path() / WAYPLAN_DEMO_FROM_BINDIR).lexically_normal();
}

std::string shellWord(const std::string& text) {
  const bool plain = !text.empty() && text.find_first_not_of(
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789/._-+") == std::string::npos;
  if (plain) return text;
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

int copyDemoWorld(const fs::path& demo, const fs::path& folder) {
  std::error_code error;
  if (demo.empty() || !fs::is_regular_file(demo / "wayplan.cfg", error)) {
    std::cerr << "wayplan: the demo world is not installed (looked in "
              << (demo.empty() ? fs::path("share/wayplan/demo") : demo).string() << ")\n";
    return exitNoDemo;
  }
  std::vector<fs::path> files{"wayplan.cfg"};
  for (fs::recursive_directory_iterator it(demo, error), end; !error && it != end;
       it.increment(error))
    if (it->is_regular_file() && it->path().filename() != "wayplan.cfg")
      files.push_back(it->path().lexically_relative(demo));
  if (error) {
    std::cerr << "wayplan: cannot read the demo world in " << demo.string() << ": "
              << error.message() << "\n";
    return exitNoDemo;
  }
  for (const fs::path& file : files) {
    if (fs::exists(fs::symlink_status(folder / file, error))) {
      std::cerr << "wayplan: " << (folder / file).string()
                << " already exists; the demo world was not copied\n";
      return exitNoDemo;
    }
  }
  for (const fs::path& file : files) {
    fs::create_directories((folder / file).parent_path(), error);
    if (!error) fs::copy_file(demo / file, folder / file, error);
    if (error) {
      std::cerr << "wayplan: cannot copy the demo world to " << (folder / file).string() << ": "
                << error.message() << "\n";
      return exitNoDemo;
    }
  }
  std::cout << "The demo world is in " << folder.string() << ". To start on it:\n"
            << "  cd " << shellWord(folder.string()) << "\n"
            << "  wayplan\n"
            << "A good first route: departure XKAL (Kallmark International), destination XMOR "
               "(Morrow Bay).\n";
  return exitNormal;
}

fs::path desktopFolder() {
  if (const char* folder = std::getenv("WAYPLAN_FOLDER"); folder && *folder) return folder;
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : ".") / "wayplan";
}

bool enterDesktopFolder() {
  return ::chdir(desktopFolder().c_str()) == 0 && PosixFiles().canOpenForReading("wayplan.cfg");
}

std::vector<std::string> noFolderText(const fs::path& folder) {
  return {
      "WayPlan has no working folder yet.",
      "",
      "It starts in " + folder.string() + ",",
      "which holds no wayplan.cfg. WAYPLAN_FOLDER may name another folder.",
      "",
      "To start on the demo world, type in a terminal",
      "",
      "    wayplan --demo " + shellWord(folder.string()),
      "",
      "and start WayPlan again.",
      "\"man wayplan\" tells how to make a world of your own.",
  };
}

int explainNoFolder(Backend* window, const fs::path& folder) {
  const std::vector<std::string> text = noFolderText(folder);
  if (window == nullptr) {
    for (const std::string& line : text) std::cerr << line << "\n";
    return exitUsage;
  }
  PosixFiles files;
  SystemClock clock;
  SpoolerPrinter printer;
  Session session(*window, files, clock, printer);
  Console& console = session.platform().console;
  try {
    console.clearWindow();
    int row = 3;
    for (const std::string& line : text) {
      console.gotoXY(3, row++);
      console.write(line.substr(0, Console::columns - 4));
    }
    console.gotoXY(3, row + 1);
    console.write("Press any key...");
    console.readKey();
  } catch (const ProgramEnd&) {  // the window closed
  } catch (const RuntimeFault&) {
  }
  return exitUsage;
}

}  // namespace wayplan
