#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"

namespace wayplan {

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
