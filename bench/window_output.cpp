// What the window costs: frames drawn for long runs of console writes and surface primitives
// (present() follows every one of them), and the CPU used while the program waits for a key or
// polls the mouse with nothing happening. Needs a display: xvfb-run -a bench_window_output
#include <cstdio>
#include <ctime>

#ifdef WAYPLAN_HAVE_SDL
#include <SDL.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/model/model_platform.h"
#include "platform/window/window_backend.h"

namespace {

using namespace wayplan;
using Steady = std::chrono::steady_clock;

double seconds(Steady::duration d) {
  return std::chrono::duration<double>(d).count();
}

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void report(const char* what, long long operations, Steady::duration wall, std::uint64_t frames) {
  const double s = seconds(wall);
  std::printf("%-44s %9lld ops %8.3f s %11.0f ops/s %6llu frames %6.1f frames/s\n", what,
              operations, s, static_cast<double>(operations) / s,
              static_cast<unsigned long long>(frames), static_cast<double>(frames) / s);
}

// Waits for a key that arrives, from another thread as the user would type it, after `total`;
// the CPU is measured over the last `measured` of the wait.
void idleWait(const char* what, WindowBackend& backend, Machine& machine,
              std::chrono::milliseconds total, std::chrono::milliseconds measured) {
  double cpu = 0;
  std::uint64_t frames = 0;
  std::thread typist([&] {
    std::this_thread::sleep_for(total - measured);
    const double cpuBefore = cpuSeconds();
    const std::uint64_t framesBefore = backend.framesPresented();
    std::this_thread::sleep_for(measured);
    cpu = cpuSeconds() - cpuBefore;
    frames = backend.framesPresented() - framesBefore;
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.text[0] = 'k';
    SDL_PushEvent(&e);
  });
  backend.waitKey(machine);
  typist.join();
  const double wall = std::chrono::duration<double>(measured).count();
  std::printf("%-44s CPU %5.2f %% over %.0f s, %llu frames\n", what, 100.0 * cpu / wall, wall,
              static_cast<unsigned long long>(frames));
}

}  // namespace

int main() {
  WindowOptions options;
  options.sound = false;
  std::unique_ptr<WindowBackend> backend = WindowBackend::open(options);
  if (!backend) {
    std::printf("window_output: no display (%s); run under xvfb-run -a\n", SDL_GetError());
    return 0;
  }
  ModelDevices devices(*backend);
  Console& console = devices.console;
  Surface& surface = devices.surface;

  // The scan's progress: a counter rewritten in place, and a bar growing cell by cell.
  const long long writes = 200000;
  std::uint64_t frames = backend->framesPresented();
  Steady::time_point start = Steady::now();
  for (long long i = 0; i < writes; ++i) {
    console.gotoXY(10, 12);
    console.write("Block " + std::to_string(i));
    console.gotoXY(1 + static_cast<int>(i % 78), 14);
    console.write(static_cast<char>(178));
  }
  report("console writes (gotoXY + write)", writes * 2, Steady::now() - start,
         backend->framesPresented() - frames);

  using std::chrono::milliseconds;
  idleWait("waiting for a key, text, cursor blinking", *backend, devices.machine,
           milliseconds(3000), milliseconds(3000));
  idleWait("waiting for a key, text, from 11 s to 14 s", *backend, devices.machine,
           milliseconds(14000), milliseconds(3000));

  surface.enterGraphics();
  const long long pixels = 400000;
  frames = backend->framesPresented();
  start = Steady::now();
  for (long long i = 0; i < pixels; ++i)
    surface.putPixel(static_cast<int>(i % 640), static_cast<int>(i / 640 % 480),
                     static_cast<int>(i % 16));
  report("surface putPixel", pixels, Steady::now() - start, backend->framesPresented() - frames);

  const long long lines = 50000;
  frames = backend->framesPresented();
  start = Steady::now();
  for (long long i = 0; i < lines; ++i) {
    surface.setColor(static_cast<int>(i % 16));
    surface.line(0, static_cast<int>(i % 480), 639, static_cast<int>((i * 7) % 480));
  }
  report("surface line", lines, Steady::now() - start, backend->framesPresented() - frames);

  idleWait("waiting for a key, graphics", *backend, devices.machine, milliseconds(3000),
           milliseconds(3000));

  MouseRegisters reset;
  devices.mouse.interrupt(reset);
  const double cpu = cpuSeconds();
  long long polls = 0;
  start = Steady::now();
  while (Steady::now() - start < std::chrono::seconds(2)) {
    MouseRegisters r;
    r.m1 = 3;
    devices.mouse.interrupt(r);
    ++polls;
  }
  const double wall = seconds(Steady::now() - start);
  std::printf("%-44s %8.3f s, %lld polls, CPU %5.2f %%\n", "polling an idle mouse", wall, polls,
              100.0 * (cpuSeconds() - cpu) / wall);
  return 0;
}

#else
int main() {
  std::printf("window_output: built without the window\n");
  return 0;
}
#endif
