#include "maps/splitting.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/colours.h"
#include "platform/program_end.h"
#include "screens/mouse_gateway.h"
#include "screens/text_screens.h"
#include "values/rounding.h"

namespace wayplan {

namespace {

bool carriedAfterFirst(const WaypointList& chain, const Ident& nodeId) {
  return chain.size() > 1 && std::any_of(std::next(chain.begin()), chain.end(),
                                         [&](const Waypoint& w) { return w.ident == nodeId; });
}

bool carriedByMark(const ScreenMarkList& marks, const Ident& nodeId) {
  return std::any_of(marks.begin(), marks.end(),
                     [&](const ScreenMark& m) { return m.ident == nodeId; });
}

char readUpper(Console& console) {
  return upperAscii(static_cast<char>(console.readKey()));
}

// The node ID as the hint can show it: a key without a character of its own (<CR>, Esc, a
// cursor key's 0) taken as one of the three is written ^M, ^[, ^@.
std::string shownId(const Ident& nodeId) {
  std::string shown;
  std::string_view id = nodeId.view();
  while (!id.empty() && id.back() == ' ') id.remove_suffix(1);
  for (const char c : id) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32) {
      shown += '^';
      shown += static_cast<char>(code + 64);
    } else if (code >= 127) {
      shown += '?';
    } else {
      shown += c;
    }
  }
  return shown;
}

// "At Node: ", three keys, each written as it is taken, then keys up to <CR>; no key can
// correct the three.
Ident readNodeId(Surface& surface, Console& console, int x0, int h) {
  surface.outTextXY(x0, 13 * h, "At Node: ");
  Ident nodeId;
  for (int i = 1; i <= 3; ++i) {
    const char c = readUpper(console);
    nodeId.push_back(c);
    surface.outTextXY(x0 + 6 * (i + 9), 13 * h, std::string(1, c));
  }
  while (console.readKey() != keyEnter) {
  }
  surface.outTextXY(x0, 15 * h, std::string(21, ' '));
  return nodeId.padded();
}

constexpr std::string_view idHint = "Three characters, a blank after a two-letter ID, then Enter";

// Unlinks every waypoint after the first that carries the ID, except one directly following an
// unlinked one (it is never tested), and hands back the last one unlinked.
WaypointList unlinkNodes(WaypointList& chain, const Ident& nodeId) {
  WaypointList unlinked(chain.get_allocator());
  auto p = chain.begin();
  while (p != chain.end() && std::next(p) != chain.end()) {
    const auto q = std::next(p);
    if (q->ident == nodeId) unlinked.splice(unlinked.end(), chain, q);
    ++p;
  }
  return unlinked;
}

}  // namespace

bool askSplit(Platform& platform, const ScreenMarkList& marks, const WaypointList& chain,
              const ProgramValues& values, Ident& nodeId) {
  Surface& surface = platform.surface;
  Console& console = platform.console;
  const int side = values.mapSide;
  const int h = static_cast<int>(roundHalfEven(side / 30.0));
  const int x0 = side + 15;
  Overlay& overlay = platform.overlay;
  // The map's end point: any answer but Y goes on with it, also after an ID that no mark of
  // the map carries (the question says so; keeping the unknown ID would leave only a split
  // or the end of the program).
  const Ident endIdent = nodeId;
  bool pointerHidden = false;
  for (;;) {
    bool splitFlag = false;
    const Image saved = surface.getImage(side + 10, 10 * h, surface.maxX(), 15 * h);
    surface.setColor(colour::brown);
    surface.outTextXY(x0, 12 * h, "Split Map (Y/N)? ");
    const char answer = static_cast<char>(console.readKey());
    if (answer == '#') {
      overlay.clearPromptHint();
      surface.leaveGraphics();
      throw ProgramEnd{exitNormal, {}};
    }
    const char upper = upperAscii(answer);
    surface.outTextXY(x0 + 108, 12 * h, std::string(1, upper));
    if (upper != 'Y') nodeId = endIdent;
    if (upper == 'Y') {
      overlay.showPromptHint(idHint);
      surface.outTextXY(x0, 15 * h, "Insert ID, then <CR>");
      splitFlag = true;
      nodeId = readNodeId(surface, console, x0, h);
      // One hide per dialogue: a second one after a wrong ID would leave the pointer hidden on
      // every later map, since each map shows it only once.
      if (values.mousePresent && !pointerHidden) {
        hideMousePointer(platform.mouse);
        pointerHidden = true;
      }
    }
    surface.putImage(side + 10, 10 * h, saved);
    surface.setColor(colour::white);
    if (carriedByMark(marks, nodeId) && carriedAfterFirst(chain, nodeId)) {
      overlay.clearPromptHint();
      // A no after a wrong ID: the pointer comes back as a plain no leaves it.
      if (!splitFlag && pointerHidden) showMousePointer(platform.mouse);
      return splitFlag;
    }
    overlay.showPromptHint(shownId(nodeId) + (carriedByMark(marks, nodeId)
                                                  ? " starts this map: Y tries again, N goes on"
                                                  : " is on no mark: Y tries again, N goes on"));
  }
}

void splitSheet(Platform& platform, const Ident& nodeId, MapSheetList& sheets) {
  WaypointList& chain = *sheets.chains.back();
  if (!carriedAfterFirst(chain, nodeId)) return;

  WaypointList copy(chain.get_allocator());
  for (const Waypoint& waypoint : chain)
    if (!appendRecord(copy, waypoint))
      stopFromGraphics(platform, copy.empty() ? memoryMessageMaps : memoryMessageNodes);

  WaypointList unlinked = unlinkNodes(chain, nodeId);
  chain.splice(chain.end(), unlinked, std::prev(unlinked.end()));

  WaypointList unlinkedCopies = unlinkNodes(copy, nodeId);
  copy.splice(copy.begin(), unlinkedCopies, std::prev(unlinkedCopies.end()));

  sheets.ownedChains.push_back(std::move(copy));
  sheets.chains.push_back(&sheets.ownedChains.back());
}

}  // namespace wayplan
