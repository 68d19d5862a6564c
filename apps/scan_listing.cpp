#include "apps/scan_listing.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <type_traits>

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

// A slope or direction word w in ten-thousandths of a degree: w x 10^6 / 18204 exactly, rounded.
// The quotient never ends in exactly a half (18204 = 4 x 3 x 37 x 41 cannot divide 2 x 10^6 x w
// to an odd number), and it lies at least 1/18204 of a unit from one, far beyond the error of
// the decoded double, so that this is the rounding printf's %.4f gives the double.
constexpr std::int64_t angleScale = 1000000;
constexpr std::int64_t angleWords = 18204;
static_assert(angleWordsPerDegree * 100 > angleWords - 1e-6 &&
              angleWordsPerDegree * 100 < angleWords + 1e-6);
constexpr std::uint64_t roundedAngle(std::int64_t scaled) {
  return static_cast<std::uint64_t>((scaled + angleWords / 2) / angleWords);
}
// The slope: its sign and its magnitude.
struct SignedTenThousandths {
  bool negative;
  std::uint64_t magnitude;
};
SignedTenThousandths slopeTenThousandths(const std::uint8_t* record) {
  const std::int64_t w = recordSignedWord(record + 25);
  return {w < 0, roundedAngle((w < 0 ? -w : w) * angleScale)};
}
// The direction: 9999 when not given, else the word's angle, with 360 added below 0.
std::uint64_t directionTenThousandths(const std::uint8_t* record) {
  if ((record[8] & 8) != 0) return 99990000;
  const std::int64_t w = recordSignedWord(record + 27);
  return roundedAngle(w * angleScale + (w < 0 ? std::int64_t{360} * 10000 * angleWords : 0));
}

// The range and height cells from the words in whole numbers, as the decoded records round
// them: range = word x 10^6 / 7121212 and height = word x 8532418 / 2560000, rounded. Neither
// quotient ends in a half (the odd factors 1780303 and 4266209 share nothing with the powers of
// 2 and 5 in the other terms), and both lie farther from one than the decoding's error, so the
// nearest whole number is the rounding half to even of the decoded double. (The rounding of a
// double was a call into the maths library, twice a navaid row.)
constexpr std::int32_t roundedQuotient(std::int64_t word, std::int64_t times, std::int64_t by) {
  const std::int64_t magnitude = ((word < 0 ? -word : word) * times * 2 + by) / (2 * by);
  return static_cast<std::int32_t>(word < 0 ? -magnitude : magnitude);
}
std::int32_t listedRange(const std::uint8_t* record) {
  static_assert(rangeWordsPerNm * 1000000 > 7121212 - 1e-6 &&
                rangeWordsPerNm * 1000000 < 7121212 + 1e-6);
  return roundedQuotient(recordSignedWord(record + 9), 1000000, 7121212);
}
std::int32_t listedHeight(const std::uint8_t* record) {
  static_assert(heightPer256Words * 10000 > 8532418 - 1e-6 &&
                heightPer256Words * 10000 < 8532418 + 1e-6);
  return roundedQuotient(recordSignedWord(record + 21), 8532418, 2560000);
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
  q += static_cast<std::uint64_t>((r > 256) | ((r == 256) & (q & 1)));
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

// The CSV separators: the prefix (the file cell with the commas around it) goes before the
// offset, a comma before every later cell.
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

// One CSV row, straight into `out`.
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
  // The kind from eight fixed bytes, so that no copy of a varying length is made.
  row.cell(kindCell, [&](char* p) {
    constexpr std::string_view kinds = "navaid\0\0ils\0\0\0\0\0";
    std::memcpy(p, kinds.data() + (navaid ? 0 : 8), 8);
    return p + (navaid ? 6 : 3);
  });
  row.cell(offsetCell, [&](char* p) { return putInteger(p, offset); });
  row.cell(identCell, [&](char* p) { return putIdent(p, bytes); });
  row.cell(frequencyCell, [&](char* p) { return putFixed<2>(p, frequencyHundredths(bytes)); });
  if (navaid) {
    row.cell(northCell, [&](char* p) { return putSmall(p, navaidNorth(bytes)); });
    row.cell(eastCell, [&](char* p) { return putSmall(p, navaidEast(bytes)); });
    row.cell(rangeCell, [&](char* p) { return putSmall(p, listedRange(bytes)); });
    row.cell(heightCell, [&](char* p) { return putInteger(p, listedHeight(bytes)); });
    row.cell(variationCell,
             [&](char* p) { return putFixed<4>(p, variationTenThousandths(bytes)); });
    // The five empty ILS cells at once: the comma before the first, then four more.
    row.cell(touchdownNorthCell, [](char* p) {
      constexpr std::string_view commas = ",,,,\0\0\0\0";
      std::memcpy(p, commas.data(), 8);
      return p + 4;
    });
  } else {
    row.cell(northCell, [&](char* p) { return putSmall(p, ilsNorth(bytes)); });
    row.cell(eastCell, [&](char* p) { return putSmall(p, ilsEast(bytes)); });
    row.text(rangeCell, ilsRangeText);
    row.empty(heightCell);
    row.empty(variationCell);
    row.cell(touchdownNorthCell, [&](char* p) { return putSmall(p, ilsTouchdownNorth(bytes)); });
    row.cell(touchdownEastCell, [&](char* p) { return putSmall(p, ilsTouchdownEast(bytes)); });
    row.cell(slopeCell, [&](char* p) {
      const SignedTenThousandths slope = slopeTenThousandths(bytes);
      *p = '-';
      return putFixed<4>(p + slope.negative, slope.magnitude);
    });
    row.cell(directionCell,
             [&](char* p) { return putFixed<4>(p, directionTenThousandths(bytes)); });
    row.cell(dmeCell, [&](char* p) {
      *p = ilsHasDme(bytes) ? 'Y' : 'N';
      return p + 1;
    });
  }
  return row.finish();
}

