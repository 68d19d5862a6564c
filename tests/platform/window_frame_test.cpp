#ifdef WAYPLAN_HAVE_SDL
#include <gtest/gtest.h>

#include <zlib.h>

#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/model/cp437.h"
#include "platform/window/vga_font.h"
#include "platform/window/window_frame.h"
#include "support/harness.h"

namespace wayplan {
namespace {

using window::Frame;

int inkOf(const VgaGlyph& glyph) {
  int ink = 0;
  for (std::uint8_t row : glyph) ink += std::popcount(row);
  return ink;
}

// A font in another code page or glyph order shows up as wrong box and block characters.
TEST(WindowFont, HoldsTheCodePage437Glyphs) {
  EXPECT_EQ(inkOf(vgaFont[' ']), 0);
  EXPECT_EQ(inkOf(vgaFont[0]), 0) << "byte 0 shows as a blank";
  EXPECT_EQ(inkOf(vgaFont[219]), 8 * 16) << "full block";
  for (int row = 0; row < 16; ++row) {
    EXPECT_EQ(vgaFont[179][row], vgaFont[179][0]) << "vertical line, row " << row;
    EXPECT_EQ(vgaFont[220][row] ^ vgaFont[223][row], 0xFF) << "half blocks, row " << row;
  }
  EXPECT_EQ(vgaFont[220][0], 0) << "lower half block";
  EXPECT_EQ(vgaFont[220][15], 0xFF) << "lower half block";
  int fullRows = 0;
  for (std::uint8_t row : vgaFont[196]) fullRows += row == 0xFF;
  EXPECT_EQ(fullRows, 1) << "horizontal line";
  EXPECT_LT(inkOf(vgaFont[176]), inkOf(vgaFont[177]));
  EXPECT_LT(inkOf(vgaFont[177]), inkOf(vgaFont[178]));
  EXPECT_NE(vgaFont['A'], vgaFont['a']);
  EXPECT_NE(vgaFont[130], vgaFont['e']) << "e acute has its accent";
  EXPECT_NE(inkOf(vgaFont[1]), 0) << "control bytes show their glyphs";
}

// FNV-1a over the 256 glyphs: the window's text pixels as they have always been drawn.
std::uint64_t fontHash(const VgaFont& font) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const VgaGlyph& glyph : font)
    for (std::uint8_t row : glyph) hash = (hash ^ row) * 0x100000001b3u;
  return hash;
}

std::vector<std::uint8_t> unzipped(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  gzFile in = gzopen(path.c_str(), "rb");
  if (in == nullptr) return bytes;
  std::uint8_t block[4096];
  for (int got; (got = gzread(in, block, sizeof block)) > 0;)
    bytes.insert(bytes.end(), block, block + got);
  gzclose(in);
  return bytes;
}

void writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

