#pragma once

#include <array>
#include <cstdint>

namespace wayplan {

// One 8 x 16 character cell: a byte per row, top row first, bit 7 the leftmost pixel.
using VgaGlyph = std::array<std::uint8_t, 16>;

// The glyphs of the text screen, indexed by code page 437 byte; made at build time from a
// packaged console font.
extern const std::array<VgaGlyph, 256> vgaFont;

}  // namespace wayplan
