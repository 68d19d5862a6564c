#include "import/text_fields.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace wayplan {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string shown(std::string_view text) {
  constexpr std::size_t longest = 40;
  std::string out(text.substr(0, longest));
  if (text.size() > longest) out += "...";
  return out;
}

[[noreturn]] void expected(std::uint64_t line, std::string_view what, const Fields& fields,
                           std::size_t i) {
  std::string message = "expected ";
  message += what;
  message +=
      i < fields.size() ? ", found \"" + shown(fields[i]) + "\"" : ", found the end of the line";
  throw DataError{line, message};
}

}  // namespace

void splitFields(std::string_view line, Fields& fields) {
  fields.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !isBlank(line[i])) ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
}

std::string_view textField(const Fields& fields, std::size_t i, std::string_view what,
                           std::uint64_t line) {
  if (i >= fields.size()) expected(line, what, fields, i);
  return fields[i];
}

int integerField(const Fields& fields, std::size_t i, std::string_view what, std::uint64_t line) {
  if (i >= fields.size()) expected(line, what, fields, i);
  std::string_view text = fields[i];
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) expected(line, what, fields, i);
  return value;
}

double numberField(const Fields& fields, std::size_t i, std::string_view what, std::uint64_t line) {
  if (i >= fields.size()) expected(line, what, fields, i);
  std::string_view text = fields[i];
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !(value == value))
    expected(line, what, fields, i);
  return value;
}

double latitudeField(const Fields& fields, std::size_t i, std::uint64_t line) {
  constexpr std::string_view what = "a latitude (degrees, -90 to 90)";
  const double value = numberField(fields, i, what, line);
  if (value < -90 || value > 90) expected(line, what, fields, i);
  return value;
}

double longitudeField(const Fields& fields, std::size_t i, std::uint64_t line) {
  constexpr std::string_view what = "a longitude (degrees, -180 to 180)";
  const double value = numberField(fields, i, what, line);
  if (value < -180 || value > 180) expected(line, what, fields, i);
  return value;
}

int readVersionLines(DataLines& lines, std::initializer_list<int> versions,
                     std::string_view fileKind) {
  std::string_view text;
  if (!lines.next(text)) throw DataError{1, "the file is empty"};
  Fields fields;
  splitFields(text, fields);
  if (!fields.empty() && fields[0] != "I" && fields[0] != "A")
    throw DataError{1, "expected \"I\" or \"A\" on the first line of " + std::string(fileKind) +
                           ", found \"" + shown(text) + "\""};
  if (!lines.next(text)) throw DataError{2, "expected the version line, found the end of the file"};
  splitFields(text, fields);
  std::string versionList;
  for (int v : versions) versionList += (versionList.empty() ? "" : " or ") + std::to_string(v);
  const std::string what = "a version line such as \"" + std::to_string(*versions.begin()) +
                           " Version\" (" + std::string(fileKind) + " " + versionList + ")";
  if (fields.size() < 2 || fields[1] != "Version") expected(2, what, fields, 0);
  const int version = integerField(fields, 0, what, 2);
  if (std::find(versions.begin(), versions.end(), version) == versions.end())
    throw DataError{2, std::string(fileKind) + " version " + std::to_string(version) +
                           " is not one this import reads (" + versionList + ")"};
  return version;
}

}  // namespace wayplan
