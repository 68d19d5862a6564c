#include "import/apt_dat.h"

#include <cmath>
#include <numbers>
#include <string_view>

#include "import/text_fields.h"

namespace wayplan {

namespace {

constexpr double feetPerDegreeOfLatitude = 364566.9;  // 60 x 6076.12

// The row code at the start of a line, or -1 for a line that starts otherwise.
int rowCode(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  int code = 0;
  const std::size_t start = i;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9' && i - start < 6)
    code = code * 10 + (line[i++] - '0');
  if (i == start) return i == line.size() ? 0 : -1;
  if (i < line.size() && line[i] != ' ' && line[i] != '\t') return -1;
  return code;
}

// Sums of the points an airport's position is the middle of, by their kind.
struct PositionSums {
  double latitude = 0, longitude = 0;
  int count = 0;
  void add(double lat, double lon) {
    latitude += lat;
    longitude += lon;
    ++count;
  }
};

struct OpenAirport {
  AirportRow row;
  PositionSums runways, water, helipads;
  bool datumLatitude = false, datumLongitude = false;
  double datumLat = 0, datumLon = 0;
};

void finish(OpenAirport& open, AptData& data) {
  AirportRow& row = open.row;
  const PositionSums* sums = open.runways.count > 0 ? &open.runways
                             : open.water.count > 0 ? &open.water
                                                    : &open.helipads;
  if (open.datumLatitude && open.datumLongitude) {
    row.located = true;
    row.latitude = open.datumLat;
    row.longitude = open.datumLon;
  } else if (sums->count > 0) {
    row.located = true;
    row.latitude = sums->latitude / sums->count;
    row.longitude = sums->longitude / sums->count;
  }
  data.airports.push_back(std::move(row));
}

RunwayEnd runwayEnd(const Fields& f, std::size_t at, std::uint64_t line) {
  RunwayEnd end;
  end.number = std::string(textField(f, at, "a runway number", line));
  end.latitude = latitudeField(f, at + 1, line);
  end.longitude = longitudeField(f, at + 2, line);
  return end;
}

// The number of a runway's other end: 18 on (01 to 36), left and right exchanged.
std::string reciprocalRunway(std::string_view number) {
  int value = 0;
  std::size_t i = 0;
  while (i < number.size() && number[i] >= '0' && number[i] <= '9')
    value = value * 10 + (number[i++] - '0');
  if (i == 0) return std::string(number);
  const int other = (value + 17) % 36 + 1;
  std::string text = other < 10 ? "0" + std::to_string(other) : std::to_string(other);
  const std::string_view suffix = number.substr(i);
  if (suffix == "L")
    text += 'R';
  else if (suffix == "R")
    text += 'L';
  else
    text += suffix;
  return text;
}

// An 810 runway: its middle, true heading and length give its two ends.
void addOldRunway(const Fields& f, std::uint64_t line, OpenAirport& open) {
  const double lat = latitudeField(f, 1, line);
  const double lon = longitudeField(f, 2, line);
  const std::string_view number = textField(f, 3, "a runway number or \"xxx\"", line);
  if (number == "xxx") return;  // a taxiway
  const double heading = numberField(f, 4, "a true heading", line);
  const double length = numberField(f, 5, "a length in feet", line);
  if (!number.empty() && number[0] == 'H') {
    open.helipads.add(lat, lon);
    return;
  }
  const double half = length / 2 / feetPerDegreeOfLatitude;
  const double radians = heading * std::numbers::pi / 180;
  const double dLat = half * std::cos(radians);
  const double dLon = half * std::sin(radians) / std::cos(lat * std::numbers::pi / 180);
  // The number names the end the runway is flown from ("09L" lies at the west end of 09L/27R);
  // a trailing 'x' says there is no letter.
  std::string first(number);
  if (!first.empty() && first.back() == 'x') first.pop_back();
  open.row.runwayEnds.push_back({first, lat - dLat, lon - dLon});
  open.row.runwayEnds.push_back({reciprocalRunway(first), lat + dLat, lon + dLon});
  open.runways.add(lat, lon);
}

void readAirportRow(const Fields& f, std::uint64_t line, int code, OpenAirport& open) {
  open = OpenAirport{};
  AirportRow& row = open.row;
  row.kind = static_cast<AirportKind>(code);
  row.line = line;
  row.elevationFt = integerField(f, 1, "an elevation in feet", line);
  row.ident = std::string(textField(f, 4, "an airport ICAO code", line));
  for (std::size_t i = 5; i < f.size(); ++i) {
    if (!row.name.empty()) row.name += ' ';
    row.name += f[i];
  }
}

void readMetadata(const Fields& f, std::uint64_t line, OpenAirport& open) {
  if (f.size() < 3) return;
  if (f[1] == "datum_lat") {
    open.datumLat = latitudeField(f, 2, line);
    open.datumLatitude = true;
  } else if (f[1] == "datum_lon") {
    open.datumLon = longitudeField(f, 2, line);
    open.datumLongitude = true;
  }
}

// One row of the file; false for a row the import does not read.
bool readRow(std::string_view text, int code, std::uint64_t line, Fields& f, OpenAirport& open,
             bool& inAirport, AptData& data) {
  if (code == 1 || code == 16 || code == 17) {
    if (inAirport) finish(open, data);
    inAirport = false;
    splitFields(text, f);
    readAirportRow(f, line, code, open);
    inAirport = true;
    return true;
  }
  if (!inAirport) return false;
  switch (code) {
    case 10:
      splitFields(text, f);
      addOldRunway(f, line, open);
      return true;
    case 100:
      splitFields(text, f);
      for (std::size_t at : {8u, 17u}) {
        RunwayEnd end = runwayEnd(f, at, line);
        open.runways.add(end.latitude, end.longitude);
        open.row.runwayEnds.push_back(std::move(end));
      }
      return true;
    case 101:
      splitFields(text, f);
      for (std::size_t at : {3u, 6u}) {
        const RunwayEnd end = runwayEnd(f, at, line);
        open.water.add(end.latitude, end.longitude);
      }
      return true;
    case 102:
      splitFields(text, f);
      open.helipads.add(latitudeField(f, 2, line), longitudeField(f, 3, line));
      return true;
    case 1302:
      splitFields(text, f);
      readMetadata(f, line, open);
      return true;
    default:
      return false;
  }
}

}  // namespace

AptData readAptDat(DataLines& lines) {
  AptData data;
  data.version = readVersionLines(lines, {810, 1000, 1100}, "apt.dat");
  std::string_view text;
  Fields f;
  OpenAirport open;
  bool inAirport = false;
  std::uint64_t used = 0;
  while (lines.next(text)) {
    const int code = rowCode(text);
    const std::uint64_t line = lines.lineNumber();
    if (code == 99) {
      if (inAirport) finish(open, data);
      data.unread.check(used);
      return data;
    }
    try {
      if (code < 0)
        throw DataError{line,
                        "expected a row code, found \"" + std::string(text.substr(0, 40)) + "\""};
      if (readRow(text, code, line, f, open, inAirport, data)) ++used;
    } catch (const DataError& error) {
      ++used;
      data.unread.add(error);
    }
  }
  throw DataError{lines.lineNumber(), "the file ends without its last line \"99\""};
}

}  // namespace wayplan
