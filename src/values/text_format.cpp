#include "values/text_format.h"

#include "values/rounding.h"

namespace wayplan {

std::string rightAligned(std::string_view text, std::size_t width) {
  std::string result;
  if (text.size() < width) result.assign(width - text.size(), ' ');
  result.append(text);
  return result;
}

std::string centredLine(std::string_view text) {
  return rightAligned(text, text.size() / 2 + 40);
}

std::string integerText(std::int64_t value) {
  return std::to_string(value);
}

std::string twoDigits(int value) {
  return value >= 0 && value < 10 ? "0" + std::to_string(value) : std::to_string(value);
}

std::string fixedPoint(double value, int decimals, std::size_t width) {
  std::int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const std::int64_t scaled = roundHalfAway(value * static_cast<double>(scale));
  const std::uint64_t magnitude =
      scaled < 0 ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
  std::string text = scaled < 0 ? "-" : "";
  text += std::to_string(magnitude / static_cast<std::uint64_t>(scale));
  if (decimals > 0) {
    std::string fraction = std::to_string(magnitude % static_cast<std::uint64_t>(scale));
    text += '.';
    text.append(static_cast<std::size_t>(decimals) - fraction.size(), '0');
    text += fraction;
  }
  return rightAligned(text, width);
}

}  // namespace wayplan
