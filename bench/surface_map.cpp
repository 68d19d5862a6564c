// Prints how long the model surface takes for the drawing a map asks of it: 20 000 marks with
// their dots and labels, range circles, and cross-hair steps (image save, line, put back).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/model/model_surface.h"
#include "platform/scripted/scripted_backend.h"

namespace {

using namespace wayplan;

class CountingBackend : public ScriptedBackend {
 public:
  using ScriptedBackend::ScriptedBackend;
  void present(const Machine&) override { ++presents; }
  long presents = 0;
};

struct Mark {
  int x, y;
  std::string ident;
};

double bestMilliseconds(int rounds, const std::function<void()>& work) {
  double best = 1e300;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

}  // namespace

int main() {
  CountingBackend backend(parseScript(""));
  Machine machine;
  ModelSurface surface(machine, backend);
  surface.enterGraphics();
  const int side = 479;

  std::mt19937 random(7);
  std::uniform_int_distribution<int> position(0, side);
  std::uniform_int_distribution<int> letter('A', 'Z');
  std::vector<Mark> marks(20000);
  for (Mark& mark : marks) {
    mark.x = position(random);
    mark.y = position(random);
    const int length = 3 + static_cast<int>(mark.x % 3);
    for (int i = 0; i < length; ++i) mark.ident += static_cast<char>(letter(random));
  }

  const double mapMs = bestMilliseconds(5, [&] {
    surface.setBackgroundColor(7);
    surface.setViewport(0, 0, side, side, true);
    surface.clearViewport();
    surface.setTextJustify(HorizontalJustify::centre, VerticalJustify::top);
    for (const Mark& m : marks) {
      surface.putPixel(m.x, m.y, 1);
      surface.putPixel(m.x, m.y + 1, 1);
      surface.putPixel(m.x + 1, m.y, 1);
      surface.putPixel(m.x + 1, m.y + 1, 1);
      surface.setColor(1);
      if (m.x > 5 && m.y > 5 && m.x < side - 5 && m.y < side - 15)
        surface.outTextXY(m.x + 8, m.y + 2, m.ident);
    }
  });
  const long presentsBefore = backend.presents;
  surface.clearViewport();
  for (const Mark& m : marks) surface.putPixel(m.x, m.y, 1);
  const long presentsPerMark = (backend.presents - presentsBefore - 1) / 20000;

  const double circleMs = bestMilliseconds(5, [&] {
    for (int r = 1; r <= 1000; ++r) surface.circle(240, 240, r % 400);
  });

  const double crossHairMs = bestMilliseconds(5, [&] {
    for (int x = 0; x <= side; ++x) {
      const Image column = surface.getImage(x, 0, x, side);
      surface.setColor(6);
      surface.line(x, 0, x, side);
      surface.putImage(x, 0, column);
    }
  });

  std::printf("map of 20000 marks (4 dots + label each): %.2f ms\n", mapMs);
  std::printf("presents per putPixel: %ld\n", presentsPerMark);
  std::printf("1000 circles, radius 0-399: %.2f ms (%.1f us each)\n", circleMs, circleMs);
  std::printf("480 cross-hair column steps (save, line, put back): %.2f ms (%.1f us each)\n",
              crossHairMs, crossHairMs * 1000 / 480);
  return 0;
}
