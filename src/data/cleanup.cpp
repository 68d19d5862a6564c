#include "data/cleanup.h"

#include <iterator>
#include <set>
#include <string_view>

#include "values/geometry.h"

namespace wayplan {

namespace {

constexpr std::int32_t farthestSearched = 32000;
constexpr std::string_view duplicateMark = "*";

void copyNearestVariation(WaypointList& list) {
  for (auto p = list.begin(); p != list.end(); ++p) {
    if (!p->isAirport()) continue;
    std::int32_t best = farthestSearched;
    const Waypoint* nearest = nullptr;
    for (auto q = list.begin(); q != list.end(); ++q) {
      if (q == p) continue;
      const std::int32_t d = distanceNm(p->north, q->north, p->east, q->east);
      if (d < best) {
        best = d;
        nearest = &*q;
      }
    }
    if (nearest) p->variation = nearest->variation;
  }
}

void dropDuplicateNavaids(WaypointList& list) {
  std::set<std::string_view> seen;
  for (Waypoint& w : list) {
    if (w.isAirport()) continue;
    if (!seen.insert(w.ident.view()).second) w.airway = duplicateMark;
  }
  list.remove_if([](const Waypoint& w) { return w.airway == duplicateMark; });
}

// A record from the third on that bears the ident of the record at `place` (0 or 1) takes that
// place; the record that held it leaves the list. A later match replaces an earlier one.
void replaceByNamesake(WaypointList& list, std::size_t place) {
  if (list.size() < 3) return;
  const Ident ident = std::next(list.begin(), static_cast<std::ptrdiff_t>(place))->ident;
  auto r = std::next(list.begin(), 2);
  while (r != list.end()) {
    const auto following = std::next(r);
    if (r->ident == ident) {
      const auto held = std::next(list.begin(), static_cast<std::ptrdiff_t>(place));
      list.splice(held, list, r);
      list.erase(held);
    }
    r = following;
  }
}

}  // namespace

void cleanNavaidList(WaypointList& navaidList) {
  copyNearestVariation(navaidList);
  dropDuplicateNavaids(navaidList);
  replaceByNamesake(navaidList, 0);
  replaceByNamesake(navaidList, 1);
  if (navaidList.size() > 2)
    navaidList.splice(navaidList.end(), navaidList, std::next(navaidList.begin()));
}

void cleanIlsList(IlsList& ilsList) {
  std::set<std::string_view> seen;
  for (IlsStation& s : ilsList)
    if (!seen.insert(s.ident.view()).second) s.dme = '*';
  ilsList.remove_if([](const IlsStation& s) { return s.dme == '*'; });
}

}  // namespace wayplan
