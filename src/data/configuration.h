#pragma once

#include <optional>
#include <vector>

#include "platform/files.h"
#include "values/fixed_text.h"

namespace wayplan {

inline constexpr std::size_t maxSceneryFiles = 10;

struct Configuration {
  std::vector<LineText> sceneryFiles;  // at most 10, in file order
  std::optional<char> scaleSetting;    // none when the terminating line is empty
  LineText airportListFile;
};

// Parses the lines of a configuration file.
Configuration parseConfiguration(TextInput& lines);

}  // namespace wayplan
