#include "import/nav_dat.h"

#include <charconv>
#include <string_view>

#include "import/text_fields.h"

namespace wayplan {

namespace {

bool isIlsPart(int code) {
  return code >= static_cast<int>(NavRowCode::localizer) &&
         code <= static_cast<int>(NavRowCode::innerMarker);
}

// A DME belongs to an ILS when its name ends in "DME-ILS" (810) or, in 1100, when it names an
// airport rather than "ENRT" and its name says so.
bool isIlsDme(int code, std::string_view lastWord) {
  return (code == static_cast<int>(NavRowCode::dme) ||
          code == static_cast<int>(NavRowCode::dmeShown)) &&
         lastWord == "DME-ILS";
}

std::string restOf(const Fields& fields, std::size_t from) {
  std::string text;
  for (std::size_t i = from; i < fields.size(); ++i) {
    if (!text.empty()) text += ' ';
    text += fields[i];
  }
  return text;
}

NavRow readRow(const Fields& f, int code, int version, std::uint64_t line) {
  NavRow row;
  row.code = code;
  row.line = line;
  row.latitude = latitudeField(f, 1, line);
  row.longitude = longitudeField(f, 2, line);
  row.elevationFt = integerField(f, 3, "an elevation in feet", line);
  row.frequency = integerField(f, 4, "a frequency", line);
  row.rangeNm = integerField(f, 5, "a range in nautical miles", line);
  row.angle = numberField(f, 6, "a variation, course or bias in degrees", line);
  row.ident = std::string(textField(f, 7, "an ident", line));
  const bool ilsPart = isIlsPart(code) || isIlsDme(code, f.back());
  if (version == 810) {
    if (ilsPart) {
      row.airport = std::string(textField(f, 8, "an airport ICAO code", line));
      row.runway = std::string(textField(f, 9, "a runway number", line));
      row.name = restOf(f, 10);
    } else {
      row.name = restOf(f, 8);
    }
  } else {
    // 1100: the terminal area (an airport, or ENRT) and the region come before the rest.
    row.airport = std::string(textField(f, 8, "a terminal area or airport code", line));
    textField(f, 9, "an ICAO region code", line);
    if (ilsPart) {
      row.runway = std::string(textField(f, 10, "a runway number", line));
      row.name = restOf(f, 11);
    } else {
      row.name = restOf(f, 10);
    }
  }
  return row;
}

bool usedCode(int code) {
  switch (static_cast<NavRowCode>(code)) {
    case NavRowCode::ndb:
    case NavRowCode::vor:
    case NavRowCode::localizer:
    case NavRowCode::localizerOnly:
    case NavRowCode::glideSlope:
    case NavRowCode::outerMarker:
    case NavRowCode::middleMarker:
    case NavRowCode::innerMarker:
    case NavRowCode::dme:
    case NavRowCode::dmeShown:
      return true;
  }
  return false;
}

}  // namespace

NavData readNavDat(DataLines& lines) {
  NavData data;
  data.version = readVersionLines(lines, {810, 1100}, "nav.dat");
  std::string_view text;
  Fields fields;
  while (lines.next(text)) {
    const std::uint64_t line = lines.lineNumber();
    splitFields(text, fields);
    if (fields.empty()) continue;
    if (fields[0] == "99") {
      data.unread.check(data.rows.size() + data.otherRows + data.unread.count);
      return data;
    }
    try {
      const int code = integerField(fields, 0, "a row code", line);
      if (!usedCode(code)) {
        ++data.otherRows;
        continue;
      }
      data.rows.push_back(readRow(fields, code, data.version, line));
    } catch (const DataError& error) {
      data.unread.add(error);
    }
  }
  throw DataError{lines.lineNumber(), "the file ends without its last line \"99\""};
}

}  // namespace wayplan
