#pragma once

#include "platform/model/model_platform.h"
#include "platform/platform.h"

namespace wayplan {

// The machine model and the platform bundle over one back end, with the services the caller
// chooses for files, clock and printer.
class Session {
 public:
  Session(Backend& backend, Files& files, Clock& clock, Printer& printer,
          std::size_t storeBudget = RecordStore::defaultBudget)
      : devices_(backend),
        store_(storeBudget),
        platform_{devices_.console, devices_.surface, devices_.mouse,  files, clock,
                  printer,          store_,           devices_.overlay} {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Platform& platform() { return platform_; }
  Machine& machine() { return devices_.machine; }
  RecordStore& store() { return store_; }

 private:
  ModelDevices devices_;
  RecordStore store_;
  Platform platform_;
};

}  // namespace wayplan
