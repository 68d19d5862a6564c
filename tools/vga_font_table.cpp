// Turns an 8x16 PSF console font (plain or gzip-compressed) into the C++ table of the window's
// code page 437 text font, so that the program carries the glyphs itself and never needs the
// font package at run time.
//
// usage: vga_font_table INPUT.psf[.gz] OUTPUT.cpp
//
// Each of the 256 code page 437 bytes is looked up by its Unicode character in the font's
// Unicode table, so a font in any glyph order will do as long as it covers code page 437. A
// font without a Unicode table is taken to be in code page 437 order.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "platform/model/cp437.h"

namespace {

constexpr int glyphHeight = 16;

[[noreturn]] void fail(const std::string& message) {
  std::cerr << "vga_font_table: " << message << "\n";
  std::exit(1);
}

std::vector<std::uint8_t> readAll(const std::string& path) {
  gzFile in = gzopen(path.c_str(), "rb");  // reads uncompressed files unchanged as well
  if (in == nullptr) fail("cannot read " + path);
  std::vector<std::uint8_t> bytes;
  std::uint8_t block[65536];
  int got = 0;
  while ((got = gzread(in, block, sizeof block)) > 0) bytes.insert(bytes.end(), block, block + got);
  const bool failed = got < 0;
  gzclose(in);
  if (failed) fail("cannot decompress " + path);
  return bytes;
}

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

void addMapping(Font& font, char32_t character, std::size_t glyph) {
  font.glyphOf.emplace(character, glyph);
}

// PSF1: 2-byte magic, mode, glyph size; 256 or 512 glyphs 8 pixels wide; the table is 16-bit
// little-endian characters, 0xFFFE starting a sequence and 0xFFFF ending each glyph's entry.
Font parsePsf1(const std::vector<std::uint8_t>& b, const std::string& path) {
  if (b.size() < 4) fail(path + ": truncated header");
  Font font;
  const std::uint8_t mode = b[2];
  font.glyphBytes = b[3];
  font.glyphCount = (mode & 0x01) ? 512 : 256;
  font.glyphOffset = 4;
  font.hasTable = (mode & 0x06) != 0;
  if (font.glyphBytes != glyphHeight) fail(path + ": glyphs are not 16 pixels high");
  std::size_t at = font.glyphOffset + font.glyphCount * font.glyphBytes;
  if (b.size() < at) fail(path + ": truncated glyph data");
  if (!font.hasTable) return font;
  for (std::size_t glyph = 0; glyph < font.glyphCount; ++glyph) {
    bool inSequence = false;
    for (;;) {
      if (at + 2 > b.size()) fail(path + ": truncated Unicode table");
      const char32_t value = b[at] | b[at + 1] << 8;
      at += 2;
      if (value == 0xFFFF) break;
      if (value == 0xFFFE) inSequence = true;
      if (!inSequence) addMapping(font, value, glyph);
    }
  }
  return font;
}

// PSF2: 32-byte header of little-endian words; the table is UTF-8, 0xFE starting a sequence and
// 0xFF ending each glyph's entry.
Font parsePsf2(const std::vector<std::uint8_t>& b, const std::string& path) {
  if (b.size() < 32) fail(path + ": truncated header");
  Font font;
  const std::uint32_t headerSize = le32(b, 8);
  const std::uint32_t flags = le32(b, 12);
  font.glyphCount = le32(b, 16);
  font.glyphBytes = le32(b, 20);
  const std::uint32_t height = le32(b, 24);
  const std::uint32_t width = le32(b, 28);
  if (width != 8 || height != glyphHeight || font.glyphBytes != glyphHeight)
    fail(path + ": glyphs are not 8 x 16 pixels");
  font.glyphOffset = headerSize;
  font.hasTable = (flags & 0x01) != 0;
  std::size_t at = font.glyphOffset + font.glyphCount * font.glyphBytes;
  if (b.size() < at) fail(path + ": truncated glyph data");
  if (!font.hasTable) return font;
  for (std::size_t glyph = 0; glyph < font.glyphCount; ++glyph) {
    std::size_t end = at;
    while (end < b.size() && b[end] != 0xFF) ++end;
    if (end == b.size()) fail(path + ": truncated Unicode table");
    const std::string entry(b.begin() + static_cast<std::ptrdiff_t>(at),
                            b.begin() + static_cast<std::ptrdiff_t>(end));
    std::size_t pos = 0;
    while (pos < entry.size() && static_cast<std::uint8_t>(entry[pos]) != 0xFE)
      addMapping(font, wayplan::decodeUtf8(entry, pos), glyph);
    at = end + 1;
  }
  return font;
}

Font parseFont(const std::vector<std::uint8_t>& b, const std::string& path) {
  if (b.size() >= 2 && b[0] == 0x36 && b[1] == 0x04) return parsePsf1(b, path);
  if (b.size() >= 4 && b[0] == 0x72 && b[1] == 0xB5 && b[2] == 0x4A && b[3] == 0x86)
    return parsePsf2(b, path);
  fail(path + ": not a PSF font");
}

std::size_t glyphFor(const Font& font, int byte, const std::string& path) {
  if (!font.hasTable) {
    if (static_cast<std::size_t>(byte) >= font.glyphCount) fail(path + ": too few glyphs");
    return static_cast<std::size_t>(byte);
  }
  const char32_t character = wayplan::cp437ToUnicode(static_cast<std::uint8_t>(byte));
  const auto found = font.glyphOf.find(character);
  if (found == font.glyphOf.end()) {
    char text[96];
    std::snprintf(text, sizeof text, ": no glyph for code page 437 byte %d (U+%04X)", byte,
                  static_cast<unsigned>(character));
    fail(path + text);
  }
  return found->second;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) fail("usage: vga_font_table INPUT.psf[.gz] OUTPUT.cpp");
  const std::string input = argv[1];
  const std::string output = argv[2];
  const std::vector<std::uint8_t> bytes = readAll(input);
  const Font font = parseFont(bytes, input);

  std::string text;
  text += "// Generated by tools/vga_font_table.cpp from " +
          std::filesystem::path(input).filename().string() + "; do not edit.\n";
  text += "#include \"platform/window/vga_font.h\"\n\nnamespace wayplan {\n\n";
  text += "const std::array<VgaGlyph, 256> vgaFont = {{\n";
  for (int byte = 0; byte < 256; ++byte) {
    const std::size_t glyph = glyphFor(font, byte, input);
    const std::size_t at = font.glyphOffset + glyph * font.glyphBytes;
    text += "    {{";
    for (int row = 0; row < glyphHeight; ++row) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", bytes[at + static_cast<std::size_t>(row)]);
      text += hex;
      if (row + 1 < glyphHeight) text += ", ";
    }
    text += "}},\n";
  }
  text += "}};\n\n}  // namespace wayplan\n";

  std::filesystem::create_directories(std::filesystem::path(output).parent_path());
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) fail("cannot write " + output);
  return 0;
}
