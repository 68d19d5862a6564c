#pragma once

#include <sys/types.h>

#include <functional>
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
// as one argument (never through a shell), and waits for it to end. The spooler gets the name
// the file layer finds the file under, the default signal dispositions, an empty signal mask and
// no descriptor but 0 to 2. A signal that ends the run ends the wait (ProgramEnd); the spooler
// is then left to finish the job on its own.
class SpoolerPrinter : public Printer {
 public:
  // The files printed are looked up in `folder` as the file layer looks them up there (the
  // current directory when it is empty).
  explicit SpoolerPrinter(std::vector<std::string> programs = {"lp", "lpr"},
                          std::string folder = {})
      : programs_(std::move(programs)), folder_(std::move(folder)) {}
  bool printFile(const std::string& fileName) override;
  // Called about every `stepMs` while the spooler runs, to read the keyboard meanwhile; it may
  // throw ProgramEnd to end the wait. Without it the wait blocks until the spooler ends.
  void whileWaiting(std::function<void()> step) { step_ = std::move(step); }
  static constexpr int stepMs = 50;
  // Why the last print went wrong, in a line for stderr: no spooler could be started, or the
  // one started failed (its status and the first line it wrote to stderr); "" when it printed.
  const std::string& problem() const { return problem_; }

 private:
  // The spooler's wait status, or -1 when it cannot be waited for.
  int waitFor(pid_t pid);

  std::vector<std::string> programs_;
  std::string folder_;
  std::string problem_;
  std::function<void()> step_;
};

}  // namespace wayplan
