// Placeholder until this phase is built.
#include "data/cleanup.h"

namespace wayplan {
void cleanNavaidList(WaypointList&) {}
void cleanIlsList(IlsList&) {}
}  // namespace wayplan
