#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <map>
#include <random>

#include "platform/model/cp437.h"
#include "platform/terminal/frames.h"
#include "platform/terminal/kitty_image.h"
#ifdef WAYPLAN_HAVE_CHAFA
#include "platform/terminal/chafa/chafa_pictures.h"
#endif
#ifdef WAYPLAN_HAVE_SIXEL
#include <sixel.h>
#endif

namespace wayplan {
namespace {

// A surface with something of everything a map has: areas of every colour, one-pixel lines in
// both directions and single pixels.
Raster mapLikeRaster(int width, int height) {
  Raster raster;
  raster.resize(width, height);
  std::mt19937 random(11);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      raster.pixels[static_cast<std::size_t>(y) * width + x] =
          static_cast<std::uint8_t>((x / 40 + y / 40 * 3) % 16);
  for (int x = 0; x < width; ++x)
    raster.pixels[static_cast<std::size_t>(height / 3) * width + x] = 14;
  for (int y = 0; y < height; ++y)
    raster.pixels[static_cast<std::size_t>(y) * width + width / 3] = 15;
  for (int i = 0; i < 200; ++i)
    raster.pixels[random() % raster.pixels.size()] = static_cast<std::uint8_t>(random() % 16);
  return raster;
}

std::vector<std::uint8_t> base64Decode(const std::string& text) {
  std::vector<std::uint8_t> out;
  int bits = 0, value = 0;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+')
      v = 62;
    else if (c == '/')
      v = 63;
    else
      continue;
    value = value << 6 | v;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(value >> bits));
      value &= (1 << bits) - 1;
    }
  }
  return out;
}

