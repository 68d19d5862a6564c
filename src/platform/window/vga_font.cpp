#include "platform/window/vga_font.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "platform/model/cp437.h"

namespace wayplan {

namespace {

constexpr std::size_t glyphHeight = 16;
// Far above any console font (a 512-glyph PSF2 with its table is some 20 KiB), so that a wrong
// file named as the font cannot take the memory.
constexpr std::size_t largestFont = 4 << 20;

VgaFont loadedFont{};

// A font file that is not what it should be; `what` says how.
struct BadFont {
  std::string what;
};

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

struct Font {
  std::size_t glyphCount = 0;
  std::size_t glyphBytes = 0;
  std::size_t glyphOffset = 0;
  std::map<char32_t, std::size_t> glyphOf;  // from the Unicode table; first glyph wins
  bool hasTable = false;
};

// PSF1: 2-byte magic, mode, glyph size; 256 or 512 glyphs 8 pixels wide; the table is 16-bit
// little-endian characters, 0xFFFE starting a sequence and 0xFFFF ending each glyph's entry.
Font parsePsf1(const std::vector<std::uint8_t>& b) {
  if (b.size() < 4) throw BadFont{"truncated header"};
  Font font;
  const std::uint8_t mode = b[2];
  font.glyphBytes = b[3];
  font.glyphCount = (mode & 0x01) ? 512 : 256;
  font.glyphOffset = 4;
  font.hasTable = (mode & 0x06) != 0;
  if (font.glyphBytes != glyphHeight) throw BadFont{"glyphs are not 16 pixels high"};
  std::size_t at = font.glyphOffset + font.glyphCount * font.glyphBytes;
  if (b.size() < at) throw BadFont{"truncated glyph data"};
  if (!font.hasTable) return font;
  for (std::size_t glyph = 0; glyph < font.glyphCount; ++glyph) {
    bool inSequence = false;
    for (;;) {
      if (at + 2 > b.size()) throw BadFont{"truncated Unicode table"};
      const char32_t value = b[at] | b[at + 1] << 8;
      at += 2;
      if (value == 0xFFFF) break;
      if (value == 0xFFFE) inSequence = true;
      if (!inSequence) font.glyphOf.emplace(value, glyph);
    }
  }
  return font;
}

// PSF2: 32-byte header of little-endian words; the table is UTF-8, 0xFE starting a sequence and
// 0xFF ending each glyph's entry.
Font parsePsf2(const std::vector<std::uint8_t>& b) {
  if (b.size() < 32) throw BadFont{"truncated header"};
  Font font;
  const std::uint32_t headerSize = le32(b, 8);
  const std::uint32_t flags = le32(b, 12);
  font.glyphCount = le32(b, 16);
  font.glyphBytes = le32(b, 20);
  const std::uint32_t height = le32(b, 24);
  const std::uint32_t width = le32(b, 28);
  if (width != 8 || height != glyphHeight || font.glyphBytes != glyphHeight)
    throw BadFont{"glyphs are not 8 x 16 pixels"};
  if (font.glyphCount > largestFont / glyphHeight || headerSize > largestFont)
    throw BadFont{"truncated glyph data"};
  font.glyphOffset = headerSize;
  font.hasTable = (flags & 0x01) != 0;
  std::size_t at = font.glyphOffset + font.glyphCount * font.glyphBytes;
  if (b.size() < at) throw BadFont{"truncated glyph data"};
  if (!font.hasTable) return font;
  for (std::size_t glyph = 0; glyph < font.glyphCount; ++glyph) {
    std::size_t end = at;
    while (end < b.size() && b[end] != 0xFF) ++end;
    if (end == b.size()) throw BadFont{"truncated Unicode table"};
    const std::string entry(b.begin() + static_cast<std::ptrdiff_t>(at),
                            b.begin() + static_cast<std::ptrdiff_t>(end));
    std::size_t pos = 0;
    while (pos < entry.size() && static_cast<std::uint8_t>(entry[pos]) != 0xFE)
      font.glyphOf.emplace(decodeUtf8(entry, pos), glyph);
    at = end + 1;
  }
  return font;
}

Font parseFont(const std::vector<std::uint8_t>& b) {
  if (b.size() >= 2 && b[0] == 0x36 && b[1] == 0x04) return parsePsf1(b);
  if (b.size() >= 4 && b[0] == 0x72 && b[1] == 0xB5 && b[2] == 0x4A && b[3] == 0x86)
    return parsePsf2(b);
  throw BadFont{"not a PSF font"};
}

std::size_t glyphFor(const Font& font, int byte) {
  if (!font.hasTable) {
    if (static_cast<std::size_t>(byte) >= font.glyphCount) throw BadFont{"too few glyphs"};
    return static_cast<std::size_t>(byte);
  }
  const char32_t character = cp437ToUnicode(static_cast<std::uint8_t>(byte));
  const auto found = font.glyphOf.find(character);
  if (found == font.glyphOf.end()) {
    char text[96];
    std::snprintf(text, sizeof text, "no glyph for code page 437 byte %d (U+%04X)", byte,
                  static_cast<unsigned>(character));
    throw BadFont{text};
  }
  return found->second;
}

}  // namespace

const VgaFont& vgaFont = loadedFont;

void useVgaFont(const VgaFont& font) {
  loadedFont = font;
}

std::optional<VgaFont> readVgaFont(const std::string& path, std::string& why) {
  errno = 0;
  gzFile in = gzopen(path.c_str(), "rb");  // reads an uncompressed file unchanged as well
  if (in == nullptr) {
    why = "Font file not found: " + path + " (" + std::strerror(errno != 0 ? errno : ENOENT) + ")";
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t block[16384];
  int got = 0;
  while (bytes.size() <= largestFont && (got = gzread(in, block, sizeof block)) > 0)
    bytes.insert(bytes.end(), block, block + got);
  int zError = Z_OK;
  const std::string zText = gzerror(in, &zError);  // zlib's own text goes with the close
  const int readErrno = errno;
  gzclose(in);
  try {
    if (got < 0) throw BadFont{zError == Z_ERRNO ? std::strerror(readErrno) : std::string(zText)};
    if (bytes.size() > largestFont) throw BadFont{"far too large for a console font"};
    const Font font = parseFont(bytes);
    VgaFont result{};
    for (int byte = 0; byte < 256; ++byte) {
      const std::size_t at = font.glyphOffset + glyphFor(font, byte) * font.glyphBytes;
      std::memcpy(result[static_cast<std::size_t>(byte)].data(), bytes.data() + at, glyphHeight);
    }
    return result;
  } catch (const BadFont& bad) {
    why = "Invalid font file: " + path + " (" + bad.what + ")";
    return std::nullopt;
  }
}

}  // namespace wayplan
