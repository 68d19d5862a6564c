#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"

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

// "07/03/2001, 09:05".
std::string dateLine(const DateTime& time);

// One report written line by line to the screen and to the listing and log files at once.
class ReportWriter {
 public:
  ReportWriter(Console& console, TextOutput& listing, TextOutput& log)
      : console_(console), listing_(listing), log_(log) {}

  void line(std::string_view text) {
    screenLine(text);
    filesLine(text);
  }
  void screenLine(std::string_view text);
  void filesLine(std::string_view text);
  // 80 copies of `c`: the screen wraps by itself after the 80th character, so only the files
  // get a line end.
  void rule(char c);

 private:
  Console& console_;
  TextOutput& listing_;
  TextOutput& log_;
};

}  // namespace wayplan
