#pragma once

#include <string>

namespace wayplan {

// Hands a file to the system's print spooler. False when the spooler cannot be started at all;
// the spooler's own result is not examined.
class Printer {
 public:
  virtual ~Printer() = default;
  virtual bool printFile(const std::string& fileName) = 0;
};

}  // namespace wayplan
