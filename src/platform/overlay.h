#pragma once

#include <string>
#include <string_view>

namespace wayplan {

// The mark that <CR> on a design map would pick now: its dot and its label as the map drew
// them, in surface pixels (the label's text starts at labelLeft, labelTop).
struct CurrentMark {
  int x = 0, y = 0;
  std::string label;
  int labelLeft = 0, labelTop = 0;
  friend bool operator==(const CurrentMark&, const CurrentMark&) = default;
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
};

}  // namespace wayplan
