// The import of the whole default data (flightgear-data-base): time of each step (median of 5
// rounds) and the peak memory, then, for worlds around a few airports, the worst distance and
// radial error over every leg between two of their VORs, against the great circle (radials on
// legs of 10 nm or more). BENCH_IMPORT_LEGS=1 lists the legs whose radial is off by more than 2.
//   bench_import [ICAO...]   (default: KSFO EGLL ENGM YSSY SBGR; skipped without the data)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "data/scan_records.h"
#include "host/posix_files.h"
#include "import/apt_dat.h"
#include "import/data_lines.h"
#include "import/import_world.h"
#include "import/nav_dat.h"
#include "values/geometry.h"

#include "median.h"

namespace {

using namespace wayplan;
using Clock = std::chrono::steady_clock;

constexpr const char* navFile = "/usr/share/games/flightgear/Navaids/nav.dat.gz";
constexpr const char* aptFile = "/usr/share/games/flightgear/Airports/apt.dat.gz";
constexpr double degree = std::numbers::pi / 180;
constexpr double shortestLegNm = 10;

double seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

template <class Read>
auto readFile(const char* name, Read read) {
  PosixFiles files;
  const auto input = files.openBytes(name);
  DataLines lines(*input);
  return read(lines);
}

double bearing(double lat1, double lon1, double lat2, double lon2) {
  const double p1 = lat1 * degree, p2 = lat2 * degree, dl = (lon2 - lon1) * degree;
  return std::atan2(std::sin(dl) * std::cos(p2),
                    std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl)) /
         degree;
}

struct Accuracy {
  std::size_t legs = 0;
  double worstDistance = 0;  // nm
  double worstShare = 0;     // of max(1 nm, 1 %)
  double worstRadial = 0;    // degrees, over legs of 10 nm or more
};

// Every pair of VORs written, from their records as the scan decodes them.
Accuracy accuracy(const NavData& nav, const ImportedWorld& world) {
  std::vector<std::pair<const NavRow*, Waypoint>> vors;
  const std::vector<std::uint8_t>& scenery = world.files[2].bytes;
  for (std::size_t at = 0; at + navaidRecordSize <= scenery.size();) {
    const RecordKind kind = recogniseRecord(&scenery[at]);
    if (kind == RecordKind::navaid) {
      const Waypoint w = decodeNavaid(&scenery[at]);
      std::string id(w.ident.view());
      id.erase(id.find_last_not_of(' ') + 1);
      // The station of that ID at the record's place: an ID may be on two stations.
      for (const NavRow& row : nav.rows) {
        if (row.code != 3 || row.ident != id) continue;
        const GridPoint at = world.projection.toGrid({row.latitude, row.longitude});
        if (std::fabs(at.north - w.north) <= 1 && std::fabs(at.east - w.east) <= 1) {
          vors.emplace_back(&row, w);
          break;
        }
      }
    }
    at += kind == RecordKind::none ? 1 : recordSize(kind);
  }
  Accuracy a;
  for (std::size_t i = 0; i < vors.size(); ++i)
    for (std::size_t j = i + 1; j < vors.size(); ++j) {
      const NavRow& r = *vors[i].first;
      const NavRow& s = *vors[j].first;
      const Waypoint& p = vors[i].second;
      const Waypoint& q = vors[j].second;
      const double truth = greatCircleNm({r.latitude, r.longitude}, {s.latitude, s.longitude});
      const double error = std::fabs(distanceNm(p.north, q.north, p.east, q.east) - truth);
      const double out = bearing(r.latitude, r.longitude, s.latitude, s.longitude) - r.angle;
      const double in = bearing(s.latitude, s.longitude, r.latitude, r.longitude) - s.angle;
      const double radial = std::max(
          std::fabs(std::remainder(
              magneticBearing(q.north, p.north, q.east, p.east, p.variation) - out, 360.0)),
          std::fabs(std::remainder(
              magneticBearing(p.north, q.north, p.east, q.east, q.variation) - in, 360.0)));
      // A grid unit is 1/7.2 nm: on a leg of a few miles it alone turns the radial by degrees.
      if (truth >= shortestLegNm) a.worstRadial = std::max(a.worstRadial, radial);
      if (radial > 2 && truth >= shortestLegNm && std::getenv("BENCH_IMPORT_LEGS"))
        std::printf("  %s-%s %.1f nm: radial error %.2f (variations %.1f, %.1f)\n", r.ident.c_str(),
                    s.ident.c_str(), truth, radial, r.angle, s.angle);
      ++a.legs;
      a.worstDistance = std::max(a.worstDistance, error);
      a.worstShare = std::max(a.worstShare, error / std::max(1.0, 0.01 * truth));
    }
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  PosixFiles files;
  if (!files.canOpenForReading(navFile) || !files.canOpenForReading(aptFile)) {
    std::printf("bench_import: no %s or %s (install flightgear-data-base)\n", navFile, aptFile);
    return 0;
  }
  std::vector<std::string> airports;
  for (int i = 1; i < argc; ++i) airports.emplace_back(argv[i]);
  if (airports.empty()) airports = {"KSFO", "EGLL", "ENGM", "YSSY", "SBGR"};

  std::vector<double> navTimes, aptTimes, worldTimes;
  NavData nav;
  AptData apt;
  for (int round = 0; round < 5; ++round) {
    auto start = Clock::now();
    nav = readFile(navFile, [](DataLines& lines) { return readNavDat(lines); });
    navTimes.push_back(seconds(start));
    start = Clock::now();
    apt = readFile(aptFile, [](DataLines& lines) { return readAptDat(lines); });
    aptTimes.push_back(seconds(start));
    start = Clock::now();
    importWorld(nav, apt, {airports.front(), 600});
    worldTimes.push_back(seconds(start));
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "nav.dat %zu rows %.3f s, apt.dat %zu airports %.3f s, world around %s %.3f s; "
      "peak memory %.1f MiB\n",
      nav.rows.size(), bench::median(navTimes), apt.airports.size(), bench::median(aptTimes),
      airports.front().c_str(), bench::median(worldTimes), usage.ru_maxrss / 1024.0);

  for (const std::string& around : airports) {
    const ImportedWorld world = importWorld(nav, apt, {around, 600});
    const Accuracy a = accuracy(nav, world);
    std::printf(
        "%s: %zu airports, %zu VORs, %zu ILS; %zu legs: worst distance error %.2f nm "
        "(%.2f of max(1 nm, 1 %%)), worst radial error %.2f deg (legs of 10 nm or more)\n",
        around.c_str(), world.summary.airports, world.summary.vors, world.summary.ils, a.legs,
        a.worstDistance, a.worstShare, a.worstRadial);
  }
  return 0;
}
