#pragma once

#include <cstdint>
#include <string>

#include "platform/model/machine.h"

namespace wayplan {

// Kitty graphics protocol commands. The surface goes at its own size, as zlib-compressed RGB,
// and the terminal scales it into `columns` x `rows` cells from the cursor, which stays where it
// is; the terminal sends no answers.
std::string kittyImage(const Raster& raster, int columns, int rows, std::uint32_t id);
// Deletes an image and its placements.
std::string kittyDelete(std::uint32_t id);
std::string kittyDeleteAll();

// Standard base64 with padding.
std::string base64(const std::uint8_t* data, std::size_t size);

}  // namespace wayplan