// ---- the aligned table ----
// A table row is made in a row that starts blank: each cell is written at its fixed column,
// the right-aligned ones as a word that ends at the cell's last column and holds blanks before
// the text. Cells are written from the right, so that such a word's blanks fall on cells not
// yet written. Columns count from the end of the offset cell; an offset of more than 12 digits
// moves all later cells right, as printf's widths do.
constexpr std::uint64_t eightBlanks = 0x2020202020202020;

// `text` (its first character in the lowest byte, `length` of them, 1 to 8) right-aligned in
// eight bytes behind blanks.
std::uint64_t rightAligned(std::uint64_t text, int length) {
  const int blanks = 8 - length;
  return text << (8 * blanks) | ((eightBlanks >> (4 * length)) >> (4 * length));
}
// Writes the eight bytes that end at `end`.
void putEnding(char* end, std::uint64_t word) {
  std::memcpy(end - 8, &word, 8);
}

// The digits of v below 10^8 without leading zeros, right-aligned, a '-' before them when
// negative: at most seven characters with the sign.
std::uint64_t signedWord(std::uint32_t magnitude, bool negative) {
  const std::uint64_t digits = digitBytes(magnitude);
  const int zeros = leadingZeros(digits, 7);
  const int length = 8 - zeros;
  const std::uint64_t word = rightAligned((digits + asciiZeros) >> (8 * zeros), length);
  return word + (std::uint64_t{negative} * ('-' - ' ') << (8 * (7 - length)));
}
std::uint64_t integerWord(std::int32_t value) {
  return signedWord(static_cast<std::uint32_t>(value < 0 ? -value : value), value < 0);
}

// A fixed-point cell ending at `end`: the whole part (below 10^4, signed) right-aligned before
// the point, then `Decimals` digits.
template <int Decimals>
void putFixedCell(char* end, std::uint64_t scaled, bool negative = false) {
  constexpr std::uint64_t unit = Decimals == 2 ? 100 : 10000;
  const std::uint64_t whole = scaled / unit;
  const auto fraction = static_cast<std::uint32_t>(scaled - whole * unit);
  char* const point = end - Decimals - 1;
  putEnding(point, signedWord(static_cast<std::uint32_t>(whole), negative));
  *point = '.';
  if constexpr (Decimals == 2) {
    putTwo(point + 1, fraction);
  } else {
    putFour(point + 1, fraction);
  }
}

// The last column (one past it) of each cell from the end of the offset cell, and the row
// length behind it: the widths of tableWidths with one blank between cells.
constexpr auto tableEnds = [] {
  std::array<std::size_t, cellCount> ends{};
  std::size_t end = 0;
  for (int cell = offsetCell + 1; cell < cellCount; ++cell) {
    const int width = tableWidths[static_cast<std::size_t>(cell)];
    end += 1 + static_cast<std::size_t>(width < 0 ? -width : width);
    ends[static_cast<std::size_t>(cell)] = end;
  }
  ends[dmeCell] = end + 1;
  return ends;
}();
constexpr std::size_t navaidRowTail = tableEnds[variationCell];
constexpr std::size_t ilsRowTail = tableEnds[dmeCell];
constexpr std::size_t offsetWidth = 12;
static_assert(tableWidths[offsetCell] == offsetWidth && tableWidths[kindCell] == -6);