TEST(Base64, KnownVectors) {
  const struct {
    std::string in, out;
  } cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
               {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\xff\xfe\x00", 3), "//4A"}};
  for (const auto& c : cases)
    EXPECT_EQ(base64(reinterpret_cast<const std::uint8_t*>(c.in.data()), c.in.size()), c.out)
        << c.in;
}

// The commands of one kitty transmission: each command's keys and its payload.
struct KittyCommand {
  std::map<std::string, std::string> keys;
  std::string payload;
};

std::vector<KittyCommand> parseKitty(const std::string& bytes) {
  std::vector<KittyCommand> commands;
  std::size_t pos = 0;
  while ((pos = bytes.find("\x1b_G", pos)) != std::string::npos) {
    const std::size_t end = bytes.find("\x1b\\", pos);
    if (end == std::string::npos) break;
    const std::string body = bytes.substr(pos + 3, end - pos - 3);
    const std::size_t semicolon = body.find(';');
    KittyCommand command;
    command.payload = semicolon == std::string::npos ? "" : body.substr(semicolon + 1);
    std::string keys = body.substr(0, semicolon);
    for (std::size_t k = 0; k < keys.size();) {
      std::size_t comma = keys.find(',', k);
      if (comma == std::string::npos) comma = keys.size();
      const std::string pair = keys.substr(k, comma - k);
      const std::size_t eq = pair.find('=');
      command.keys[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
      k = comma + 1;
    }
    commands.push_back(command);
    pos = end + 2;
  }
  return commands;
}

TEST(KittyImage, ThePayloadDecodesToTheSurfacePixels) {
  const struct {
    int width, height;
    int scale;  // 0: fitted into the cells by the terminal
  } cases[] = {{16, 8, 0}, {640, 480, 0}, {16, 8, 1}, {16, 8, 3}, {640, 480, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " scale " +
                 std::to_string(c.scale));
    const Raster raster = mapLikeRaster(c.width, c.height);
    const std::string bytes = kittyImage(raster, 66, 25, 7, c.scale);
    const std::vector<KittyCommand> commands = parseKitty(bytes);
    ASSERT_FALSE(commands.empty());
    const int factor = std::max(c.scale, 1);
    const int width = c.width * factor, height = c.height * factor;
    const auto& first = commands.front().keys;
    EXPECT_EQ(first.at("a"), "T");
    EXPECT_EQ(first.at("f"), "24");
    EXPECT_EQ(first.at("o"), "z");
    EXPECT_EQ(first.at("s"), std::to_string(width));
    EXPECT_EQ(first.at("v"), std::to_string(height));
    EXPECT_EQ(first.at("i"), "7");
    if (c.scale == 0) {
      EXPECT_EQ(first.at("c"), "66");
      EXPECT_EQ(first.at("r"), "25");
    } else {
      EXPECT_FALSE(first.contains("c")) << "shown one pixel to a pixel";
      EXPECT_FALSE(first.contains("r"));
    }
    EXPECT_EQ(first.at("q"), "2") << "the terminal must not answer into the keyboard input";
    EXPECT_EQ(first.at("C"), "1") << "the cursor must stay";
    std::string payload;
    for (std::size_t i = 0; i < commands.size(); ++i) {
      EXPECT_EQ(commands[i].keys.at("m"), i + 1 < commands.size() ? "1" : "0");
      EXPECT_LE(commands[i].payload.size(), 4096u);
      if (i > 0) {
        EXPECT_EQ(commands[i].keys.size(), 1u) << "later chunks carry only m";
      }
      payload += commands[i].payload;
    }
    const std::vector<std::uint8_t> packed = base64Decode(payload);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    uLongf length = static_cast<uLongf>(rgb.size());
    ASSERT_EQ(uncompress(rgb.data(), &length, packed.data(), static_cast<uLong>(packed.size())),
              Z_OK);
    ASSERT_EQ(length, rgb.size());
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const std::size_t p = static_cast<std::size_t>(y) * width + x;
        const std::uint32_t expected = paletteRgb[raster.at(x / factor, y / factor)];
        const std::uint32_t got = static_cast<std::uint32_t>(rgb[p * 3]) << 16 |
                                  static_cast<std::uint32_t>(rgb[p * 3 + 1]) << 8 | rgb[p * 3 + 2];
        ASSERT_EQ(got, expected) << "pixel " << x << "," << y;
      }
  }
}

#ifdef WAYPLAN_HAVE_CHAFA

TEST(ChafaSymbols, EveryConsoleColourComesOutAsItself) {
  ChafaPictures pictures;
  for (std::uint8_t color = 0; color < 16; ++color) {
    Raster raster;
    std::fill(raster.pixels.begin(), raster.pixels.end(), color);
    const SurfaceLayout layout = fitSurface(640, 480, 80, 25, 1, 2);
    CellGrid grid(80, 25);
    pictures.symbols(raster, layout, grid);
    const TermCell& cell = grid.at(10, 10);
    EXPECT_EQ(cell.bg, color) << int{color};
    EXPECT_TRUE(cell.ch == U' ' || cell.fg == color) << int{color};
    EXPECT_EQ(grid.at(layout.columns + 2, 10), TermCell{}) << "cells beside the surface stay";
  }
}

TEST(ChafaSymbols, AOnePixelLineShowsInItsColour) {
  ChafaPictures pictures;
  Raster raster;
  for (int y = 0; y < 480; ++y) raster.pixels[static_cast<std::size_t>(y) * 640 + 100] = 6;
  const SurfaceLayout layout = fitSurface(640, 480, 80, 25, 1, 2);
  CellGrid grid(80, 25);
  pictures.symbols(raster, layout, grid);
  const int column = 100 * layout.unitsWide / 640;
  for (int row = 0; row < layout.rows; ++row) {
    const TermCell& cell = grid.at(column, row);
    EXPECT_TRUE((cell.fg == 6 && cell.ch != U' ') || cell.bg == 6) << "row " << row;
  }
}

TEST(ChafaSymbols, APcFontGetsOnlySymbolsOfCodePage437) {
  ChafaPictures pictures(true);
  const Raster raster = mapLikeRaster(640, 480);
  const SurfaceLayout layout = fitSurface(640, 480, 80, 25, 1, 2);
  CellGrid grid(80, 25);
  pictures.symbols(raster, layout, grid);
  int drawn = 0;
  for (const TermCell& cell : grid.cells) {
    EXPECT_TRUE(unicodeToCp437(cell.ch).has_value()) << std::hex << static_cast<int>(cell.ch);
    drawn += cell.ch != U' ';
  }
  EXPECT_GT(drawn, 100) << "the lines still show";
}

TEST(ChafaSymbols, CellsMadeAgainOneByOneEqualAWholePicture) {
  Raster raster = mapLikeRaster(640, 480);
  const SurfaceLayout layout = fitSurface(640, 480, 100, 30, 1, 2);
  ChafaPictures stepping;
  CellGrid stepped(100, 30);
  stepping.symbols(raster, layout, stepped);
  for (int step = 0; step < 3; ++step) {
    for (int y = 0; y < 480; ++y)
      raster.pixels[static_cast<std::size_t>(y) * 640 + 100 + 37 * step] = 6;
    for (int x = 0; x < 640; ++x)
      raster.pixels[static_cast<std::size_t>(50 + 61 * step) * 640 + x] = 6;
    stepping.symbols(raster, layout, stepped);
    ChafaPictures fresh;
    CellGrid whole(100, 30);
    fresh.symbols(raster, layout, whole);
    ASSERT_EQ(stepped.cells, whole.cells) << "step " << step;
  }
}

#ifdef WAYPLAN_HAVE_SIXEL
std::uint8_t nearestPaletteIndex(int r, int g, int b) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    const int dr = r - static_cast<int>(paletteRgb[i] >> 16);
    const int dg = g - static_cast<int>((paletteRgb[i] >> 8) & 0xFF);
    const int db = b - static_cast<int>(paletteRgb[i] & 0xFF);
    const long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return static_cast<std::uint8_t>(best);
}

