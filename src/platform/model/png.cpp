// Placeholder: replaced by the libpng writer.
#include "platform/model/png.h"

namespace wayplan {
void writePng(const Raster&, const std::string&) {}
bool readPng(const std::string&, Raster&) { return false; }
}  // namespace wayplan
