// What the back end writes: frames of text, symbols or images of the machine's state.
#include <algorithm>

#include "platform/terminal/kitty_image.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/terminal/text_map.h"
#ifdef WAYPLAN_HAVE_CHAFA
#include "platform/terminal/chafa/chafa_pictures.h"
#endif

namespace wayplan {

namespace {

// Cell sizes to assume when a terminal with images does not tell its own.
constexpr int assumedCellWidth = 10, assumedCellHeight = 20;
// The fewest columns right of an image that take the route strip.
constexpr int stripMinimumWidth = 12;

// The factor a layout enlarges the surface by when it is a whole number, else 0.
int wholeScale(const SurfaceLayout& layout) {
  const int scale = layout.unitsWide / layout.surfaceWidth;
  return scale >= 1 && layout.unitsWide == layout.surfaceWidth * scale &&
                 layout.unitsHigh == layout.surfaceHeight * scale
             ? scale
             : 0;
}

void appendCursorMove(std::string& out, int column, int row) {
  out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace

void TerminalBackend::invalidate() {
  encoder_.invalidate();
  imageShown_ = false;
  dirty_ = true;
}

bool TerminalBackend::changedSinceFrame(const Machine& machine) const {
  if (dirty_ || !drawn_ || machine.graphics != shownGraphics_) return true;
  return machine.graphics
             ? machine.raster.version != shownRaster_ || machine.overlay.version != shownOverlay_
             : machine.text.version != shownText_ || (machine.overlay.version != shownOverlay_ &&
                                                      machine.overlay.notice != shownNotice_);
}

SurfaceLayout TerminalBackend::surfaceLayout(const Raster& raster) const {
  if (protocol_ == GraphicsProtocol::text)
    return textMapLayout(raster.width, raster.height, columns_, rows_).surface;
  const int cellWidth = caps_.cellWidth > 0 ? caps_.cellWidth : assumedCellWidth;
  const int cellHeight = caps_.cellHeight > 0 ? caps_.cellHeight : assumedCellHeight;
  // The last row stays free under a sixel image, so that it never scrolls.
  const int rows = protocol_ == GraphicsProtocol::sixel ? rows_ - 1 : rows_;
  SurfaceLayout layout =
      fitSurface(raster.width, raster.height, columns_, rows, cellWidth, cellHeight);
  // Larger than the surface only by a whole number, so that pixels stay sharp, and never
  // larger than the cap.
  const int scale = std::min({layout.unitsWide / raster.width, layout.unitsHigh / raster.height,
                              maxPicturePixels / raster.width, maxPicturePixels / raster.height});
  if (scale >= 1) {
    layout.unitsWide = raster.width * scale;
    layout.unitsHigh = raster.height * scale;
    layout.columns = (layout.unitsWide + cellWidth - 1) / cellWidth;
    layout.rows = (layout.unitsHigh + cellHeight - 1) / cellHeight;
  }
  return layout;
}

void TerminalBackend::drawSurface(const Machine& machine) {
  const Raster& raster = machine.raster;
  const OverlayState& overlay = machine.overlay;
  const SurfaceLayout layout = surfaceLayout(raster);
  if (layout.columns != shownLayout_.columns || layout.rows != shownLayout_.rows)
    imageShown_ = false;
  shownLayout_ = layout;
  if (protocol_ == GraphicsProtocol::text) {
    const TextMapLayout map = textMapLayout(raster.width, raster.height, columns_, rows_);
    CellGrid grid(columns_, rows_);
    if (pictures_) {
#ifdef WAYPLAN_HAVE_CHAFA
      pictures_->symbols(raster, map.surface, grid);
#endif
    } else {
      halfBlocks(raster, map.surface, grid);
    }
    encoder_.encode(grid, drawTextMap(raster, overlay, map, grid, &markCells_), out_);
    markCellsFor_ = overlay.marks;
    return;
  }
  markCells_ = pictureMarkCells(raster, overlay.marks, layout);
  markCellsFor_ = overlay.marks;
  CellGrid beside(columns_, rows_);
  // The overlay goes in the row below the image, where it leaves one, and the route strip in
  // the columns right of it, where they are wide enough; else the strip joins the row below.
  const bool rowBelow = layout.top + layout.rows < rows_;
  const int stripLeft = layout.left + layout.columns + 1;
  const bool stripBeside = columns_ - stripLeft >= stripMinimumWidth;
  TermCursor cursor =
      rowBelow ? drawOverlayLine(overlay, rows_ - 1, beside, !stripBeside) : TermCursor{};
  if (stripBeside) {
    const TermCursor besideCursor = drawOverlayBeside(overlay, stripLeft, !rowBelow, beside);
    if (!rowBelow) cursor = besideCursor;
  }
  encoder_.encode(beside, cursor, out_);
  if (imageShown_ && raster.version == shownRaster_ && overlay.picked == shownPicked_) return;
  shownPicked_ = overlay.picked;
  // Picked marks are ringed in the picture sent, never on the surface.
  const Raster ringed =
      overlay.picked.empty()
          ? Raster{}
          : ringPicked(raster, overlay.picked, std::min(raster.width, raster.height) - 1);
  const Raster& picture = overlay.picked.empty() ? raster : ringed;
  appendCursorMove(out_, layout.left, layout.top);
  if (protocol_ == GraphicsProtocol::kitty) {
    // The new image goes up before the old one goes, so nothing flickers.
    const std::uint32_t id = imageId_ == 1 ? 2 : 1;
    out_ += forTerminal(kittyImage(picture, layout.columns, layout.rows, id, wholeScale(layout)),
                        options_.multiplexer);
    if (imageId_ != 0) out_ += forTerminal(kittyDelete(imageId_), options_.multiplexer);
    imageId_ = id;
  } else {
#ifdef WAYPLAN_HAVE_CHAFA
    out_ += pictures_->sixel(picture, layout, layout.cellWidth, layout.cellHeight);
#endif
  }
  encoder_.forgetCursor();
  if (cursor.visible) appendCursorMove(out_, cursor.x, cursor.y);  // back at the ID entry
  imageShown_ = true;
  ++images_;
}

void TerminalBackend::drawFrame(const Machine& machine) {
  out_.clear();
  const bool small = tooSmall();
  if (machine.graphics != shownGraphics_ || small != shownTooSmall_)
    invalidate();  // a clean page for each mode
  if (options_.monochrome)
    encoder_.setMonochrome(machine.graphics && !small ? MonochromeRule::map()
                                                      : MonochromeRule::textScreen());
  if ((!machine.graphics || small) && imageId_ != 0) {
    out_ += forTerminal(kittyDelete(imageId_), options_.multiplexer);
    imageId_ = 0;
  }
  if (!machine.graphics || small) markCells_.clear();
  if (small) {
    encoder_.encode(tooSmallFrame(columns_, rows_), TermCursor{}, out_);
  } else if (machine.graphics) {
    drawSurface(machine);
  } else if (!machine.overlay.notice.empty()) {
    encoder_.encode(textFrame(withNotice(machine.text, machine.overlay.notice), columns_, rows_),
                    TermCursor{}, out_);
  } else {
    encoder_.encode(textFrame(machine.text, columns_, rows_), textCursor(machine.text), out_);
  }
  if (!out_.empty()) {
    device_.write(out_);
    ++frames_;
  }
  drawn_ = true;
  dirty_ = false;
  shownGraphics_ = machine.graphics;
  shownTooSmall_ = small;
  shownText_ = machine.text.version;
  shownRaster_ = machine.raster.version;
  shownOverlay_ = machine.overlay.version;
  shownNotice_ = machine.overlay.notice;
  lastFrame_ = std::chrono::steady_clock::now();
}

void TerminalBackend::drawIfChanged(const Machine& machine) {
  if (TerminalDevice::takeResized()) updateSize();
  if (changedSinceFrame(machine)) drawFrame(machine);
}

void TerminalBackend::present(const Machine& machine) {
  noteMovedPointer(machine);  // the program moves the pointer through the mouse driver
  if (TerminalDevice::takeResized()) updateSize();
  if (!changedSinceFrame(machine)) return;
  dirty_ = true;
  // A picture of the surface costs milliseconds to make, a frame of text almost nothing.
  const auto interval = machine.graphics ? imageInterval : frameInterval;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastFrame_ < interval) return;
  drawFrame(machine);
  pumpInput(0);  // a Ctrl-C typed during long output is noticed at the next output
}

void TerminalBackend::bell(Machine&) {
  device_.write("\a");
}

}  // namespace wayplan
