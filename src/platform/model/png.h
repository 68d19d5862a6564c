#pragma once

#include <string>

#include "platform/model/machine.h"

namespace wayplan {

// Writes the raster as a PNG with the 16-colour palette, at its actual mode size. Throws
// RuntimeFault when the file cannot be written.
void writePng(const Raster& raster, const std::string& path);

// Reads a PNG written by writePng (or any 8-bit palette or RGB PNG) back into palette indices;
// false when the file is missing or not such a PNG.
bool readPng(const std::string& path, Raster& raster);

}  // namespace wayplan
