#include "platform/model/png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/program_end.h"

namespace wayplan {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

int errnoOr(int fallback) {
  return errno != 0 ? errno : fallback;
}

}  // namespace

void writePng(const Raster& raster, const std::string& path) {
  // The simplified libpng interface writes a 16-entry colour map as a 4-bit palette image and
  // adds no time stamp, so the same raster always gives the same bytes.
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(raster.width);
  image.height = static_cast<png_uint_32>(raster.height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(paletteRgb.size());

  std::vector<std::uint8_t> colormap;
  for (const std::uint32_t rgb : paletteRgb) {
    colormap.push_back(static_cast<std::uint8_t>(rgb >> 16));
    colormap.push_back(static_cast<std::uint8_t>(rgb >> 8));
    colormap.push_back(static_cast<std::uint8_t>(rgb));
  }
  std::vector<std::uint8_t> indices(raster.pixels.begin(), raster.pixels.end());
  for (std::uint8_t& index : indices) index &= 15;

  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, indices.data(), 0, colormap.data()))
    throw RuntimeFault{EINVAL, "cannot encode " + path + ": " + image.message};
  std::vector<std::uint8_t> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, indices.data(), 0,
                                 colormap.data()))
    throw RuntimeFault{EINVAL, "cannot encode " + path + ": " + image.message};

  errno = 0;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) throw RuntimeFault{errnoOr(EIO), "cannot create " + path};
  if (std::fwrite(bytes.data(), 1, size, file.get()) != size || std::fflush(file.get()) != 0)
    throw RuntimeFault{errnoOr(EIO), "cannot write " + path};
  if (std::fclose(file.release()) != 0) throw RuntimeFault{errnoOr(EIO), "cannot write " + path};
}

bool readPng(const std::string& path, Raster& raster) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }

  // Colours are matched back to the palette exactly; any other colour means the file is not a
  // picture of the surface.
  Raster result;
  result.width = static_cast<int>(image.width);
  result.height = static_cast<int>(image.height);
  result.pixels.assign(static_cast<std::size_t>(result.width) * result.height, 0);
  for (std::size_t i = 0; i < result.pixels.size(); ++i) {
    const std::uint32_t colour =
        (std::uint32_t{rgb[3 * i]} << 16) | (std::uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
    std::size_t index = 0;
    while (index < paletteRgb.size() && paletteRgb[index] != colour) ++index;
    if (index == paletteRgb.size()) return false;
    result.pixels[i] = static_cast<std::uint8_t>(index);
  }
  result.version = raster.version + 1;
  raster = std::move(result);
  return true;
}

}  // namespace wayplan
