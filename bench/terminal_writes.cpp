// A long run of console writes (a progress bar as the scan draws it, with a percentage beside
// it) through the terminal back end into /dev/null and into a pipe read by another thread.
// Prints writes per second, and the bytes and frames that reached the terminal per second.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/model/model_console.h"
#include "platform/terminal/terminal_backend.h"

using namespace wayplan;

namespace {

constexpr int steps = 2'000'000;

void run(const char* name, int outputFd) {
  TerminalBackend backend(TerminalOptions{-1, outputFd, 80, 25});
  Machine machine;
  ModelConsole console(machine, backend);
  console.setWindow(1, 6, 80, 25);
  console.setTextColor(14);
  console.setTextBackground(1);
  console.clearWindow();
  const std::uint64_t bytesBefore = backend.bytesWritten();
  const std::uint64_t framesBefore = backend.frames();
  const auto begin = std::chrono::steady_clock::now();
  long long writes = 0;
  for (int i = 0; i < steps; ++i) {
    const int done = static_cast<int>(static_cast<long long>(i) * 60 / steps);
    console.gotoXY(5 + done, 10);
    console.write("\xB2");
    console.gotoXY(70, 10);
    console.write(std::to_string(static_cast<long long>(i) * 100 / steps) + "%");
    writes += 2;
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
  const double seconds = took.count();
  const double bytes = static_cast<double>(backend.bytesWritten() - bytesBefore);
  const double frames = static_cast<double>(backend.frames() - framesBefore);
  std::printf(
      "%-10s %9lld writes in %.2f s: %10.0f writes/s, %6.0f frames/s, %8.0f bytes/s, "
      "%.1f bytes/frame, %.0f ns/write\n",
      name, writes, seconds, writes / seconds, frames / seconds, bytes / seconds,
      frames > 0 ? bytes / frames : 0.0, seconds * 1e9 / writes);
}

}  // namespace

int main() {
  const int devNull = open("/dev/null", O_WRONLY);
  if (devNull < 0) return 1;
  run("/dev/null", devNull);
  close(devNull);

  int fds[2];
  if (pipe(fds) != 0) return 1;
  std::thread reader([&] {
    char buffer[65536];
    while (read(fds[0], buffer, sizeof buffer) > 0) {
    }
  });
  run("pipe", fds[1]);
  close(fds[1]);
  reader.join();
  close(fds[0]);
  return 0;
}
