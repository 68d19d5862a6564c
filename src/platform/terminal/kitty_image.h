#pragma once

#include <cstdint>
#include <string>

#include "platform/model/machine.h"

namespace wayplan {

// Kitty graphics protocol commands. The surface goes as zlib-compressed RGB at the cursor, which
// stays where it is; the terminal sends no answers. With `scale` 0 it goes at its own size and the
// terminal scales it into `columns` x `rows` cells; with a `scale` of 1 or more it goes enlarged
// by that whole number, pixel by pixel, and is shown one pixel to a pixel of the terminal.
std::string kittyImage(const Raster& raster, int columns, int rows, std::uint32_t id,
                       int scale = 0);
// Deletes an image and its placements.
std::string kittyDelete(std::uint32_t id);
std::string kittyDeleteAll();

// Standard base64 with padding.
std::string base64(const std::uint8_t* data, std::size_t size);

}  // namespace wayplan
