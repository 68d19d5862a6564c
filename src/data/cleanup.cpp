#include "data/cleanup.h"

#include <bit>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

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

// The idents already met, each packed with its length into one word: an open-addressed table
// of words, for a clean-up of a million navaids spent most of its time in a tree of texts.
class IdentSet {
 public:
  explicit IdentSet(std::size_t most)
      : slots_(std::bit_ceil(2 * most + 2)), shift_(64 - std::countr_zero(slots_.size())) {}

  // Whether the ident is new; it is remembered from now on.
  bool insert(const Ident& ident) {
    const std::uint64_t key = packed(ident);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = (key * 0x9E3779B97F4A7C15ull) >> shift_;; i = (i + 1) & mask) {
      if (slots_[i] == key) return false;
      if (slots_[i] == 0) {
        slots_[i] = key;
        return true;
      }
    }
  }

 private:
  // Its characters, its length, and a top bit, so that no key is 0 (an empty slot).
  static std::uint64_t packed(const Ident& ident) {
    std::uint64_t key = std::uint64_t{1} << 63 | std::uint64_t{ident.size()} << 40;
    for (std::size_t i = 0; i < ident.size(); ++i)
      key |= std::uint64_t{static_cast<unsigned char>(ident[i])} << (8 * i);
    return key;
  }

  std::vector<std::uint64_t> slots_;
  int shift_;
};
static_assert(Ident::capacity == 5);

void dropDuplicateNavaids(WaypointList& list) {
  IdentSet seen(list.size());
  for (Waypoint& w : list) {
    if (w.isAirport()) continue;
    if (!seen.insert(w.ident)) w.airway = duplicateMark;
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
  IdentSet seen(ilsList.size());
  for (IlsStation& s : ilsList)
    if (!seen.insert(s.ident)) s.dme = '*';
  ilsList.remove_if([](const IlsStation& s) { return s.dme == '*'; });
}

}  // namespace wayplan
