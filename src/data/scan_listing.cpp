#include "data/scan_listing.h"

#include <cstdio>

namespace wayplan {

namespace {

constexpr std::size_t flushSize = 1 << 16;

std::string format(const char* pattern, auto... values) {
  const int n = std::snprintf(nullptr, 0, pattern, values...);
  if (n <= 0) return {};
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), pattern, values...);
  text.pop_back();
  return text;
}

std::string trimmedIdent(const Ident& ident) {
  std::string_view text = ident.view();
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

std::string padRight(std::string_view text, std::size_t width) {
  std::string result(text);
  if (result.size() < width) result.append(width - result.size(), ' ');
  return result;
}

// The columns of one row, in header order; empty where a kind has no value.
struct RowCells {
  std::string kind, offset, ident, frequency, north, east, range, height, variation;
  std::string touchdownNorth, touchdownEast, slope, direction, dme;
};

RowCells rowCells(RecordKind kind, const std::uint8_t* bytes, std::uint64_t offset) {
  RowCells cells;
  cells.offset = std::to_string(offset);
  if (kind == RecordKind::navaid) {
    const Waypoint navaid = decodeNavaid(bytes);
    cells.kind = "navaid";
    cells.ident = trimmedIdent(navaid.ident);
    cells.frequency = format("%.2f", navaid.frequency);
    cells.north = std::to_string(navaid.north);
    cells.east = std::to_string(navaid.east);
    cells.range = std::to_string(navaid.range);
    cells.height = std::to_string(navaid.height);
    cells.variation = format("%.4f", navaid.variation);
  } else {
    const IlsStation ils = decodeIls(bytes);
    cells.kind = "ils";
    cells.ident = trimmedIdent(ils.ident);
    cells.frequency = format("%.2f", ils.frequency);
    cells.north = std::to_string(ils.north);
    cells.east = std::to_string(ils.east);
    cells.range = std::to_string(ils.range);
    cells.touchdownNorth = std::to_string(ils.touchdownNorth);
    cells.touchdownEast = std::to_string(ils.touchdownEast);
    cells.slope = format("%.4f", ils.slope);
    cells.direction = format("%.4f", ils.direction);
    cells.dme = std::string(1, ils.dme);
  }
  return cells;
}

std::string tableRow(const RowCells& c, std::string_view file, std::size_t fileWidth) {
  return padRight(c.kind, 6) + " " + padRight(file, fileWidth) + " " +
         format("%12s %-5s %6s %6s %6s %5s %7s %9s %8s %8s %9s %9s %s", c.offset.c_str(),
                c.ident.c_str(), c.frequency.c_str(), c.north.c_str(), c.east.c_str(),
                c.range.c_str(), c.height.c_str(), c.variation.c_str(), c.touchdownNorth.c_str(),
                c.touchdownEast.c_str(), c.slope.c_str(), c.direction.c_str(), c.dme.c_str());
}

}  // namespace

std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string tableHeader(std::size_t fileWidth) {
  RowCells titles{"kind",   "offset",    "ident",    "freq",    "north", "east",      "range",
                  "height", "variation", "td_north", "td_east", "slope", "direction", "dme"};
  std::string header = tableRow(titles, "file", fileWidth);
  while (!header.empty() && header.back() == ' ') header.pop_back();
  return header;
}

void appendListingRow(std::string& out, ListingStyle style, std::string_view file,
                      std::size_t fileWidth, RecordKind kind, const std::uint8_t* bytes,
                      std::uint64_t offset) {
  const RowCells c = rowCells(kind, bytes, offset);
  if (style == ListingStyle::csv) {
    out += c.kind + ',' + csvField(file) + ',' + c.offset + ',' + csvField(c.ident) + ',' +
           c.frequency + ',' + c.north + ',' + c.east + ',' + c.range + ',' + c.height + ',' +
           c.variation + ',' + c.touchdownNorth + ',' + c.touchdownEast + ',' + c.slope + ',' +
           c.direction + ',' + c.dme;
  } else {
    std::string row = tableRow(c, file, fileWidth);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    out += row;
  }
  out += '\n';
}

void ListingSink::record(RecordKind kind, const std::uint8_t* bytes, std::uint64_t offset) {
  appendListingRow(out_, style_, file_, fileWidth_, kind, bytes, offset);
  if (out_.size() >= flushSize && flush_) flush_(out_);
}

}  // namespace wayplan
