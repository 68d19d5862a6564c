#pragma once

#include "platform/model/backend.h"
#include "platform/overlay.h"

namespace wayplan {

// The overlay kept in the machine model, for the back end to present.
class ModelOverlay : public Overlay {
 public:
  ModelOverlay(Machine& machine, Backend& backend) : machine_(machine), backend_(backend) {}
  void showCurrentMark(const CurrentMark& mark) override;
  void clearCurrentMark() override;
  void showEntry(std::string_view text) override;
  void closeEntry() override;
  void showMarks(const std::vector<CurrentMark>& marks) override;
  void showPicked(const std::vector<CurrentMark>& picked) override;
  void showRouteStrip(const RouteStrip& strip) override;
  void clearRouteStrip() override;
  void showPromptHint(std::string_view text) override;
  void clearPromptHint() override;

 private:
  void changed();
  Machine& machine_;
  Backend& backend_;
};

}  // namespace wayplan
