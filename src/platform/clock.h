#pragma once

namespace wayplan {

struct DateTime {
  int year = 2001, month = 3, day = 7, hour = 9, minute = 5;
};

// The system date and time.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime now() const = 0;
};

}  // namespace wayplan
