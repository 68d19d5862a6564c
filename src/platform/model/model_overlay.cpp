#include "platform/model/model_overlay.h"

namespace wayplan {

void ModelOverlay::showCurrentMark(const CurrentMark& mark) {
  OverlayState& o = machine_.overlay;
  o.markShown = true;
  o.markX = mark.x;
  o.markY = mark.y;
  o.label = mark.label;
  o.labelLeft = mark.labelLeft;
  o.labelTop = mark.labelTop;
  o.markOffMap = mark.offMap;
  changed();
}

void ModelOverlay::clearCurrentMark() {
  if (!machine_.overlay.markShown) return;
  machine_.overlay.markShown = false;
  changed();
}

void ModelOverlay::showEntry(std::string_view text) {
  machine_.overlay.entryOpen = true;
  machine_.overlay.entryText = std::string(text);
  changed();
}

void ModelOverlay::closeEntry() {
  if (!machine_.overlay.entryOpen) return;
  machine_.overlay.entryOpen = false;
  machine_.overlay.entryText.clear();
  changed();
}

void ModelOverlay::showMarks(const std::vector<CurrentMark>& marks) {
  if (machine_.overlay.marks == marks) return;
  machine_.overlay.marks = marks;
  changed();
}

void ModelOverlay::showPicked(const std::vector<CurrentMark>& picked) {
  if (machine_.overlay.picked == picked) return;
  machine_.overlay.picked = picked;
  changed();
}

void ModelOverlay::showRouteStrip(const RouteStrip& strip) {
  if (machine_.overlay.stripShown && machine_.overlay.strip == strip) return;
  machine_.overlay.stripShown = true;
  machine_.overlay.strip = strip;
  changed();
}

void ModelOverlay::clearRouteStrip() {
  if (!machine_.overlay.stripShown) return;
  machine_.overlay.stripShown = false;
  machine_.overlay.strip = {};
  changed();
}

void ModelOverlay::showPromptHint(std::string_view text) {
  if (machine_.overlay.hintShown && machine_.overlay.hint == text) return;
  machine_.overlay.hintShown = true;
  machine_.overlay.hint = std::string(text);
  changed();
}

void ModelOverlay::clearPromptHint() {
  if (!machine_.overlay.hintShown) return;
  machine_.overlay.hintShown = false;
  machine_.overlay.hint.clear();
  changed();
}

void ModelOverlay::changed() {
  ++machine_.overlay.version;
  backend_.present(machine_);
}

}  // namespace wayplan