void le32(std::vector<std::uint8_t>& b, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The installed font again as PSF2: glyphs in reverse order, each with its characters in UTF-8,
// so that only a lookup by Unicode character finds the right one.
std::vector<std::uint8_t> reversedPsf2(const VgaFont& font) {
  std::vector<std::uint8_t> b = {0x72, 0xB5, 0x4A, 0x86};
  for (std::uint32_t word : {0u, 32u, 1u, 256u, 16u, 16u, 8u}) le32(b, word);
  for (int glyph = 255; glyph >= 0; --glyph)
    b.insert(b.end(), font[glyph].begin(), font[glyph].end());
  for (int glyph = 255; glyph >= 0; --glyph) {
    std::string utf8;
    appendUtf8(utf8, cp437ToUnicode(static_cast<std::uint8_t>(glyph)));
    b.insert(b.end(), utf8.begin(), utf8.end());
    b.push_back(0xFF);
  }
  return b;
}

TEST(WindowFont, IsTheInstalledConsoleFontPixelForPixel) {
  std::string why;
  const std::optional<VgaFont> font = readVgaFont(defaultVgaFontPath, why);
  ASSERT_TRUE(font) << why;
  EXPECT_EQ(fontHash(*font), 0xa46d25bfd5c609bcu) << "the text screens' pixels changed";
  EXPECT_EQ(*font, vgaFont) << "the tests draw with it";
}

TEST(WindowFont, AMissingOrWrongFileIsRefusedWithItsPathAndWhy) {
  testing::TempDir dir;
  std::string why;
  const std::optional<VgaFont> installed = readVgaFont(defaultVgaFontPath, why);
  ASSERT_TRUE(installed) << why;
  const std::vector<std::uint8_t> psf1 = unzipped(defaultVgaFontPath);
  ASSERT_GT(psf1.size(), 4u + 256 * 16);
  ASSERT_EQ(psf1[0], 0x36);

  std::vector<std::uint8_t> eightHigh = psf1;
  eightHigh[3] = 8;
  std::vector<std::uint8_t> noTable = psf1;
  noTable[2] = static_cast<std::uint8_t>(noTable[2] & ~0x06);  // the glyphs in file order
  std::vector<std::uint8_t> noBlock = reversedPsf2(*installed);
  // The full block's character (U+2588, e2 96 88) made U+2589, so nothing stands for byte 219.
  for (std::size_t i = 0; i + 2 < noBlock.size(); ++i)
    if (noBlock[i] == 0xE2 && noBlock[i + 1] == 0x96 && noBlock[i + 2] == 0x88)
      noBlock[i + 2] = 0x89;
  std::vector<std::uint8_t> wide = reversedPsf2(*installed);
  wide[28] = 9;
  std::vector<std::uint8_t> badGzip = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3, 0xFF, 0xFF, 0xFF};

  std::filesystem::create_directory(dir.file("folder.psf"));
  constexpr const char* notFound = "Font file not found";
  constexpr const char* invalid = "Invalid font file";
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;  // written to the file unless `absent`
    bool absent;
    const char* refusal;  // nullptr for a font that is read
    const char* why;      // after the path, in parentheses; "" for any reason
  };
  const Case cases[] = {
      {"missing.psf", {}, true, notFound, "No such file or directory"},
      {"folder.psf", {}, true, invalid, "Is a directory"},
      {"empty.psf", {}, false, invalid, "not a PSF font"},
      {"text.psf", {'h', 'e', 'l', 'l', 'o', '\n'}, false, invalid, "not a PSF font"},
      {"cut.psf", std::vector<std::uint8_t>(psf1.begin(), psf1.begin() + 2000), false, invalid,
       "truncated glyph data"},
      {"cut-table.psf", std::vector<std::uint8_t>(psf1.begin(), psf1.end() - 8), false, invalid,
       "truncated Unicode table"},
      {"eight.psf", eightHigh, false, invalid, "glyphs are not 16 pixels high"},
      {"wide.psf", wide, false, invalid, "glyphs are not 8 x 16 pixels"},
      {"noblock.psf", noBlock, false, invalid, "no glyph for code page 437 byte 219 (U+2588)"},
      {"bad.psf.gz", badGzip, false, invalid, ""},
      {"plain.psf", psf1, false, nullptr, ""},
      {"reversed.psf", reversedPsf2(*installed), false, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    if (!c.absent) writeFile(path, c.bytes);
    std::string refusal;
    const std::optional<VgaFont> font = readVgaFont(path, refusal);
    if (c.refusal == nullptr) {
      ASSERT_TRUE(font) << refusal;
      EXPECT_EQ(*font, *installed);
      continue;
    }
    EXPECT_FALSE(font);
    const std::string expected = std::string(c.refusal) + ": " + path + " (" + c.why;
    EXPECT_EQ(refusal.substr(0, expected.size()), expected);
    if (*c.why != '\0') {
      EXPECT_EQ(refusal, expected + ")");
    }
  }
  // A font without a Unicode table is taken in its own order, whatever that is.
  writeFile(dir.file("notable.psf"), noTable);
  const std::optional<VgaFont> inFileOrder = readVgaFont(dir.file("notable.psf"), why);
  ASSERT_TRUE(inFileOrder) << why;
  for (int glyph = 0; glyph < 256; ++glyph)
    EXPECT_TRUE(std::equal(inFileOrder->at(glyph).begin(), inFileOrder->at(glyph).end(),
                           psf1.begin() + 4 + glyph * 16))
        << glyph;
}

TEST(WindowPlacement, LargestWholeScaleCentred) {
  struct Case {
    const char* name;
    int pictureWidth, pictureHeight, outputWidth, outputHeight;
    window::Placement expected;
  };
  const Case cases[] = {
      {"exact fit", 640, 480, 640, 480, {0, 0, 1}},
      {"twice with bars", 640, 480, 1400, 1000, {60, 20, 2}},
      {"height limits", 640, 400, 1920, 1000, {320, 100, 2}},
      {"width limits", 640, 350, 1300, 2000, {10, 650, 2}},
      {"just under the next scale", 640, 480, 1919, 1439, {319, 239, 2}},
      {"smaller than the picture", 640, 480, 600, 400, {-20, -40, 1}},
  };
  for (const Case& c : cases) {
    const window::Placement p =
        window::placePicture(c.pictureWidth, c.pictureHeight, c.outputWidth, c.outputHeight);
    EXPECT_EQ(p.x, c.expected.x) << c.name;
    EXPECT_EQ(p.y, c.expected.y) << c.name;
    EXPECT_EQ(p.scale, c.expected.scale) << c.name;
  }
}

TEST(WindowPlacement, OutputPixelsMapToPicturePixels) {
  const window::Placement p{60, 20, 2};
  struct Case {
    const char* name;
    int outputX, outputY, x, y;
  };
  const Case cases[] = {
      {"first pixel", 60, 20, 0, 0},
      {"still the first pixel", 61, 21, 0, 0},
      {"second pixel", 62, 22, 1, 1},
      {"last pixel", 1339, 979, 639, 479},
      {"left bar, one pixel off", 59, 100, 0, 40},
      {"left bar, far off", 0, 100, 0, 40},
      {"right bar", 1399, 100, 639, 40},
      {"below", 700, 999, 320, 479},
  };
  for (const Case& c : cases) {
    const window::PicturePoint point = window::pictureFromOutput(p, 640, 480, c.outputX, c.outputY);
    EXPECT_EQ(point.x, c.x) << c.name;
    EXPECT_EQ(point.y, c.y) << c.name;
  }
}

