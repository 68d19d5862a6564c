#include "import/import_world.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "data/scan_core.h"
#include "data/scan_encoding.h"
#include "import/geo_file.h"
#include "import/place_names.h"

namespace wayplan {

namespace {

constexpr std::size_t longestName = 60;
constexpr double ilsDmeReachNm = 5;

bool isIdentCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isIdent(std::string_view id, std::size_t shortest, std::size_t longest) {
  return id.size() >= shortest && id.size() <= longest &&
         std::all_of(id.begin(), id.end(), isIdentCharacter);
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::int32_t gridUnits(double value) {
  return static_cast<std::int32_t>(std::lround(value));
}

double wrapDegrees(double value) {
  double wrapped = std::fmod(value, 360.0);
  if (wrapped < 0) wrapped += 360;
  return wrapped >= 360 ? 0 : wrapped;
}

std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

GeoPoint where(const NavRow& row) {
  return {row.latitude, row.longitude};
}

class WorldBuilder {
 public:
  WorldBuilder(const NavData& nav, const AptData& apt, const ImportOptions& options)
      : nav_(nav), apt_(apt), options_(options), projection_(findCentre(), options.radiusNm) {}

  ImportedWorld build() {
    indexAirports();
    std::string airportList = airportLines();
    SceneryFileBuilder scenery;
    writeVors(scenery);
    writeLocalizers(scenery);
    checkScan(scenery.file());
    countOutside();

    ImportedWorld world{{}, summary_, projection_};
    world.files.push_back({"wayplan.cfg", bytesOf(std::string(worldSceneryFile) + "\r\n\r\n" +
                                                  std::string(worldAirportFile) + "\r\n")});
    world.files.push_back({std::string(worldAirportFile), bytesOf(airportList)});
    world.files.push_back({std::string(worldSceneryFile), scenery.file()});
    world.files.push_back({std::string(geoFileName), bytesOf(geoFileText(projection_, around_))});
    return world;
  }

 private:
  GeoPoint findCentre() {
    around_ = upper(options_.around);
    if (!GridProjection::radiusFits(options_.radiusNm))
      throw ImportProblem{"a radius of " + std::to_string(std::lround(options_.radiusNm)) +
                          " nm does not fit the scenery grid: give at most " +
                          std::to_string(GridProjection::largestRadiusNm()) + " nm"};
    for (const AirportRow& airport : apt_.airports)
      if (airport.ident == around_) {
        if (!airport.located)
          throw ImportProblem{"the airport " + around_ + " has no position in the airport data"};
        return {airport.latitude, airport.longitude};
      }
    throw ImportProblem{"the airport " + around_ + " is not in the airport data"};
  }

  bool inside(GeoPoint point) const {
    return greatCircleNm(projection_.centre(), point) <= options_.radiusNm;
  }

  void skip(const std::string& kind) { ++summary_.skipped[kind]; }

  void indexAirports() {
    for (const AirportRow& airport : apt_.airports) airportsById_.emplace(airport.ident, &airport);
    for (const NavRow& row : nav_.rows)
      if (row.code == static_cast<int>(NavRowCode::glideSlope) ||
          row.code == static_cast<int>(NavRowCode::dme) ||
          row.code == static_cast<int>(NavRowCode::dmeShown))
        partsByIdent_.emplace(row.ident, &row);
  }

  std::string airportLines() {
    struct Entry {
      const AirportRow* row;
      double distance;
    };
    std::vector<Entry> kept;
    for (const AirportRow& airport : apt_.airports) {
      if (!airport.located) {
        skip("airports without a position");
        continue;
      }
      const GeoPoint point{airport.latitude, airport.longitude};
      const double distance = greatCircleNm(projection_.centre(), point);
      if (distance > options_.radiusNm) {
        ++summary_.airportsOutside;
        continue;
      }
      if (airport.kind == AirportKind::seaplaneBase)
        skip("seaplane bases");
      else if (airport.kind == AirportKind::heliport)
        skip("heliports");
      else if (airport.name.rfind("[X]", 0) == 0)
        skip("closed airports");
      else if (!isIdent(airport.ident, 3, 4))
        skip("airports with an ID other than 3 or 4 letters and digits");
      else
        kept.push_back({&airport, distance});
    }
    // Of two airports with one ID the nearer stays; the list goes by ID.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Entry& a, const Entry& b) { return a.distance < b.distance; });
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Entry& a, const Entry& b) { return a.row->ident < b.row->ident; });
    std::string lines;
    std::string previous;
    for (const Entry& entry : kept) {
      const AirportRow& airport = *entry.row;
      if (airport.ident == previous) {
        skip("airports listed twice");
        continue;
      }
      previous = airport.ident;
      const GridPoint grid = projection_.toGrid({airport.latitude, airport.longitude});
      std::string id = airport.ident;
      id.resize(4, ' ');
      lines += id + " " + airportListName(airport.name, longestName) + " - " +
               std::to_string(gridUnits(grid.north)) + " " + std::to_string(gridUnits(grid.east)) +
               " " + std::to_string(airport.elevationFt) + "\r\n";
      ++summary_.airports;
    }
    return lines;
  }

