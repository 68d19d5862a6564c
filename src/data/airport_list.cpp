#include "data/airport_list.h"

#include <charconv>
#include <string_view>

namespace wayplan {

namespace {

constexpr std::size_t identLength = 4;

// A signed 32-bit decimal number with an optional leading sign and nothing else.
std::optional<std::int32_t> readNumber(std::string_view text) {
  if (!text.empty() && text[0] == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The next blank-separated field from `pos`: leading blanks skipped, ends before a blank.
std::string_view nextField(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && line[pos] == ' ') ++pos;
  const std::size_t start = pos;
  while (pos < line.size() && line[pos] != ' ') ++pos;
  return line.substr(start, pos - start);
}

std::optional<std::size_t> findSeparator(std::string_view line) {
  bool inParentheses = false;
  for (std::size_t i = identLength; i < line.size(); ++i) {
    if (line[i] == '(') inParentheses = true;
    if (line[i] == ')') inParentheses = false;
    if (line[i] == '-' && !inParentheses) return i;
  }
  return std::nullopt;
}

std::optional<Waypoint> parseAirportLine(std::string_view line) {
  const auto separator = findSeparator(line);
  if (!separator) return std::nullopt;
  std::size_t pos = *separator + 1;
  const auto north = readNumber(nextField(line, pos));
  const auto east = readNumber(nextField(line, pos));
  const auto height = readNumber(nextField(line, pos));
  if (!north || !east || !height) return std::nullopt;
  if (*north > maxAirportCoordinate || *east > maxAirportCoordinate) return std::nullopt;
  Waypoint airport;
  airport.ident = upperAscii(line.substr(0, identLength)) + " ";
  airport.north = *north;
  airport.east = *east;
  airport.height = *height;
  return airport;
}

}  // namespace

AirportListResult parseAirportList(TextInput& lines, RecordStore& store) {
  AirportListResult result{makeRecordList<Waypoint>(store), std::nullopt, false};
  for (;;) {
    const std::string line = lines.readLine();
    if (!line.empty()) {
      const auto airport = parseAirportLine(line);
      if (!airport) {
        result.offendingLine = line;
        return result;
      }
      if (!appendRecord(result.airports, *airport)) {
        result.storeFull = true;
        return result;
      }
      if (static_cast<unsigned char>(line[0]) < '0') break;
    }
    if (lines.atEnd()) break;
  }
  return result;
}

}  // namespace wayplan
