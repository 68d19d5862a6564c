// The folder wayplan starts in when it is installed: the demo world it copies for a first try,
// and the working folder of the desktop entry.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/model/backend.h"

namespace wayplan {

inline constexpr int exitNoDemo = 1;

// Where the demo world is installed, found from the program's own place so that any install
// prefix works; empty when the program cannot tell where it is.
std::filesystem::path installedDemoFolder();

// A folder as the user would type it in a shell: quoted when it holds more than plain characters.
std::string shellWord(const std::string& text);

// Copies the demo world into `folder` and says how to start there; exitNormal, or exitNoDemo
// with the reason on stderr. A file the user already has there is never replaced, so that a
// world of the user's own (its wayplan.cfg first of all) cannot be lost.
int copyDemoWorld(const std::filesystem::path& demo, const std::filesystem::path& folder);

// The working folder of the desktop entry: $WAYPLAN_FOLDER, else ~/wayplan.
std::filesystem::path desktopFolder();

// Makes the desktop entry's working folder the current directory; false when it does not exist
// or holds no wayplan.cfg (looked up as the program looks it up).
bool enterDesktopFolder();

// What a desktop start without a working folder says, a line a row.
std::vector<std::string> noFolderText(const std::filesystem::path& folder);

// Shows in the window, or on stderr without one, how to make a working folder; exitUsage.
int explainNoFolder(Backend* window, const std::filesystem::path& folder);

}  // namespace wayplan
