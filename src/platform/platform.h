#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/mouse.h"
#include "platform/overlay.h"
#include "platform/printer.h"
#include "platform/record_store.h"
#include "platform/surface.h"

namespace wayplan {

// Everything the domain reaches of the machine it runs on.
struct Platform {
  Console& console;
  Surface& surface;
  Mouse& mouse;
  Files& files;
  Clock& clock;
  Printer& printer;
  RecordStore& store;
  Overlay& overlay;
};

}  // namespace wayplan