TEST(ChafaSixel, DecodesBackToTheSamePixelsAtOneToOneAndEnlargedByTwo) {
  ChafaPictures pictures;
  const Raster raster = mapLikeRaster(640, 480);
  for (const int scale : {1, 2}) {
    // Cells of 8 x 16 pixels: 80 x 30 of them hold the surface as it is, 160 x 60 twice as large.
    const SurfaceLayout layout = fitSurface(640, 480, 80 * scale, 30 * scale, 8, 16);
    ASSERT_EQ(layout.unitsWide, 640 * scale);
    std::string sixel = pictures.sixel(raster, layout, 8, 16);
    ASSERT_TRUE(sixel.starts_with("\x1bP")) << "a DCS sixel sequence";
    ASSERT_TRUE(sixel.ends_with("\x1b\\"));

    unsigned char* pixels = nullptr;
    unsigned char* palette = nullptr;
    int width = 0, height = 0, colors = 0;
    ASSERT_EQ(sixel_decode_raw(reinterpret_cast<unsigned char*>(sixel.data()),
                               static_cast<int>(sixel.size()), &pixels, &width, &height, &palette,
                               &colors, nullptr),
              SIXEL_OK);
    EXPECT_EQ(width, 640 * scale);
    EXPECT_EQ(height, 480 * scale);
    int wrong = 0;
    for (int y = 0; y < std::min(height, 480 * scale); ++y)
      for (int x = 0; x < std::min(width, 640 * scale); ++x) {
        const unsigned char index = pixels[static_cast<std::size_t>(y) * width + x];
        const std::uint8_t got =
            nearestPaletteIndex(palette[index * 3], palette[index * 3 + 1], palette[index * 3 + 2]);
        const std::uint8_t expected = raster.at(x / scale, y / scale);
        if (got != expected && ++wrong <= 5)
          ADD_FAILURE() << "scale " << scale << ": pixel " << x << "," << y << " is " << int{got}
                        << ", expected " << int{expected};
      }
    EXPECT_EQ(wrong, 0) << "scale " << scale;
    std::free(pixels);
    std::free(palette);
  }
}
#endif

#endif

}  // namespace
}  // namespace wayplan
