#include "data/scan_listing.h"

#include <algorithm>
#include <array>
#include <charconv>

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

// Table widths after the file column: right-aligned, except the ident (left) and the last.
constexpr std::array<int, cellCount> tableWidths = {-6, 12, -5, 6, 6, 6, 5, 7, 9, 8, 8, 9, 9, 0};

struct Cells {
  std::array<std::string_view, cellCount> text{};
  char room[192];
};

// Writes into a cell's room and hands out the text.
class CellWriter {
 public:
  explicit CellWriter(Cells& cells) : cells_(cells), at_(cells.room) {}

  void text(Cell cell, std::string_view value) { cells_.text[cell] = value; }
  template <class Integer>
  void integer(Cell cell, Integer value) {
    char* const start = at_;
    at_ = std::to_chars(at_, end(), value).ptr;
    cells_.text[cell] = {start, static_cast<std::size_t>(at_ - start)};
  }
  // A non-negative fixed-point number: `scaled` is the value times 10^decimals, exactly.
  void fixed(Cell cell, std::uint64_t scaled, int decimals) {
    char* const start = at_;
    std::uint64_t unit = 1;
    for (int i = 0; i < decimals; ++i) unit *= 10;
    at_ = std::to_chars(at_, end(), scaled / unit).ptr;
    *at_++ = '.';
    std::uint64_t fraction = scaled % unit;
    for (int i = decimals - 1; i >= 0; --i) {
      at_[i] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    at_ += decimals;
    cells_.text[cell] = {start, static_cast<std::size_t>(at_ - start)};
  }
  // The exactly rounded digits, as printf's %.4f gives them.
  void fourDecimals(Cell cell, double value) {
    char* const start = at_;
    at_ = std::to_chars(at_, end(), value, std::chars_format::fixed, 4).ptr;
    cells_.text[cell] = {start, static_cast<std::size_t>(at_ - start)};
  }

 private:
  char* end() { return cells_.room + sizeof cells_.room; }
  Cells& cells_;
  char* at_;
};

// The frequency in hundredths of a MHz. The decoded value lies within a few units in the
// fourteenth digit of these hundredths, far from any rounding boundary of two decimals.
std::uint64_t frequencyHundredths(const std::uint8_t* record) {
  return static_cast<std::uint64_t>(100 + bcdDigits(record[2])) * 100 +
         static_cast<std::uint64_t>(bcdDigits(record[1]));
}

// 360 x word / 65536 degrees in ten-thousandths, rounded half to even like printf: the value is
// exactly 28125 x word / 512 ten-thousandths.
std::uint64_t variationTenThousandths(const std::uint8_t* record) {
  const std::uint64_t w = static_cast<std::uint64_t>(record[19] | record[20] << 8);
  const std::uint64_t exact = 28125 * w;
  std::uint64_t q = exact / 512;
  const std::uint64_t r = exact % 512;
  if (r > 256 || (r == 256 && (q & 1) != 0)) ++q;
  return q;
}

std::string_view identText(const std::uint8_t* record) {
  std::size_t n = 5;
  while (n > 0 && record[3 + n - 1] == ' ') --n;
  return {reinterpret_cast<const char*>(record + 3), n};
}

void formatCells(RecordKind kind, const std::uint8_t* bytes, std::uint64_t offset, Cells& cells) {
  CellWriter w(cells);
  w.integer(offsetCell, offset);
  w.text(identCell, identText(bytes));
  w.fixed(frequencyCell, frequencyHundredths(bytes), 2);
  if (kind == RecordKind::navaid) {
    const Waypoint navaid = decodeNavaid(bytes);
    w.text(kindCell, "navaid");
    w.integer(northCell, navaid.north);
    w.integer(eastCell, navaid.east);
    w.integer(rangeCell, navaid.range);
    w.integer(heightCell, navaid.height);
    w.fixed(variationCell, variationTenThousandths(bytes), 4);
  } else {
    const IlsStation ils = decodeIls(bytes);
    w.text(kindCell, "ils");
    w.integer(northCell, ils.north);
    w.integer(eastCell, ils.east);
    w.integer(rangeCell, ils.range);
    w.integer(touchdownNorthCell, ils.touchdownNorth);
    w.integer(touchdownEastCell, ils.touchdownEast);
    w.fourDecimals(slopeCell, ils.slope);
    w.fourDecimals(directionCell, ils.direction);
    static constexpr char dmeCodes[2] = {'N', 'Y'};
    w.text(dmeCell, {&dmeCodes[ils.dme == 'Y'], 1});
  }
}

bool needsQuotes(std::string_view text) {
  return text.find_first_of(",\"\r\n") != std::string_view::npos;
}

char* put(char* out, std::string_view text) {
  return std::copy(text.begin(), text.end(), out);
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

char* putPadded(char* out, std::string_view text, int width) {
  const std::size_t w = static_cast<std::size_t>(width < 0 ? -width : width);
  const std::size_t pad = text.size() < w ? w - text.size() : 0;
  if (width > 0) out = std::fill_n(out, pad, ' ');
  out = put(out, text);
  if (width < 0) out = std::fill_n(out, pad, ' ');
  return out;
}

// The table row: the kind, the file cell (prefix, with the blanks around it), the rest; without
// trailing blanks.
char* putTableRow(char* out, const Cells& c, std::string_view prefix) {
  char* const start = out;
  out = putPadded(out, c.text[kindCell], tableWidths[kindCell]);
  out = put(out, prefix);
  for (int cell = offsetCell; cell < cellCount; ++cell) {
    if (cell != offsetCell) *out++ = ' ';
    out = putPadded(out, c.text[cell], tableWidths[cell]);
  }
  while (out != start && out[-1] == ' ') --out;
  return out;
}

char* putCsvRow(char* out, const Cells& c, std::string_view prefix) {
  out = put(out, c.text[kindCell]);
  out = put(out, prefix);
  out = put(out, c.text[offsetCell]);
  *out++ = ',';
  out = putCsv(out, c.text[identCell]);
  for (int cell = frequencyCell; cell < cellCount; ++cell) {
    *out++ = ',';
    out = put(out, c.text[cell]);
  }
  return out;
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
  Cells titles;
  titles.text = {"kind",   "offset",    "ident",    "freq",    "north", "east",      "range",
                 "height", "variation", "td_north", "td_east", "slope", "direction", "dme"};
  std::string header(rowRoom + fileWidth + 2, '\0');
  const char* end = putTableRow(header.data(), titles, tablePrefix("file", fileWidth));
  header.resize(static_cast<std::size_t>(end - header.data()));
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
  prefix_ =
      style_ == ListingStyle::csv ? ',' + csvField(file) + ',' : tablePrefix(file, fileWidth_);
}

void ListingWriter::row(RecordKind kind, const std::uint8_t* bytes, std::uint64_t offset) {
  Cells cells;
  formatCells(kind, bytes, offset, cells);
  char* out = room(prefix_.size() + rowRoom);
  out = style_ == ListingStyle::csv ? putCsvRow(out, cells, prefix_)
                                    : putTableRow(out, cells, prefix_);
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
