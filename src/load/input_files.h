// The two files a run starts from: the configuration in the current directory and the airport
// list it names, each read with the stop that a missing or broken file makes.
#pragma once

#include <string>

#include "data/configuration.h"
#include "data/records.h"
#include "platform/platform.h"

namespace wayplan {

// Reads "wayplan.cfg" from the current directory; stops with the missing-file screen when it
// cannot be opened.
Configuration readConfiguration(Platform& platform);

// Reads the airport list named by the configuration; stops with the file-not-found screen, the
// format-error screen, or the memory message when the store cannot hold the list.
WaypointList readAirportList(Platform& platform, const std::string& fileName);

}  // namespace wayplan
