#pragma once

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/printer.h"

namespace wayplan {

class SystemClock : public Clock {
 public:
  DateTime now() const override;
};

// Prints through the system's spooler, `lp` or else `lpr`, started directly with the file name
// as one argument (never through a shell).
class SpoolerPrinter : public Printer {
 public:
  explicit SpoolerPrinter(std::vector<std::string> programs = {"lp", "lpr"})
      : programs_(std::move(programs)) {}
  bool printFile(const std::string& fileName) override;

 private:
  std::vector<std::string> programs_;
};

}  // namespace wayplan
