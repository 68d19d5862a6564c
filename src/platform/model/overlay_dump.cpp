#include "platform/model/overlay_dump.h"

#include <vector>

namespace wayplan {

namespace {

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) {
      out += '^';
      out += static_cast<char>(code == 127 ? '?' : code + 64);
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string position(int x, int y) {
  return std::to_string(x) + "," + std::to_string(y);
}

std::string markLine(const CurrentMark& mark) {
  std::string line = position(mark.x, mark.y);
  if (!mark.label.empty())
    line += " label " + quoted(mark.label) + " at " + position(mark.labelLeft, mark.labelTop);
  else
    line += " no label";
  if (mark.offMap) line += " off map";
  return line;
}

void markList(std::string& out, const char* title, const std::vector<CurrentMark>& marks) {
  out += std::string(title) + ": " + std::to_string(marks.size()) + "\n";
  for (const CurrentMark& mark : marks) out += "  " + markLine(mark) + "\n";
}

}  // namespace

std::string overlayDump(const OverlayState& overlay) {
  std::string out;
  if (overlay.markShown) {
    CurrentMark current;
    current.x = overlay.markX;
    current.y = overlay.markY;
    current.label = overlay.label;
    current.labelLeft = overlay.labelLeft;
    current.labelTop = overlay.labelTop;
    current.offMap = overlay.markOffMap;
    out += "current: " + markLine(current) + "\n";
  } else {
    out += "current: none\n";
  }
  out += "entry: " + (overlay.entryOpen ? quoted(overlay.entryText) : std::string("none")) + "\n";
  out += "hint: " + (overlay.hintShown ? quoted(overlay.hint) : std::string("none")) + "\n";
  if (overlay.stripShown) {
    const RouteStrip& s = overlay.strip;
    out += "strip: Map " + std::to_string(s.mapNumber) + "/" + std::to_string(s.mapCount) + "\n";
    std::string route;
    for (const std::string& id : s.route) route += (route.empty() ? "" : " ") + id;
    out += "  route: " + quoted(route) + "\n";
    out += "  pointed: " + quoted(s.pointed) + "\n";
    out += "  leg: " + quoted(s.leg) + "\n";
    out += "  keys: " + quoted(s.keys) + "\n";
  } else {
    out += "strip: none\n";
  }
  markList(out, "picked", overlay.picked);
  markList(out, "marks", overlay.marks);
  return out;
}

}  // namespace wayplan