TEST(WindowText, CellsInTheirColoursAndTheCursorInTheForeground) {
  TextScreen screen;
  screen.at(1, 1) = Cell{'A', 14, 1};
  screen.at(80, 25) = Cell{219, 12, 7};
  screen.at(2, 1) = Cell{' ', 15, 9};  // only backgrounds 0-7 exist
  screen.cursorX = 3;
  screen.cursorY = 2;
  Frame frame;
  window::drawTextScreen(screen, true, frame);
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 400);
  for (int line = 0; line < 16; ++line)
    for (int bit = 0; bit < 8; ++bit) {
      const bool ink = vgaFont['A'][line] & (0x80 >> bit);
      ASSERT_EQ(frame.at(bit, line), ink ? paletteRgb[14] : paletteRgb[1]) << bit << "," << line;
      ASSERT_EQ(frame.at(632 + bit, 384 + line), paletteRgb[12]);
      ASSERT_EQ(frame.at(8 + bit, line), paletteRgb[1]);
    }
  // Cursor at (3, 2): the cell's bottom two rows in its foreground colour (7 on 0 by default).
  for (int line = 0; line < 16; ++line)
    EXPECT_EQ(frame.at(19, 16 + line), line >= 14 ? paletteRgb[7] : paletteRgb[0]) << line;

  window::drawTextScreen(screen, false, frame);
  EXPECT_EQ(frame.at(19, 31), paletteRgb[0]) << "blink phase off";
}

TEST(WindowRaster, PointerOnlyAtVisibilityZeroAndClippedAtTheEdge) {
  Raster raster;
  raster.resize(640, 350);
  std::fill(raster.pixels.begin(), raster.pixels.end(), 1);
  raster.pixels[5] = 12;
  MouseState mouse;
  mouse.installed = true;
  mouse.x = 100;
  mouse.y = 50;
  Frame frame;
  for (int visibility : {-1, -2}) {
    mouse.visibility = visibility;
    window::drawRaster(raster, mouse, frame);
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 350);
    EXPECT_EQ(frame.at(5, 0), paletteRgb[12]);
    EXPECT_EQ(frame.at(101, 53), paletteRgb[1]) << "hidden at " << visibility;
  }
  mouse.visibility = 0;
  window::drawRaster(raster, mouse, frame);
  EXPECT_EQ(frame.at(100, 50), paletteRgb[0]) << "the hot spot is the tip, outlined";
  EXPECT_EQ(frame.at(101, 53), paletteRgb[15]) << "white inside";
  EXPECT_EQ(frame.at(99, 50), paletteRgb[1]) << "nothing left of the hot spot";
  EXPECT_EQ(raster.pixels[50 * 640 + 100], 1) << "the pointer never enters the model";

  mouse.x = 639;
  mouse.y = 349;
  window::drawRaster(raster, mouse, frame);  // must not write past the frame
  EXPECT_EQ(frame.at(639, 349), paletteRgb[0]);
}

Frame scaledUp(const Raster& raster, int outputWidth, int outputHeight) {
  Frame output;
  output.resize(outputWidth, outputHeight);
  const window::Placement p =
      window::placePicture(raster.width, raster.height, outputWidth, outputHeight);
  for (int y = 0; y < raster.height * p.scale; ++y)
    for (int x = 0; x < raster.width * p.scale; ++x)
      output.pixels[static_cast<std::size_t>(p.y + y) * outputWidth + p.x + x] =
          paletteRgb[raster.at(x / p.scale, y / p.scale)];
  return output;
}

TEST(WindowScaleBack, RecoversThePictureAndRejectsWhatIsNotCrisp) {
  Raster raster;
  raster.resize(640, 480);
  for (std::size_t i = 0; i < raster.pixels.size(); ++i) raster.pixels[i] = (i / 7) % 16;
  const Frame output = scaledUp(raster, 1400, 1000);
  std::string why;
  const std::optional<Raster> back = window::scaleBack(output, 640, 480, why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(back->pixels, raster.pixels);

  // Picture pixel (0, 0) is colour 0, shown on output pixels (60..61, 20..21).
  struct Case {
    const char* name;
    int x, y, size;
    std::uint32_t rgb;
    const char* reason;
  };
  const Case faults[] = {
      {"blurred pixel", 61, 20, 1, paletteRgb[9], "not one colour"},
      {"colour outside the palette", 60, 20, 2, 0x123456, "outside the palette"},
      {"bar not black", 10, 10, 1, paletteRgb[15], "bar"},
  };
  for (const Case& c : faults) {
    Frame bad = output;
    for (int dy = 0; dy < c.size; ++dy)
      for (int dx = 0; dx < c.size; ++dx)
        bad.pixels[static_cast<std::size_t>(c.y + dy) * bad.width + c.x + dx] = c.rgb;
    std::string reason;
    EXPECT_FALSE(window::scaleBack(bad, 640, 480, reason)) << c.name;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
  }
}

}  // namespace
}  // namespace wayplan
#endif
