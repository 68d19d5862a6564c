#pragma once

#include "data/records.h"

namespace wayplan {

void cleanNavaidList(WaypointList& navaidList);
void cleanIlsList(IlsList& ilsList);

}  // namespace wayplan
