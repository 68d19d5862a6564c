#include "support/golden.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/model/png.h"
#include "support/harness.h"

namespace wayplan::testing {

namespace fs = std::filesystem;

namespace {

fs::path inSourceTree(const fs::path& path) {
  return path.is_relative() ? sourceDir() / path : path;
}

// The name a failure shows: short for files of the source tree.
std::string shown(const fs::path& path) {
  const fs::path relative = path.lexically_relative(sourceDir());
  return relative.empty() || *relative.begin() == ".." ? path.string() : relative.string();
}

// One line with its line end, control characters written out so that a stray CR shows.
std::string visibleLine(const std::string& text, std::size_t start) {
  if (start >= text.size()) return "<end of file>";
  const std::size_t end = text.find('\n', start);
  std::string line = "[";
  for (std::size_t i = start; i < text.size() && (end == std::string::npos || i <= end); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      line += "\\r";
    } else if (c == '\n') {
      line += "\\n";
    } else if (c == '\t') {
      line += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      line += escaped;
    } else {
      line += static_cast<char>(c);
    }
  }
  return line + "]";
}

::testing::AssertionResult written(const fs::path& path) {
  return ::testing::AssertionSuccess() << "wrote " << shown(path);
}

}  // namespace

bool updatingGolden() {
  return std::getenv("WAYPLAN_UPDATE_GOLDEN") != nullptr;
}

std::string textDifference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return {};
  const std::size_t at = static_cast<std::size_t>(
      std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end()).first -
      expected.begin());
  // Both texts agree up to `at`, so the line it falls in starts at the same place in both.
  const std::size_t newline = at == 0 ? std::string::npos : expected.rfind('\n', at - 1);
  const std::size_t lineStart = newline == std::string::npos ? 0 : newline + 1;
  const auto line = 1 + std::count(expected.begin(), expected.begin() + lineStart, '\n');
  std::ostringstream out;
  out << "first difference in line " << line << " at its byte " << at - lineStart + 1
      << " (file byte " << at << "; expected " << expected.size() << " bytes, actual "
      << actual.size() << ")\n  expected: " << visibleLine(expected, lineStart)
      << "\n  actual:   " << visibleLine(actual, lineStart);
  return out.str();
}

std::string pixelDifference(const Raster& expected, const Raster& actual) {
  if (expected.width != actual.width || expected.height != actual.height)
    return "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) +
           ", expected " + std::to_string(expected.width) + "x" + std::to_string(expected.height);
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x)
      if (expected.at(x, y) != actual.at(x, y))
        return "first differing pixel (" + std::to_string(x) + ", " + std::to_string(y) +
               "): expected colour " + std::to_string(expected.at(x, y)) + ", actual " +
               std::to_string(actual.at(x, y));
  return {};
}

::testing::AssertionResult matchesGolden(const fs::path& expected, const std::string& actual) {
  const fs::path path = inSourceTree(expected);
  if (updatingGolden()) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << actual;
    return written(path);
  }
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return ::testing::AssertionFailure()
           << "missing expected file " << shown(path) << " (WAYPLAN_UPDATE_GOLDEN=1 writes it)";
  std::ostringstream text;
  text << in.rdbuf();
  const std::string difference = textDifference(text.str(), actual);
  if (difference.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << shown(path) << ": " << difference;
}

::testing::AssertionResult matchesGolden(const fs::path& expected, const Raster& actual) {
  const fs::path path = inSourceTree(expected);
  if (updatingGolden()) {
    fs::create_directories(path.parent_path());
    writePng(actual, path.string());
    return written(path);
  }
  Raster picture;
  if (!readPng(path.string(), picture))
    return ::testing::AssertionFailure() << "missing or unreadable expected PNG " << shown(path)
                                         << " (WAYPLAN_UPDATE_GOLDEN=1 writes it)";
  const std::string difference = pixelDifference(picture, actual);
  if (difference.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << shown(path) << ": " << difference;
}

}  // namespace wayplan::testing
