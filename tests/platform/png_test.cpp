#include <gtest/gtest.h>
#include <png.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/model/png.h"
#include "platform/program_end.h"
#include "support/harness.h"

namespace wayplan {
namespace {

using testing::TempDir;

// Every colour in bands, so that a swapped or shifted palette entry shows.
Raster patterned(int width, int height) {
  Raster raster;
  raster.resize(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      raster.pixels[static_cast<std::size_t>(y) * width + x] =
          static_cast<std::uint8_t>((x / 7 + y / 3) % 16);
  return raster;
}

void writeRgb(const std::string& path, int width, int height,
              const std::vector<std::uint8_t>& rgb) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGB;
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr));
}

TEST(Png, RoundTripsEveryModeSize) {
  TempDir dir;
  for (const int height : {480, 350, 200}) {
    SCOPED_TRACE(height);
    const Raster raster = patterned(640, height);
    writePng(raster, dir.file("screen.png"));
    Raster back;
    ASSERT_TRUE(readPng(dir.file("screen.png"), back));
    EXPECT_EQ(back.width, 640);
    EXPECT_EQ(back.height, height);
    EXPECT_TRUE(back.pixels == raster.pixels);
  }
}

TEST(Png, WritesTheSameFourBitPaletteFileEveryTime) {
  TempDir dir;
  const Raster raster = patterned(640, 350);
  writePng(raster, dir.file("a.png"));
  writePng(raster, dir.file("b.png"));
  const std::string bytes = dir.read("a.png");
  EXPECT_EQ(bytes, dir.read("b.png"));
  ASSERT_GT(bytes.size(), 33u);
  EXPECT_EQ(bytes[24], 4);  // bit depth
  EXPECT_EQ(bytes[25], 3);  // colour type: palette
  const std::size_t plte = bytes.find("PLTE");
  ASSERT_NE(plte, std::string::npos);
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  EXPECT_EQ(byte(plte - 1), 16 * 3);  // chunk length
  for (std::size_t i = 0; i < 16; ++i) {
    const std::uint32_t rgb = (std::uint32_t{byte(plte + 4 + 3 * i)} << 16) |
                              (std::uint32_t{byte(plte + 5 + 3 * i)} << 8) | byte(plte + 6 + 3 * i);
    EXPECT_EQ(rgb, paletteRgb[i]) << i;
  }
}

TEST(Png, ReadsRgbFilesByMatchingThePalette) {
  TempDir dir;
  std::vector<std::uint8_t> rgb;
  for (const std::uint32_t colour : paletteRgb)
    for (const int shift : {16, 8, 0}) rgb.push_back(static_cast<std::uint8_t>(colour >> shift));
  writeRgb(dir.file("rgb.png"), 16, 1, rgb);
  Raster raster;
  ASSERT_TRUE(readPng(dir.file("rgb.png"), raster));
  ASSERT_EQ(raster.pixels.size(), 16u);
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(raster.pixels[i], i);

  rgb[4] = 0x01;  // a blue that is not in the palette
  writeRgb(dir.file("odd.png"), 16, 1, rgb);
  Raster unchanged = patterned(4, 4);
  EXPECT_FALSE(readPng(dir.file("odd.png"), unchanged));
  EXPECT_EQ(unchanged.width, 4);
}

TEST(Png, RefusesWhatIsNoPicture) {
  TempDir dir;
  dir.write("text.png", "not a picture at all");
  Raster raster;
  EXPECT_FALSE(readPng(dir.file("missing.png"), raster));
  EXPECT_FALSE(readPng(dir.file("text.png"), raster));
}

TEST(Png, AFailedWriteThrowsARuntimeFaultWithTheErrorNumber) {
  TempDir dir;
  try {
    writePng(patterned(8, 8), "no-such-folder/screen.png");
    FAIL() << "no fault";
  } catch (const RuntimeFault& fault) {
    EXPECT_EQ(fault.code, ENOENT);
    EXPECT_NE(fault.what.find("no-such-folder/screen.png"), std::string::npos);
  }
}

}  // namespace
}  // namespace wayplan
