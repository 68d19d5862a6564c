#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wayplan {

// A mark as the map drew it: its dot and its label in surface pixels (the label's text starts
// at labelLeft, labelTop). `offMap` marks a navaid parked outside the drawn area, whose dot and
// label the user can't see.
struct CurrentMark {
  int x = 0, y = 0;
  std::string label;
  int labelLeft = 0, labelTop = 0;
  bool offMap = false;
  friend bool operator==(const CurrentMark&, const CurrentMark&) = default;
};

// What the route strip says about the design map in view; every text is ready to show as it is.
struct RouteStrip {
  int mapNumber = 0, mapCount = 0;  // "Map 2/3"
  std::vector<std::string> route;   // the IDs picked so far, departure first
  std::string pointed;              // the highlighted or pointed navaid: "N6M 114.05 30 nm"
  std::string leg;                  // the leg to it from the last pick: "217 nm 136°"
  std::string keys;                 // the extra keys beside the help panel's wording
  friend bool operator==(const RouteStrip&, const RouteStrip&) = default;
};

// What a presentation shows over the map to help the user, beside what the program draws.
// Nothing given here reaches the surface's pixels, the text screen or any file: a presentation
// may draw it over the picture or ignore it (the scripted one keeps it for tests only).
class Overlay {
 public:
  virtual ~Overlay() = default;
  // Marks `mark` as the current one, replacing any earlier; shown until clearCurrentMark.
  virtual void showCurrentMark(const CurrentMark& mark) = 0;
  virtual void clearCurrentMark() = 0;
  // Shows the ID entry with `text` typed so far (empty when just opened); shown until closeEntry.
  virtual void showEntry(std::string_view text) = 0;
  virtual void closeEntry() = 0;
  // Every mark the map in view drew, in list order, replacing any earlier list; a presentation
  // whose pointer is coarser than a pixel snaps a click to them. Empty when no map is in view.
  virtual void showMarks(const std::vector<CurrentMark>& marks) = 0;
  // The marks picked so far on the map in view, each ringed so that a line to empty space can't
  // pass for a pick. Empty when no map is in view.
  virtual void showPicked(const std::vector<CurrentMark>& picked) = 0;
  // The route strip, shown beside or over the picture until clearRouteStrip.
  virtual void showRouteStrip(const RouteStrip& strip) = 0;
  virtual void clearRouteStrip() = 0;
  // A line under the question the map asks (the split prompt): what the answer takes, or why
  // the last one was not taken. Shown until clearPromptHint.
  virtual void showPromptHint(std::string_view text) = 0;
  virtual void clearPromptHint() = 0;
};

}  // namespace wayplan
