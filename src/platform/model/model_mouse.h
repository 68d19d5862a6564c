#pragma once

#include "platform/model/backend.h"
#include "platform/mouse.h"

namespace wayplan {

// The mouse driver over the machine's mouse state, fed by a back end.
class ModelMouse : public Mouse {
 public:
  ModelMouse(Machine& machine, Backend& backend) : machine_(machine), backend_(backend) {}
  void interrupt(MouseRegisters& registers) override;

 private:
  Machine& machine_;
  Backend& backend_;
};

}  // namespace wayplan
