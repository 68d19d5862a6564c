#include "data/scan_listing.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "values/rounding.h"

namespace wayplan {

namespace {

// The cells of one row, in header order; a kind's missing values are empty.
enum Cell {
  kindCell,
  offsetCell,
  identCell,
  frequencyCell,
  northCell,
  eastCell,
  rangeCell,
  heightCell,
  variationCell,
  touchdownNorthCell,
  touchdownEastCell,
  slopeCell,
  directionCell,
  dmeCell,
  cellCount
};

// Table widths: right-aligned, except the kind and the ident (left) and the last cell.
constexpr std::array<int, cellCount> tableWidths = {-6, 12, -5, 6, 6, 6, 5, 7, 9, 8, 8, 9, 9, 0};

bool needsQuotes(std::string_view text) {
  for (const char c : text)
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  return false;
}

char* put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// The prefix of every row lies in a string with `prefixPadding` more bytes behind it, so that
// it is copied in whole pieces of that size instead of by a call for its exact length.
constexpr std::size_t prefixPadding = 32;
std::string padded(std::string text) {
  text.append(prefixPadding, '\0');
  return text;
}
char* putPrefix(char* out, std::string_view prefix) {
  for (std::size_t at = 0; at < prefix.size(); at += prefixPadding)
    std::memcpy(out + at, prefix.data() + at, prefixPadding);
  return out + prefix.size();
}

char* putCsv(char* out, std::string_view text) {
  if (!needsQuotes(text)) return put(out, text);
  *out++ = '"';
  for (char c : text) {
    if (c == '"') *out++ = '"';
    *out++ = c;
  }
  *out++ = '"';
  return out;
}

// Decimal digits two at a time.
constexpr auto digitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    const std::size_t at = 2 * static_cast<std::size_t>(i);
    pairs[at] = static_cast<char>('0' + i / 10);
    pairs[at + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

void putTwo(char* out, std::uint32_t v) {
  std::memcpy(out, &digitPairs[2 * std::size_t{v}], 2);
}

// The four decimal digits of each number below 10^4 (leading zeros kept), one a byte with the
// first in the lowest, as numbers 0 to 9: a whole number comes from one or two lookups and a
// division by a constant, its leading zeros are cut by a bit count.
static_assert(std::endian::native == std::endian::little);
constexpr std::uint64_t asciiZeros = 0x3030303030303030;
constexpr auto fourDigitBytes = [] {
  std::array<std::uint32_t, 10000> table{};
  for (std::uint32_t v = 0; v < 10000; ++v)
    table[v] = v / 1000 | (v / 100 % 10) << 8 | (v / 10 % 10) << 16 | (v % 10) << 24;
  return table;
}();

// The eight digits of v below 10^8.
std::uint64_t digitBytes(std::uint32_t v) {
  const std::uint32_t high = v / 10000;
  return fourDigitBytes[high] | std::uint64_t{fourDigitBytes[v - high * 10000]} << 32;
}

// The count of leading zero digits in `digits`, at most `most`.
int leadingZeros(std::uint64_t digits, int most) {
  return std::countr_zero(digits | std::uint64_t{1} << (8 * most)) / 8;
}

// Exactly four or eight digits of v (leading zeros kept).
void putFour(char* out, std::uint32_t v) {
  const std::uint32_t text = fourDigitBytes[v] + 0x30303030u;
  std::memcpy(out, &text, 4);
}
void putEight(char* out, std::uint32_t v) {
  const std::uint64_t text = digitBytes(v) + asciiZeros;
  std::memcpy(out, &text, 8);
}

// The cell writers below are forced inline into the row: as calls they took a fourteenth of
// the CSV listing of a file packed with records.
// v below 10^4, then below 10^8, without leading zeros. Write four or eight bytes at `out` (the
// rows have room behind every cell).
[[gnu::always_inline]] inline char* putBelow1e4(char* out, std::uint32_t v) {
  const std::uint32_t digits = fourDigitBytes[v];
  const int zeros = leadingZeros(digits, 3);
  const std::uint32_t text = (digits + 0x30303030u) >> (8 * zeros);
  std::memcpy(out, &text, 4);
  return out + 4 - zeros;
}
[[gnu::always_inline]] inline char* putBelow1e8(char* out, std::uint32_t v) {
  const std::uint64_t digits = digitBytes(v);
  const int zeros = leadingZeros(digits, 7);
  const std::uint64_t text = (digits + asciiZeros) >> (8 * zeros);
  std::memcpy(out, &text, 8);
  return out + 8 - zeros;
}

[[gnu::always_inline]] inline char* putUnsigned(char* out, std::uint64_t v) {
  constexpr std::uint64_t e8 = 100000000;
  if (v < e8) return putBelow1e8(out, static_cast<std::uint32_t>(v));
  if (v < e8 * e8) {
    out = putBelow1e8(out, static_cast<std::uint32_t>(v / e8));
  } else {
    out = putBelow1e8(out, static_cast<std::uint32_t>(v / (e8 * e8)));
    putEight(out, static_cast<std::uint32_t>(v / e8 % e8));
    out += 8;
  }
  putEight(out, static_cast<std::uint32_t>(v % e8));
  return out + 8;
}

// A coordinate or range cell: |value| below 10^5, so that one lookup makes its last four digits.
[[gnu::always_inline]] inline char* putSmall(char* out, std::int32_t value) {
  *out = '-';
  out += value < 0;
  const auto v = static_cast<std::uint32_t>(value < 0 ? -value : value);
  const std::uint32_t high = v / 10000;
  const std::uint64_t digits = high | std::uint64_t{fourDigitBytes[v - high * 10000]} << 8;
  const int zeros = leadingZeros(digits, 4);
  const std::uint64_t text = (digits + asciiZeros) >> (8 * zeros);
  std::memcpy(out, &text, 8);
  return out + 5 - zeros;
}

template <class Integer>
[[gnu::always_inline]] inline char* putInteger(char* out, Integer value) {
  if constexpr (std::is_signed_v<Integer>) {
    // Without a branch: the signs of the coordinates in a file are as good as random.
    const auto wide = static_cast<std::int64_t>(value);
    *out = '-';
    out += wide < 0;
    return putUnsigned(out, static_cast<std::uint64_t>(wide < 0 ? -wide : wide));
  } else {
    return putUnsigned(out, static_cast<std::uint64_t>(value));
  }
}

// A non-negative fixed-point number: `scaled` is the value times 10^Decimals, exactly.
template <int Decimals>
[[gnu::always_inline]] inline char* putFixed(char* out, std::uint64_t scaled) {
  static_assert(Decimals == 2 || Decimals == 4);
  constexpr std::uint64_t unit = Decimals == 2 ? 100 : 10000;
  const std::uint64_t whole = scaled / unit;
  out =
      whole < 10000 ? putBelow1e4(out, static_cast<std::uint32_t>(whole)) : putUnsigned(out, whole);
  *out++ = '.';
  const auto fraction = static_cast<std::uint32_t>(scaled - whole * unit);
  if constexpr (Decimals == 2) {
    putTwo(out, fraction);
  } else {
    putFour(out, fraction);
  }
  return out + Decimals;
}

// The exactly rounded four decimals that printf's %.4f gives. Away from a rounding boundary the
// product with 10^4 rounds as the exact value does; near one, and for a negative value that
// rounds to zero, the digits come from to_chars.
[[gnu::always_inline]] inline char* putFourDecimals(char* out, double value) {
  const double scaled = value * 1e4;
  if (!(std::fabs(scaled) <= 1e15))
    return std::to_chars(out, out + 40, value, std::chars_format::fixed, 4).ptr;
  const double rounded = static_cast<double>(roundHalfEven(scaled));
  const double off = std::fabs(scaled - rounded);
  if (off > 0.4999 || (rounded == 0 && value != 0))
    return std::to_chars(out, out + 40, value, std::chars_format::fixed, 4).ptr;
  const auto whole = static_cast<std::int64_t>(rounded);
  // The sign without a branch, as in putInteger: slopes are as often negative as not.
  *out = '-';
  out += whole < 0;
  return putFixed<4>(out, static_cast<std::uint64_t>(whole < 0 ? -whole : whole));
}

// The frequency in hundredths of a MHz. The decoded value lies within a few units in the
// fourteenth digit of these hundredths, far from any rounding boundary of two decimals.
std::uint64_t frequencyHundredths(const std::uint8_t* record) {
  return static_cast<std::uint64_t>(100 + bcdDigits(record[2])) * 100 +
         static_cast<std::uint64_t>(bcdDigits(record[1]));
}

// 360 x word / 65536 degrees in ten-thousandths, rounded half to even like printf: the value is
// exactly 28125 x word / 512 ten-thousandths.
std::uint64_t variationTenThousandths(const std::uint8_t* record) {
  const std::uint64_t w = recordWord(record + 19);
  const std::uint64_t exact = 28125 * w;
  std::uint64_t q = exact / 512;
  const std::uint64_t r = exact % 512;
  if (r > 256 || (r == 256 && (q & 1) != 0)) ++q;
  return q;
}

// A recognised record's ident: id characters in bytes 3 to 6 and a blank in byte 7, none of
// which a CSV cell quotes; its trailing blanks are cut.
[[gnu::always_inline]] inline char* putIdent(char* out, const std::uint8_t* record) {
  std::uint32_t four;
  std::memcpy(&four, record + 3, 4);
  std::memcpy(out, &four, 4);
  return out + (39 - std::countl_zero(four ^ 0x20202020u)) / 8;
}

// The separators of the two styles: the prefix (the file cell with what surrounds it) goes
// before the offset, a comma or a blank before every later cell; the table pads each cell to
// its width once it is written.
struct CsvStyle {
  static char* before(char* out, Cell cell, std::string_view prefix) {
    if (cell == offsetCell) return putPrefix(out, prefix);
    if (cell != kindCell) *out++ = ',';
    return out;
  }
  static char* after(char*, char* end, Cell) { return end; }
  static char* text(char* out, Cell, std::string_view value) { return put(out, value); }
  static char* finish(char*, char* end) { return end; }
};

struct TableStyle {
  static char* before(char* out, Cell cell, std::string_view prefix) {
    if (cell == offsetCell) return putPrefix(out, prefix);
    if (cell != kindCell) *out++ = ' ';
    return out;
  }
  static char* after(char* start, char* end, Cell cell) {
    const int width = tableWidths[cell];
    const std::size_t w = static_cast<std::size_t>(width < 0 ? -width : width);
    const std::size_t length = static_cast<std::size_t>(end - start);
    if (length >= w) return end;
    const std::size_t pad = w - length;
    if (width > 0) {
      std::memmove(start + pad, start, length);
      std::fill_n(start, pad, ' ');
    } else {
      std::fill_n(end, pad, ' ');
    }
    return start + w;
  }
  static char* text(char* out, Cell, std::string_view value) { return put(out, value); }
  // No trailing blanks; the empty cells at the end of a navaid row leave dozens.
  static char* finish(char* start, char* end) {
    constexpr std::uint64_t blanks = 0x2020202020202020;
    for (std::uint64_t last = 0; end - start >= 8; end -= 8) {
      std::memcpy(&last, end - 8, 8);
      if (last != blanks) break;
    }
    while (end != start && end[-1] == ' ') --end;
    return end;
  }
};

// One row in the given style, straight into `out`; the one place where a record's cells are
// formatted.
template <class Style>
class RowWriter {
 public:
  RowWriter(char* out, std::string_view prefix) : start_(out), out_(out), prefix_(prefix) {}

  template <class Write>
  void cell(Cell cell, Write&& write) {
    out_ = Style::before(out_, cell, prefix_);
    char* const begin = out_;
    out_ = Style::after(begin, write(begin), cell);
  }
  void text(Cell c, std::string_view value) {
    cell(c, [&](char* out) { return Style::text(out, c, value); });
  }
  void empty(Cell c) {
    cell(c, [](char* out) { return out; });
  }
  char* finish() { return Style::finish(start_, out_); }

 private:
  char* start_;
  char* out_;
  std::string_view prefix_;
};

constexpr std::string_view ilsRangeText = "28";
static_assert(ilsRange == 28);

template <class Style>
char* writeRow(char* out, std::string_view prefix, RecordKind kind, const std::uint8_t* bytes,
               std::uint64_t offset) {
  RowWriter<Style> row(out, prefix);
  const bool navaid = kind == RecordKind::navaid;
  row.text(kindCell, navaid ? "navaid" : "ils");
  row.cell(offsetCell, [&](char* p) { return putInteger(p, offset); });
  row.cell(identCell, [&](char* p) { return putIdent(p, bytes); });
  row.cell(frequencyCell, [&](char* p) { return putFixed<2>(p, frequencyHundredths(bytes)); });
  if (navaid) {
    row.cell(northCell, [&](char* p) { return putSmall(p, navaidNorth(bytes)); });
    row.cell(eastCell, [&](char* p) { return putSmall(p, navaidEast(bytes)); });
    row.cell(rangeCell, [&](char* p) { return putSmall(p, navaidRange(bytes)); });
    row.cell(heightCell, [&](char* p) { return putInteger(p, navaidHeight(bytes)); });
    row.cell(variationCell,
             [&](char* p) { return putFixed<4>(p, variationTenThousandths(bytes)); });
    for (const Cell cell :
         {touchdownNorthCell, touchdownEastCell, slopeCell, directionCell, dmeCell})
      row.empty(cell);
  } else {
    row.cell(northCell, [&](char* p) { return putSmall(p, ilsNorth(bytes)); });
    row.cell(eastCell, [&](char* p) { return putSmall(p, ilsEast(bytes)); });
    row.text(rangeCell, ilsRangeText);
    row.empty(heightCell);
    row.empty(variationCell);
    row.cell(touchdownNorthCell, [&](char* p) { return putSmall(p, ilsTouchdownNorth(bytes)); });
    row.cell(touchdownEastCell, [&](char* p) { return putSmall(p, ilsTouchdownEast(bytes)); });
    row.cell(slopeCell, [&](char* p) { return putFourDecimals(p, ilsSlope(bytes)); });
    row.cell(directionCell, [&](char* p) { return putFourDecimals(p, ilsDirection(bytes)); });
    row.text(dmeCell, ilsHasDme(bytes) ? "Y" : "N");
  }
  return row.finish();
}

std::string tablePrefix(std::string_view file, std::size_t fileWidth) {
  std::string prefix = " ";
  prefix += file;
  if (file.size() < fileWidth) prefix.append(fileWidth - file.size(), ' ');
  prefix += ' ';
  return prefix;
}

// Room for the cells of one row besides the file name, generously.
constexpr std::size_t rowRoom = 256;

}  // namespace

std::string csvField(std::string_view text) {
  std::string quoted(2 * text.size() + 2, '\0');
  quoted.resize(static_cast<std::size_t>(putCsv(quoted.data(), text) - quoted.data()));
  return quoted;
}

std::string tableHeader(std::size_t fileWidth) {
  constexpr std::string_view names[cellCount] = {
      "kind",   "offset",    "ident",    "freq",    "north", "east",      "range",
      "height", "variation", "td_north", "td_east", "slope", "direction", "dme"};
  std::string header(rowRoom + fileWidth + 2, '\0');
  const std::string prefix = padded(tablePrefix("file", fileWidth));
  RowWriter<TableStyle> row(header.data(), {prefix.data(), prefix.size() - prefixPadding});
  for (int cell = 0; cell < cellCount; ++cell) row.text(static_cast<Cell>(cell), names[cell]);
  header.resize(static_cast<std::size_t>(row.finish() - header.data()));
  return header;
}

ListingWriter::ListingWriter(ListingStyle style, std::size_t fileWidth, Flush flush,
                             std::size_t capacity)
    : style_(style), fileWidth_(fileWidth), flush_(std::move(flush)), buffer_(capacity) {
  setFile("");
}

char* ListingWriter::room(std::size_t bytes) {
  if (buffer_.size() - used_ < bytes) {
    flush();
    if (buffer_.size() < bytes) buffer_.resize(bytes);
  }
  return buffer_.data() + used_;
}

void ListingWriter::header() {
  const std::string text =
      style_ == ListingStyle::csv ? std::string(csvHeader) : tableHeader(fileWidth_);
  char* out = put(room(text.size() + 1), text);
  *out++ = '\n';
  used_ = static_cast<std::size_t>(out - buffer_.data());
}

void ListingWriter::setFile(std::string_view file) {
  prefix_ = padded(style_ == ListingStyle::csv ? ',' + csvField(file) + ','
                                               : tablePrefix(file, fileWidth_));
}

void ListingWriter::row(RecordKind kind, const std::uint8_t* bytes, std::uint64_t offset) {
  char* out = room(prefix_.size() + rowRoom);
  const std::string_view prefix(prefix_.data(), prefix_.size() - prefixPadding);
  out = style_ == ListingStyle::csv ? writeRow<CsvStyle>(out, prefix, kind, bytes, offset)
                                    : writeRow<TableStyle>(out, prefix, kind, bytes, offset);
  *out++ = '\n';
  used_ = static_cast<std::size_t>(out - buffer_.data());
}

void ListingWriter::flush() {
  if (used_ > 0 && flush_) flush_(std::string_view(buffer_.data(), used_));
  used_ = 0;
}

std::string listingRow(ListingStyle style, std::string_view file, std::size_t fileWidth,
                       RecordKind kind, const std::uint8_t* bytes, std::uint64_t offset) {
  std::string text;
  ListingWriter writer(
      style, fileWidth, [&](std::string_view rows) { text += rows; }, 1024);
  writer.setFile(file);
  writer.row(kind, bytes, offset);
  writer.flush();
  return text;
}

void ListingSink::found(const ScanBatch& batch) {
  for (const FoundRecord& r : batch.records) writer_.row(r.kind, r.bytes, r.offset);
}

}  // namespace wayplan
