#include "platform/model/model_surface.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "platform/model/raster_line.h"
#include "values/rounding.h"

namespace wayplan {

namespace {

constexpr std::string_view driverLabels[] = {"CGA", "EGA/VGA", "Herc", "AT&T", "PC 3270"};
constexpr std::string_view fontLabel = "Small";
constexpr int defaultCharSize = 4;
constexpr int minCharSize = 1;
constexpr int maxCharSize = 10;
// Keeps the ellipse's decision terms (about 4 rx^2 ry^2) inside 64 bits.
constexpr int maxEllipseRadius = 32767;

int fontRefusals = 0;

bool overlaps(const TextRun& run, std::int64_t left, std::int64_t top, std::int64_t right,
              std::int64_t bottom) {
  return run.left <= right && run.right >= left && run.top <= bottom && run.bottom >= top;
}

// How many of the n bytes at p equal c, eight at a time: a byte of v = word ^ c is zero exactly
// where the high bit of ~(((v & 0x7F..) + 0x7F..) | v | 0x7F..) is set, and the multiplication
// adds those bits up in the top byte.
int countColor(const std::uint8_t* p, std::size_t n, std::uint8_t c) {
  constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
  const std::uint64_t pattern = 0x0101010101010101ull * c;
  int count = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    const std::uint64_t v = word ^ pattern;
    const std::uint64_t zeros = ~(((v & low7) + low7) | v | low7) >> 7;  // 1 in each zero byte
    count += static_cast<int>((zeros * 0x0101010101010101ull) >> 56);
  }
  for (; i < n; ++i) count += p[i] == c;
  return count;
}

// Bit k of the index set: byte k all ones.
constexpr auto byteMasks = [] {
  std::array<std::uint64_t, 256> masks{};
  for (unsigned bits = 0; bits < 256; ++bits)
    for (unsigned k = 0; k < 8; ++k)
      if ((bits >> k) & 1) masks[bits] |= std::uint64_t{0xFF} << (8 * k);
  return masks;
}();

// The pixels of a row mask set to `ink`, eight at a time where the row has room for whole
// groups of eight, else one by one.
void inkRow(std::uint8_t* row, std::int64_t roomRight, std::uint64_t bits, std::uint8_t ink) {
  static_assert(std::endian::native == std::endian::little);
  const std::int64_t span = 64 - std::countl_zero(bits);
  if (((span + 7) & ~std::int64_t{7}) > roomRight) {
    for (; bits != 0; bits &= bits - 1) row[std::countr_zero(bits)] = ink;
    return;
  }
  const std::uint64_t inks = 0x0101010101010101ull * ink;
  for (; bits != 0; bits >>= 8, row += 8) {
    const std::uint64_t mask = byteMasks[bits & 0xFF];
    if (mask == 0) continue;
    std::uint64_t word;
    std::memcpy(&word, row, 8);
    word = (word & ~mask) | (inks & mask);
    std::memcpy(row, &word, 8);
  }
}

// The midpoint circle: calls plot4 for each point of one octant and for its mirror image across
// the diagonal, which make up a quadrant.
template <typename Plot4>
void midpointCircle(std::int64_t radius, const Plot4& plot4) {
  std::int64_t x = 0, y = radius, d = 1 - radius;
  while (x <= y) {
    plot4(x, y);
    plot4(y, x);
    ++x;
    if (d < 0) {
      d += 2 * x + 1;
    } else {
      --y;
      d += 2 * (x - y) + 1;
    }
  }
}

// The same for an ellipse of radii rx and ry: the midpoint ellipse with every decision term
// scaled by 4 to stay in integers.
template <typename Plot4>
void midpointEllipse(std::int64_t rx, std::int64_t ry, const Plot4& plot4) {
  const std::int64_t a2 = rx * rx, b2 = ry * ry;
  std::int64_t x = 0, y = ry;
  std::int64_t dx = 0, dy = 2 * a2 * y;
  std::int64_t d = 4 * b2 - 4 * a2 * ry + a2;
  while (dx < dy) {
    plot4(x, y);
    ++x;
    dx += 2 * b2;
    if (d < 0) {
      d += 4 * (dx + b2);
    } else {
      --y;
      dy -= 2 * a2;
      d += 4 * (dx - dy + b2);
    }
  }
  d = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
  while (y >= 0) {
    plot4(x, y);
    --y;
    dy -= 2 * a2;
    if (d > 0) {
      d += 4 * (a2 - dy);
    } else {
      ++x;
      dx += 2 * b2;
      d += 4 * (dx - dy + a2);
    }
  }
}

// Keeps where a text landed, for presentations that show texts as characters.
template <typename Canvas>
void recordTextRun(Raster& raster, const Canvas& canvas, std::int64_t left, std::int64_t top,
                   int width, int height, int color, std::string_view text) {
  const std::int64_t x1 = std::max(left + canvas.originX, canvas.clip.left);
  const std::int64_t y1 = std::max(top + canvas.originY, canvas.clip.top);
  const std::int64_t x2 = std::min(left + canvas.originX + width - 1, canvas.clip.right);
  const std::int64_t y2 = std::min(top + canvas.originY + height - 1, canvas.clip.bottom);
  if (text.empty() || x1 > x2 || y1 > y2) return;
  int ink = 0;
  for (std::int64_t y = y1; y <= y2; ++y)
    ink += countColor(raster.pixels.data() + y * raster.width + x1,
                      static_cast<std::size_t>(x2 - x1 + 1), static_cast<std::uint8_t>(color));
  if (ink == 0) return;
  TextRun run{static_cast<int>(x1),
              static_cast<int>(y1),
              static_cast<int>(x2),
              static_cast<int>(y2),
              static_cast<std::uint8_t>(color),
              std::string(text),
              ink};
  // A text written again at its place replaces its run. Only recent runs are looked at, and the
  // oldest runs go a quarter at a time, so a map of many labels stays linear.
  constexpr std::size_t recentRuns = 64;
  auto& runs = raster.textRuns;
  const std::size_t from = runs.size() > recentRuns ? runs.size() - recentRuns : 0;
  for (std::size_t i = runs.size(); i-- > from;)
    if (runs[i].left == run.left && runs[i].top == run.top && runs[i].text == run.text) {
      runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  if (runs.size() >= Raster::maxTextRuns)
    runs.erase(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(Raster::maxTextRuns / 4));
  raster.textRuns.push_back(std::move(run));
}

}  // namespace

ModelSurface::FontRefusal::FontRefusal() {
  ++fontRefusals;
}
ModelSurface::FontRefusal::~FontRefusal() {
  --fontRefusals;
}

ModelSurface::ModelSurface(Machine& machine, Backend& backend)
    : machine_(machine),
      backend_(backend),
      viewRight_(machine.raster.width - 1),
      viewBottom_(machine.raster.height - 1),
      font_(defaultCharSize) {}

int ModelSurface::registerDriver(std::string_view label) {
  for (std::size_t i = 0; i < std::size(driverLabels); ++i)
    if (label == driverLabels[i]) return static_cast<int>(i);
  return resultUnknownDriver;
}

int ModelSurface::registerFont(std::string_view label) {
  if (label != fontLabel) return resultUnknownFont;
  textFontProblem_ = backend_.textFontProblem();
  if (!textFontProblem_.empty()) return resultTextFontUnreadable;
  if (fontRefusals > 0 || strokedFontTable.glyphs.empty() || strokedFontTable.points.empty())
    return resultFontMissing;
  return resultOk;
}

std::string ModelSurface::errorText(int result) const {
  switch (result) {
    case resultOk:
      return "No error";
    case resultUnknownDriver:
      return "Graphics driver not built in";
    case resultFontMissing:
      return "Font file not found";
    case resultUnknownFont:
      return "Font not built in";
    case resultTextFontUnreadable:
      return textFontProblem_;
    default:
      return "Graphics error " + std::to_string(result);
  }
}

void ModelSurface::enterGraphics() {
  const GraphicsSize size = backend_.graphicsSize();
  machine_.raster.resize(size.width, size.height);
  viewLeft_ = 0;
  viewTop_ = 0;
  viewRight_ = size.width - 1;
  viewBottom_ = size.height - 1;
  clipping_ = true;
  color_ = colour::white;
  background_ = colour::black;
  horizontal_ = HorizontalJustify::left;
  vertical_ = VerticalJustify::top;
  if (font_.charSize() != defaultCharSize) font_ = StrokedFont(defaultCharSize);
  machine_.graphics = true;
  backend_.present(machine_);  // resize has bumped the version
}

void ModelSurface::leaveGraphics() {
  if (!machine_.graphics) return;
  machine_.graphics = false;
  backend_.present(machine_);
}

ModelSurface::ScreenRect ModelSurface::clipRect(bool toViewport) const {
  ScreenRect rect{0, 0, machine_.raster.width - 1, machine_.raster.height - 1};
  if (toViewport) {
    rect.left = std::max<std::int64_t>(rect.left, viewLeft_);
    rect.top = std::max<std::int64_t>(rect.top, viewTop_);
    rect.right = std::min<std::int64_t>(rect.right, viewRight_);
    rect.bottom = std::min<std::int64_t>(rect.bottom, viewBottom_);
  }
  return rect;
}

ModelSurface::Canvas ModelSurface::canvas() {
  return Canvas{machine_.raster.pixels.data(), machine_.raster.width, viewLeft_, viewTop_,
                clipRect(clipping_)};
}

void ModelSurface::changed() {
  ++machine_.raster.version;
  backend_.present(machine_);
}

void ModelSurface::setViewport(int x1, int y1, int x2, int y2, bool clip) {
  viewLeft_ = x1;
  viewTop_ = y1;
  viewRight_ = x2;
  viewBottom_ = y2;
  clipping_ = clip;
}

void ModelSurface::clearViewport() {
  // The viewport itself is filled, whether clipping is on or not.
  const ScreenRect rect = clipRect(true);
  Raster& raster = machine_.raster;
  for (std::int64_t y = rect.top; y <= rect.bottom; ++y) {
    const auto row = raster.pixels.begin() + y * raster.width;
    std::fill(row + rect.left, row + rect.right + 1, static_cast<std::uint8_t>(background_));
  }
  // A text only clipped at its edge (a label beside the scale bar's box) still reads: it goes
  // when the box takes half of it or more.
  std::erase_if(raster.textRuns, [&](const TextRun& run) {
    if (!overlaps(run, rect.left, rect.top, rect.right, rect.bottom)) return false;
    const std::int64_t width = std::int64_t{run.right} - run.left + 1;
    const std::int64_t height = std::int64_t{run.bottom} - run.top + 1;
    const std::int64_t coveredWidth = std::min<std::int64_t>(run.right, rect.right) -
                                      std::max<std::int64_t>(run.left, rect.left) + 1;
    const std::int64_t coveredHeight = std::min<std::int64_t>(run.bottom, rect.bottom) -
                                       std::max<std::int64_t>(run.top, rect.top) + 1;
    return coveredWidth * coveredHeight * 2 >= width * height;
  });
  changed();
}

// The background colour is the adapter's palette entry 0: changing it recolours at once every
// pixel that shows the background, not only what is cleared afterwards.
void ModelSurface::setBackgroundColor(int color) {
  const auto previous = static_cast<std::uint8_t>(background_);
  background_ = color & 15;
  if (background_ == previous || !machine_.graphics) return;
  std::replace(machine_.raster.pixels.begin(), machine_.raster.pixels.end(), previous,
               static_cast<std::uint8_t>(background_));
  changed();
}
void ModelSurface::setColor(int color) {
  color_ = color & 15;
}

void ModelSurface::putPixel(int x, int y, int color) {
  canvas().plot(x, y, color & 15);
  changed();
}

int ModelSurface::getPixel(int x, int y) const {
  const std::int64_t sx = std::int64_t{x} + viewLeft_;
  const std::int64_t sy = std::int64_t{y} + viewTop_;
  const Raster& raster = machine_.raster;
  if (sx < 0 || sy < 0 || sx >= raster.width || sy >= raster.height) return 0;
  return raster.at(static_cast<int>(sx), static_cast<int>(sy));
}

void ModelSurface::drawLine(const Canvas& canvas, int color, int x1, int y1, int x2, int y2) {
  // A line wholly on the outer side of one clip edge cannot touch the clip; skipping it spares
  // the walk along lines far off the screen.
  const std::int64_t sx1 = x1 + canvas.originX, sx2 = x2 + canvas.originX;
  const std::int64_t sy1 = y1 + canvas.originY, sy2 = y2 + canvas.originY;
  const ScreenRect& clip = canvas.clip;
  if ((sx1 < clip.left && sx2 < clip.left) || (sx1 > clip.right && sx2 > clip.right) ||
      (sy1 < clip.top && sy2 < clip.top) || (sy1 > clip.bottom && sy2 > clip.bottom))
    return;
  forEachLinePixel(x1, y1, x2, y2, [canvas, color](int x, int y) { canvas.plot(x, y, color); });
}

void ModelSurface::line(int x1, int y1, int x2, int y2) {
  drawLine(canvas(), color_, x1, y1, x2, y2);
  changed();
}

void ModelSurface::rectangle(int x1, int y1, int x2, int y2) {
  const Canvas target = canvas();
  drawLine(target, color_, x1, y1, x2, y1);
  drawLine(target, color_, x2, y1, x2, y2);
  drawLine(target, color_, x2, y2, x1, y2);
  drawLine(target, color_, x1, y2, x1, y1);
  changed();
}

void ModelSurface::circle(int cx, int cy, int radius) {
  if (radius < 0) {
    changed();
    return;
  }
  const Raster& raster = machine_.raster;
  const Canvas target = canvas();
  const int color = color_;
  const auto plot4 = [target, color, cx, cy](std::int64_t x, std::int64_t y) {
    target.plot(cx + x, cy + y, color);
    target.plot(cx - x, cy + y, color);
    target.plot(cx + x, cy - y, color);
    target.plot(cx - x, cy - y, color);
  };
  const std::int64_t yRadius = roundHalfEven(4.0 * raster.height * radius / (3.0 * raster.width));

  if (yRadius == radius) {
    midpointCircle(radius, plot4);
  } else if (yRadius == 0) {
    // Too flat to have an inside.
    for (std::int64_t x = -std::int64_t{radius}; x <= radius; ++x) target.plot(cx + x, cy, color);
  } else if (radius <= maxEllipseRadius) {  // beyond, far off any screen
    midpointEllipse(radius, yRadius, plot4);
  }
  changed();
}

void ModelSurface::setTextStyle(int charSize) {
  const int size = std::clamp(charSize, minCharSize, maxCharSize);
  if (size != font_.charSize()) font_ = StrokedFont(size);
}

void ModelSurface::setTextJustify(HorizontalJustify horizontal, VerticalJustify vertical) {
  horizontal_ = horizontal;
  vertical_ = vertical;
}

void ModelSurface::outTextXY(int x, int y, std::string_view text) {
  const int width = font_.textWidth(text);
  const int left = horizontal_ == HorizontalJustify::left ? x : x - width / 2;
  const int top = vertical_ == VerticalJustify::top ? y : y - (font_.textHeight() - 1);
  const Canvas target = canvas();
  const int color = color_;
  const StrokedFont::Reach reach = font_.reach(text);
  const std::int64_t sx = std::int64_t{left} + target.originX;
  const std::int64_t sy = std::int64_t{top} + target.originY;
  if (reach.right >= reach.left && sx + reach.left >= target.clip.left &&
      sx + reach.right <= target.clip.right && sy + reach.top >= target.clip.top &&
      sy + reach.bottom <= target.clip.bottom) {
    // Wholly inside the clip: the glyphs' row masks go straight into the raster.
    const auto ink = static_cast<std::uint8_t>(color);
    font_.forEachRow(text, left, top,
                     [target, ink](std::int64_t px, std::int64_t py, std::uint64_t bits) {
                       const std::int64_t x = px + target.originX;
                       inkRow(target.pixels + (py + target.originY) * target.width + x,
                              target.width - x, bits, ink);
                     });
  } else {
    font_.forEachPixel(text, left, top, [target, color](std::int64_t px, std::int64_t py) {
      target.plot(px, py, color);
    });
  }
  recordTextRun(machine_.raster, target, left, top, width, font_.textHeight(), color, text);
  changed();
}

int ModelSurface::textWidth(std::string_view text) const {
  return font_.textWidth(text);
}
int ModelSurface::textHeight(std::string_view) const {
  return font_.textHeight();
}

std::uint32_t ModelSurface::imageSize(int x1, int y1, int x2, int y2) const {
  const std::uint64_t width = std::llabs(std::int64_t{x2} - x1) + 1;
  const std::uint64_t height = std::llabs(std::int64_t{y2} - y1) + 1;
  const std::uint64_t size = 4 + 4 * ((width + 7) / 8) * height;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(size, UINT32_MAX));
}

Image ModelSurface::getImage(int x1, int y1, int x2, int y2) const {
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  Image image;
  image.width = right - left + 1;
  image.height = bottom - top + 1;
  image.pixels.reserve(static_cast<std::size_t>(image.width) * image.height);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      image.pixels.push_back(static_cast<std::uint8_t>(getPixel(x, y)));
  return image;
}

void ModelSurface::putImage(int x, int y, const Image& image) {
  if (image.width > 0 && image.height > 0 &&
      image.pixels.size() >= static_cast<std::size_t>(image.width) * image.height) {
    const Canvas target = canvas();
    const std::uint8_t* pixel = image.pixels.data();
    for (int row = 0; row < image.height; ++row)
      for (int column = 0; column < image.width; ++column)
        target.plot(std::int64_t{x} + column, std::int64_t{y} + row, *pixel++ & 15);
  }
  changed();
}

}  // namespace wayplan
