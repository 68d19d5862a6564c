#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wayplan {

// `text` right-aligned in `width` characters; a longer text is kept whole.
std::string rightAligned(std::string_view text, std::size_t width);

// Centred on an 80-column line: right-aligned in (length div 2) + 40 characters.
std::string centredLine(std::string_view text);

// Decimal text with a minus sign when negative.
std::string integerText(std::int64_t value);

// At least two digits: a leading "0" below 10.
std::string twoDigits(int value);

// Fixed-point with `decimals` decimals, halves rounded away from zero, right-aligned in `width`.
std::string fixedPoint(double value, int decimals, std::size_t width);

}  // namespace wayplan
