#pragma once

#include "data/records.h"

namespace wayplan {

// Gives the two airports at the head of navaidList the variation of their nearest other record,
// drops repeated navaid IDs (the first stays), lets a navaid that bears an airport's ID take that
// airport's place, and puts the destination last.
void cleanNavaidList(WaypointList& navaidList);

// Drops repeated ILS IDs; the first station of each ID stays. The list holds stations only.
void cleanIlsList(IlsList& ilsList);

}  // namespace wayplan