char* writeTableRow(char* out, std::string_view prefix, RecordKind kind, const std::uint8_t* bytes,
                    std::uint64_t offset) {
  const bool navaid = kind == RecordKind::navaid;
  constexpr std::string_view kindCells = "navaid  ils     ";  // each padded to eight bytes
  std::memcpy(out, kindCells.data() + (navaid ? 0 : 8), 8);
  char* const cells = putPrefix(out + 6, prefix);
  // The offset, left-padded to 12 (or wider).
  std::memset(cells, ' ', offsetWidth);
  char scratch[24];
  const std::size_t digits = static_cast<std::size_t>(putUnsigned(scratch, offset) - scratch);
  const std::size_t excess = digits > offsetWidth ? digits - offsetWidth : 0;
  char* const base = cells + offsetWidth + excess;  // the end of the offset cell
  std::memcpy(base - digits, scratch, 24);          // the bytes behind the digits are blanked next
  std::memset(base, ' ', ilsRowTail + 8);
  const auto at = [base](Cell cell) { return base + tableEnds[cell]; };
  if (navaid) {
    putFixedCell<4>(at(variationCell), variationTenThousandths(bytes));
    putEnding(at(heightCell), integerWord(listedHeight(bytes)));
    putEnding(at(rangeCell), integerWord(listedRange(bytes)));
    putEnding(at(eastCell), integerWord(navaidEast(bytes)));
    putEnding(at(northCell), integerWord(navaidNorth(bytes)));
  } else {
    *(at(dmeCell) - 1) = ilsHasDme(bytes) ? 'Y' : 'N';
    putFixedCell<4>(at(directionCell), directionTenThousandths(bytes));
    const SignedTenThousandths slope = slopeTenThousandths(bytes);
    putFixedCell<4>(at(slopeCell), slope.magnitude, slope.negative);
    putEnding(at(touchdownEastCell), integerWord(ilsTouchdownEast(bytes)));
    putEnding(at(touchdownNorthCell), integerWord(ilsTouchdownNorth(bytes)));
    std::memcpy(at(rangeCell) - 2, ilsRangeText.data(), 2);
    putEnding(at(eastCell), integerWord(ilsEast(bytes)));
    putEnding(at(northCell), integerWord(ilsNorth(bytes)));
  }
  // Every frequency has three whole digits: 100.00 to 266.65.
  putFixedCell<2>(at(frequencyCell), frequencyHundredths(bytes));
  // A recognised record's five ident bytes are the ident cell: its characters, then blanks.
  std::memcpy(at(identCell) - 5, bytes + 3, 4);
  return base + (navaid ? navaidRowTail : ilsRowTail);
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
  std::string header;
  for (int cell = 0; cell < cellCount; ++cell) {
    const int width = tableWidths[static_cast<std::size_t>(cell)];
    const std::string_view name = names[cell];
    const std::size_t w = static_cast<std::size_t>(width < 0 ? -width : width);
    const std::size_t pad = name.size() < w ? w - name.size() : 0;
    if (cell == offsetCell) header += tablePrefix("file", fileWidth);
    if (cell > offsetCell) header += ' ';
    if (width > 0) header.append(pad, ' ');
    header += name;
    if (width < 0) header.append(pad, ' ');
  }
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
                                    : writeTableRow(out, prefix, kind, bytes, offset);
  *out++ = '\n';
  used_ = static_cast<std::size_t>(out - buffer_.data());
}

void ListingWriter::rows(std::span<const FoundRecord> records) {
  const std::size_t most = prefix_.size() + rowRoom;
  const std::string_view prefix(prefix_.data(), prefix_.size() - prefixPadding);
  const auto write = [&](auto&& writeOne) {
    while (!records.empty()) {
      // As many rows as surely fit, without a test for each.
      std::size_t fit = (buffer_.size() - used_) / most;
      if (fit == 0) {
        room(most);
        fit = (buffer_.size() - used_) / most;
      }
      const std::size_t n = std::min(fit, records.size());
      char* out = buffer_.data() + used_;
      for (const FoundRecord& r : records.first(n)) {
        out = writeOne(out, prefix, r.kind, r.bytes, r.offset);
        *out++ = '\n';
      }
      used_ = static_cast<std::size_t>(out - buffer_.data());
      records = records.subspan(n);
    }
  };
  if (style_ == ListingStyle::csv) {
    write(writeRow<CsvStyle>);
  } else {
    write(writeTableRow);
  }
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
  writer_.rows(batch.records);
}

}  // namespace wayplan
