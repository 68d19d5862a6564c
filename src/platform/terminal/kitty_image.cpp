#include "platform/terminal/kitty_image.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace wayplan {

namespace {
constexpr std::size_t chunkSize = 4096;  // the protocol's largest payload per command
}

std::string base64(const std::uint8_t* data, std::size_t size) {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < size; i += 3) {
    const std::uint32_t v = data[i] << 16 | data[i + 1] << 8 | data[i + 2];
    out += alphabet[v >> 18];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    out += alphabet[v & 63];
  }
  if (i < size) {
    const std::uint32_t v = data[i] << 16 | (i + 1 < size ? data[i + 1] << 8 : 0);
    out += alphabet[v >> 18];
    out += alphabet[(v >> 12) & 63];
    out += i + 1 < size ? alphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string kittyImage(const Raster& raster, int columns, int rows, std::uint32_t id, int scale) {
  const int factor = std::max(scale, 1);
  const int width = raster.width * factor, height = raster.height * factor;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  std::uint8_t* p = rgb.data();
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row =
        raster.pixels.data() + static_cast<std::size_t>(y / factor) * raster.width;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t color = paletteRgb[row[x / factor] & 15];
      *p++ = static_cast<std::uint8_t>(color >> 16);
      *p++ = static_cast<std::uint8_t>(color >> 8);
      *p++ = static_cast<std::uint8_t>(color);
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(rgb.size()));
  std::vector<std::uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, rgb.data(), static_cast<uLong>(rgb.size()),
                Z_BEST_SPEED) != Z_OK)
    return {};
  const std::string payload = base64(packed.data(), packedSize);

  // At a whole scale the picture goes at its own size, one pixel to a pixel of the terminal;
  // else the terminal fits it into the cells.
  const std::string placement =
      scale >= 1 ? "" : ",c=" + std::to_string(columns) + ",r=" + std::to_string(rows);
  std::string out;
  out.reserve(payload.size() + payload.size() / chunkSize * 16 + 128);
  for (std::size_t pos = 0; pos < payload.size() || pos == 0; pos += chunkSize) {
    const bool last = pos + chunkSize >= payload.size();
    out += "\x1b_G";
    if (pos == 0)
      out += "a=T,f=24,o=z,s=" + std::to_string(width) + ",v=" + std::to_string(height) +
             ",i=" + std::to_string(id) + placement + ",C=1,q=2,";
    out += last ? "m=0;" : "m=1;";
    out.append(payload, pos, chunkSize);
    out += "\x1b\\";
  }
  return out;
}

std::string kittyDelete(std::uint32_t id) {
  return "\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1b\\";
}

std::string kittyDeleteAll() {
  return "\x1b_Ga=d,d=A,q=2\x1b\\";
}

}  // namespace wayplan