  // The rows of one code within the radius, nearest the centre first.
  std::vector<const NavRow*> rowsInside(NavRowCode code) {
    std::vector<std::pair<double, const NavRow*>> found;
    for (const NavRow& row : nav_.rows) {
      if (row.code != static_cast<int>(code)) continue;
      const double distance = greatCircleNm(projection_.centre(), where(row));
      if (distance <= options_.radiusNm) found.emplace_back(distance, &row);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const NavRow*> rows;
    rows.reserve(found.size());
    for (const auto& [distance, row] : found) rows.push_back(row);
    return rows;
  }

  void writeVors(SceneryFileBuilder& scenery) {
    for (const NavRow* row : rowsInside(NavRowCode::vor)) {
      if (!isIdent(row->ident, 1, 3)) {
        skip("VORs with an ID of more than 3 letters and digits");
        continue;
      }
      const GeoPoint point = where(*row);
      const GridPoint grid = projection_.toGrid(point);
      Waypoint vor;
      vor.ident = row->ident;
      vor.frequency = row->frequency / 100.0;
      vor.north = gridUnits(grid.north);
      vor.east = gridUnits(grid.east);
      // Part of every grid bearing there is the grid's turn against true north.
      vor.variation = wrapDegrees(row->angle + projection_.convergence(point));
      vor.range = static_cast<std::int16_t>(std::clamp(row->rangeNm, 0, 4000));
      vor.height = row->elevationFt;
      if (const auto problem = navaidProblem(vor)) {
        skip("VORs whose " + std::string(*problem) + " a record cannot hold");
        continue;
      }
      scenery.add(encodeNavaid(vor));
      ++written_;
      ++summary_.vors;
    }
    for (NavRowCode code : {NavRowCode::ndb}) summary_.skipped["NDBs"] += rowsInside(code).size();
    for (NavRowCode code :
         {NavRowCode::outerMarker, NavRowCode::middleMarker, NavRowCode::innerMarker})
      summary_.skipped["marker beacons"] += rowsInside(code).size();
  }

  // The row of `code` with the ident and frequency of `localizer` nearest to it, within `reach`.
  const NavRow* partOf(const NavRow& localizer, NavRowCode code, double reachNm) const {
    const NavRow* best = nullptr;
    double bestDistance = reachNm;
    const auto [first, last] = partsByIdent_.equal_range(localizer.ident);
    for (auto part = first; part != last; ++part) {
      const NavRow& row = *part->second;
      if (row.code != static_cast<int>(code) || row.frequency != localizer.frequency) continue;
      const double distance = greatCircleNm(where(localizer), where(row));
      if (distance <= bestDistance) {
        best = &row;
        bestDistance = distance;
      }
    }
    return best;
  }

  // Where a localizer without a glide slope touches down: the threshold of its runway where the
  // airport data has it, else the localizer itself.
  GeoPoint threshold(const NavRow& localizer) const {
    const auto airport = airportsById_.find(localizer.airport);
    if (airport != airportsById_.end())
      for (const RunwayEnd& end : airport->second->runwayEnds)
        if (end.number == localizer.runway) return {end.latitude, end.longitude};
    return where(localizer);
  }

  void writeLocalizer(SceneryFileBuilder& scenery, const NavRow& row,
                      std::vector<const NavRow*>& used) {
    if (!isIdent(row.ident, 1, 4)) {
      skip("localizers with an ID of more than 4 letters and digits");
      return;
    }
    IlsStation station;
    station.ident = row.ident;
    station.frequency = row.frequency / 100.0;
    station.direction = wrapDegrees(row.angle);
    const GridPoint grid = projection_.toGrid(where(row));
    station.north = gridUnits(grid.north);
    station.east = gridUnits(grid.east);
    GeoPoint touchdown;
    if (const NavRow* slope = partOf(row, NavRowCode::glideSlope, ilsDmeReachNm)) {
      used.push_back(slope);
      // The angle in hundredths of a degree, times 1000, before the course.
      station.slope = std::floor(slope->angle / 1000) / 100;
      touchdown = where(*slope);
    } else {
      station.slope = 0;
      touchdown = threshold(row);
    }
    const GridPoint down = projection_.toGrid(touchdown);
    station.touchdownNorth = gridUnits(down.north);
    station.touchdownEast = gridUnits(down.east);
    const NavRow* dme = partOf(row, NavRowCode::dme, ilsDmeReachNm);
    if (dme == nullptr) dme = partOf(row, NavRowCode::dmeShown, ilsDmeReachNm);
    if (dme != nullptr) used.push_back(dme);
    station.dme = dme != nullptr ? 'Y' : 'N';
    if (const auto problem = ilsProblem(station)) {
      skip("localizers whose " + std::string(*problem) + " a record cannot hold");
      return;
    }
    scenery.add(encodeIls(station));
    ++written_;
    ++summary_.ils;
  }

  void writeLocalizers(SceneryFileBuilder& scenery) {
    std::vector<const NavRow*> localizers = rowsInside(NavRowCode::localizer);
    for (const NavRow* row : rowsInside(NavRowCode::localizerOnly)) localizers.push_back(row);
    std::vector<const NavRow*> used;
    for (const NavRow* row : localizers) writeLocalizer(scenery, *row, used);
    std::sort(used.begin(), used.end());
    const auto unused = [&](NavRowCode code) {
      std::size_t count = 0;
      for (const NavRow* row : rowsInside(code))
        if (!std::binary_search(used.begin(), used.end(), row)) ++count;
      return count;
    };
    summary_.skipped["glide slopes without their localizer"] += unused(NavRowCode::glideSlope);
    summary_.skipped["DMEs (no record holds a DME alone)"] +=
        unused(NavRowCode::dme) + unused(NavRowCode::dmeShown);
  }

  void countOutside() {
    for (const NavRow& row : nav_.rows)
      if (!inside(where(row))) ++summary_.navaidsOutside;
  }

  // The scan must find every record written, and nothing else.
  void checkScan(const std::vector<std::uint8_t>& bytes) const {
    struct Bytes : ByteInput {
      const std::vector<std::uint8_t>& bytes;
      std::size_t at = 0;
      explicit Bytes(const std::vector<std::uint8_t>& b) : bytes(b) {}
      std::size_t read(std::span<std::uint8_t> buffer) override {
        const std::size_t n = std::min(buffer.size(), bytes.size() - at);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), n, buffer.begin());
        at += n;
        return n;
      }
      void seek(std::uint64_t position) override {
        at = std::min<std::size_t>(position, bytes.size());
      }
      std::uint64_t position() const override { return at; }
    };
    struct Counter : ScanSink {
      std::size_t records = 0;
      void found(const ScanBatch& batch) override { records += batch.records.size(); }
    };
    Bytes input(bytes);
    Counter counter;
    std::uint64_t steps = 0;
    scanSceneryBytes(input, counter, steps);
    if (counter.records != written_)
      throw ImportProblem{"the scenery file would be read as " + std::to_string(counter.records) +
                          " records, not the " + std::to_string(written_) + " written"};
  }

  const NavData& nav_;
  const AptData& apt_;
  const ImportOptions& options_;
  std::string around_;
  GridProjection projection_;
  ImportSummary summary_;
  std::unordered_map<std::string, const AirportRow*> airportsById_;
  std::unordered_multimap<std::string, const NavRow*> partsByIdent_;
  std::size_t written_ = 0;
};

}  // namespace

ImportedWorld importWorld(const NavData& nav, const AptData& apt, const ImportOptions& options) {
  return WorldBuilder(nav, apt, options).build();
}

}  // namespace wayplan
