// A world imported from the fixtures, read back the way the planner reads it: the airport list
// through its reader, the scenery through the block reading and the record decoding, and the
// legs through the grid geometry, against great-circle figures worked out here on the sphere.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "data/airport_list.h"
#include "data/scan_core.h"
#include "import/geo_file.h"
#include "import/import_fixtures.h"
#include "import/import_world.h"
#include "import/place_names.h"
#include "values/geometry.h"

namespace wayplan {
namespace {

using namespace testing;

constexpr double earthRadiusNm = 6371.0 / 1.852;
constexpr double degree = std::numbers::pi / 180;

double haversineNm(double lat1, double lon1, double lat2, double lon2) {
  const double p1 = lat1 * degree, p2 = lat2 * degree;
  const double dp = p2 - p1, dl = (lon2 - lon1) * degree;
  const double a =
      std::pow(std::sin(dp / 2), 2) + std::cos(p1) * std::cos(p2) * std::pow(std::sin(dl / 2), 2);
  return 2 * earthRadiusNm * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

// Degrees clockwise from true north, of the great circle from 1 to 2 where it leaves 1.
double initialBearing(double lat1, double lon1, double lat2, double lon2) {
  const double p1 = lat1 * degree, p2 = lat2 * degree, dl = (lon2 - lon1) * degree;
  const double y = std::sin(dl) * std::cos(p2);
  const double x = std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl);
  return std::fmod(std::atan2(y, x) / degree + 360, 360);
}

double angleBetween(double a, double b) {
  return std::fabs(std::remainder(a - b, 360.0));
}

struct World {
  ImportedWorld imported;
  NavData nav;
  std::map<std::string, Waypoint> navaids;  // by ID without blanks
  std::vector<IlsStation> ils;
  std::vector<std::vector<std::uint8_t>> ilsBytes;
  std::map<std::string, Waypoint> airports;

  const std::vector<std::uint8_t>& file(std::string_view name) const {
    for (const WorldFile& f : imported.files)
      if (f.name == name) return f.bytes;
    throw std::runtime_error("no file " + std::string(name));
  }
  const NavRow& row(int code, std::string_view ident) const {
    for (const NavRow& r : nav.rows)
      if (r.code == code && r.ident == ident) return r;
    throw std::runtime_error("no row " + std::string(ident));
  }
};

std::string trimmed(std::string_view id) {
  while (!id.empty() && id.back() == ' ') id.remove_suffix(1);
  return std::string(id);
}

World importFixtures(const std::string& navFile, const std::string& aptFile,
                     const std::string& around = "KSFO", double radius = 600) {
  World world;
  world.nav = navFixture(navFile);
  const AptData apt = aptFixture(aptFile);
  world.imported = importWorld(world.nav, apt, {around, radius});

  struct Sink : ScanSink {
    World& world;
    explicit Sink(World& w) : world(w) {}
    void found(const ScanBatch& batch) override {
      for (const FoundRecord& r : batch.records) {
        if (r.kind == RecordKind::navaid) {
          const Waypoint w = decodeNavaid(r.bytes);
          world.navaids[trimmed(w.ident.view())] = w;
        } else {
          world.ils.push_back(decodeIls(r.bytes));
          world.ilsBytes.emplace_back(r.bytes, r.bytes + ilsRecordSize);
        }
      }
    }
  } sink(world);
  MemoryByteInput input(world.file(worldSceneryFile));
  std::uint64_t steps = 0;
  scanSceneryBytes(input, sink, steps);

  const std::vector<std::uint8_t>& list = world.file(worldAirportFile);
  MemoryTextInput lines(std::string(list.begin(), list.end()));
  RecordStore store;
  const AirportListResult airports = parseAirportList(lines, store);
  EXPECT_FALSE(airports.offendingLine) << *airports.offendingLine;
  for (const Waypoint& a : airports.airports) world.airports[trimmed(a.ident.view())] = a;
  return world;
}

// Both nav.dat layouts give the same scenery, byte for byte; the airports are where the file
// puts them, in whatever layout.
TEST(ImportWorld, EveryLayoutGivesTheSameStations) {
  const World old = importFixtures("nav810.dat", "apt1000.dat");
  const World current = importFixtures("nav1100.dat", "apt1000.dat");
  EXPECT_EQ(old.file(worldSceneryFile), current.file(worldSceneryFile));
  EXPECT_EQ(old.file(worldAirportFile), current.file(worldAirportFile));
  for (const char* apt : {"apt810.dat", "apt1100.dat"}) {
    const World other = importFixtures("nav1100.dat", apt);
    ASSERT_EQ(other.airports.size(), old.airports.size()) << apt;
    for (const auto& [id, airport] : old.airports) {
      EXPECT_NEAR(other.airports.at(id).north, airport.north, 3) << apt << " " << id;
      EXPECT_NEAR(other.airports.at(id).east, airport.east, 3) << apt << " " << id;
    }
  }
  const std::string cfg(old.file("wayplan.cfg").begin(), old.file("wayplan.cfg").end());
  EXPECT_EQ(cfg, "navaids.scn\r\n\r\nairports.txt\r\n");
}

TEST(ImportWorld, StationsKeepWhatTheDataSays) {
  const World world = importFixtures("nav810.dat", "apt1000.dat");
  std::vector<std::string> ids;
  for (const auto& [id, navaid] : world.navaids) ids.push_back(id);
  // ABCD has four letters, BSR lies beyond 600 nm; NDBs, DMEs and markers have no record.
  EXPECT_EQ(ids, (std::vector<std::string>{"BTG", "FIM", "FMG", "LAS", "LAX", "OAK", "PRB", "RZS",
                                           "SEA", "SFO", "SNS"}));
  const Waypoint& sfo = world.navaids.at("SFO");
  EXPECT_EQ(sfo.ident.view(), "SFO  ");
  EXPECT_NEAR(sfo.frequency, 115.80, 1e-9);
  EXPECT_EQ(sfo.range, 40);
  EXPECT_EQ(sfo.height, 7);
  EXPECT_NEAR(world.navaids.at("FMG").height, 5949, 2);
  EXPECT_NEAR(world.navaids.at("LAS").frequency, 116.90, 1e-9);
  const ImportSummary& s = world.imported.summary;
  EXPECT_EQ(s.vors, 11u);
  EXPECT_EQ(s.ils, 4u);
  EXPECT_EQ(s.airports, 7u);
  EXPECT_EQ(s.skipped.at("NDBs"), 1u);  // Palo Alto; Red Oak is far away
  EXPECT_EQ(s.skipped.at("marker beacons"), 3u);
  EXPECT_EQ(s.skipped.at("VORs with an ID of more than 3 letters and digits"), 1u);
  EXPECT_EQ(s.skipped.at("heliports"), 1u);
  EXPECT_EQ(s.skipped.at("seaplane bases"), 1u);
  EXPECT_EQ(s.skipped.at("closed airports"), 1u);
  EXPECT_EQ(s.skipped.at("airports without a position"), 1u);
  EXPECT_EQ(s.airportsOutside, 1u);  // Heathrow
  EXPECT_EQ(s.navaidsOutside, 2u);   // Red Oak, Basrah
}

// Every leg between the fixture's VORs, from 30 nm to more than 800, some near the edge of
// the radius: the grid distance is within max(1 nm, 1 %) of the great circle, and each radial
// within 2 degrees of the great circle's bearing at its station less the station's variation.
TEST(ImportWorld, LegsMatchTheGreatCircle) {
  const World world = importFixtures("nav810.dat", "apt1000.dat");
  const char* legs[][2] = {
      {"SFO", "SNS"}, {"SNS", "PRB"}, {"PRB", "RZS"}, {"RZS", "FIM"}, {"FIM", "LAX"},
      {"SFO", "OAK"}, {"SEA", "BTG"}, {"LAS", "FMG"}, {"SEA", "LAS"}, {"BTG", "LAX"},
      {"FMG", "SEA"}, {"LAS", "LAX"}, {"SFO", "LAS"}, {"SEA", "SFO"},
  };
  double worstDistance = 0, worstRadial = 0;
  for (const auto& leg : legs) {
    SCOPED_TRACE(std::string(leg[0]) + "-" + leg[1]);
    const NavRow& a = world.row(3, leg[0]);
    const NavRow& b = world.row(3, leg[1]);
    const Waypoint& p = world.navaids.at(leg[0]);
    const Waypoint& q = world.navaids.at(leg[1]);
    const double greatCircle = haversineNm(a.latitude, a.longitude, b.latitude, b.longitude);
    const int grid = distanceNm(p.north, q.north, p.east, q.east);
    EXPECT_LE(std::fabs(grid - greatCircle), std::max(1.0, 0.01 * greatCircle))
        << grid << " against " << greatCircle;
    const double out = initialBearing(a.latitude, a.longitude, b.latitude, b.longitude) - a.angle;
    const double in = initialBearing(b.latitude, b.longitude, a.latitude, a.longitude) - b.angle;
    const int radialOut = magneticBearing(q.north, p.north, q.east, p.east, p.variation);
    const int radialIn = magneticBearing(p.north, q.north, p.east, q.east, q.variation);
    EXPECT_LE(angleBetween(radialOut, out), 2.0) << radialOut << " against " << out;
    EXPECT_LE(angleBetween(radialIn, in), 2.0) << radialIn << " against " << in;
    worstDistance =
        std::max(worstDistance, std::fabs(grid - greatCircle) / std::max(greatCircle, 100.0));
    worstRadial = std::max({worstRadial, angleBetween(radialOut, out), angleBetween(radialIn, in)});
  }
  std::printf(
      "worst distance error %.2f %% (of legs of 100 nm or more), worst radial error %.2f deg\n",
      100 * worstDistance, worstRadial);
}

// The stations near Los Angeles International as the scan's ILS filter keeps them: the
// localizers with their glide slope as the touchdown point and their DME, and Hawthorne's
// localizer without a glide slope, touching down at the threshold of its runway 25.
TEST(ImportWorld, TheIlsTableOfLosAngeles) {
  const World world = importFixtures("nav810.dat", "apt1000.dat");
  const Waypoint& lax = world.airports.at("KLAX");
  SceneryFilter filter;
  filter.destinationNorth = lax.north;
  filter.destinationEast = lax.east;
  std::map<std::string, IlsStation> near;
  for (std::size_t i = 0; i < world.ils.size(); ++i)
    if (filter.keeps(RecordKind::ils, world.ilsBytes[i].data()))
      near[trimmed(world.ils[i].ident.view())] = world.ils[i];
  ASSERT_EQ(near.size(), 3u);

  const GridProjection& grid = world.imported.projection;
  const auto expectAt = [&](std::int32_t north, std::int32_t east, double lat, double lon) {
    const GridPoint at = grid.toGrid({lat, lon});
    EXPECT_EQ(north, std::lround(at.north));
    EXPECT_EQ(east, std::lround(at.east));
  };
  const IlsStation& ilax = near.at("ILAX");
  EXPECT_NEAR(ilax.frequency, 109.90, 1e-9);
  EXPECT_NEAR(ilax.direction, 262.925, 0.01);
  EXPECT_NEAR(ilax.slope, 3.0, 0.01);
  EXPECT_EQ(ilax.dme, 'Y');
  expectAt(ilax.north, ilax.east, 33.93329900, -118.42247700);
  expectAt(ilax.touchdownNorth, ilax.touchdownEast, 33.93826500, -118.38616600);
  const IlsStation& iias = near.at("IIAS");
  EXPECT_NEAR(iias.direction, 83.031, 0.01);
  EXPECT_EQ(iias.dme, 'N');
  const IlsStation& ihhr = near.at("IHHR");
  EXPECT_EQ(ihhr.slope, 0);
  EXPECT_EQ(ihhr.dme, 'N');
  expectAt(ihhr.touchdownNorth, ihhr.touchdownEast, 33.92324818, -118.32698457);
  // San Francisco's is far from Los Angeles.
  EXPECT_EQ(near.count("IGWQ"), 0u);
}

TEST(ImportWorld, TheAirportListHoldsOnlyWhatItsReaderTakes) {
  const World world = importFixtures("nav810.dat", "apt1000.dat");
  const std::vector<std::uint8_t>& bytes = world.file(worldAirportFile);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("CA35 Rancho Zurich Sud Private - "), std::string::npos) << text;
  EXPECT_NE(text.find("CL77 Cafe Strip (Nord Ost) Field - "), std::string::npos) << text;
  EXPECT_NE(text.find("KSFO San Francisco Intl - 16512 16512 13\r\n"), std::string::npos);
  std::vector<std::string> ids;
  for (const auto& [id, airport] : world.airports) ids.push_back(id);
  EXPECT_EQ(ids,
            (std::vector<std::string>{"CA35", "CL77", "KHHR", "KLAX", "KOAK", "KSEA", "KSFO"}));
  EXPECT_EQ(world.airports.at("KSEA").height, 433);
}

TEST(ImportWorld, NamesAreMadeSafeForTheAirportList) {
  struct Case {
    const char* name;
    std::size_t longest;
    const char* safe;
  };
  const Case cases[] = {
      {"San Francisco Intl", 60, "San Francisco Intl"},
      {"Riesa-G\xC3\xB6hlis", 60, "Riesa Gohlis"},  // UTF-8
      {"Zweibr\xFC"
       "cken",
       60, "Zweibrucken"},                           // Latin-1
      {"\xC5\x81\xC3\xB3\x64\xC5\xBA", 60, "Lodz"},  // beyond Latin-1
      {"Torino\tAeritalia", 60, "Torino Aeritalia"},
      {"Field (Private", 60, "Field Private"},
      {"Field (Old) (New", 60, "Field (Old) New"},
      {"((x)", 60, "((x)"},
      {"Very Long Name Indeed (Closed)", 20, "Very Long Name Indee"},
      {"Field (Closed)", 10, "Field Clo"},
      {"Ctrl\x1AZ  and   blanks ", 60, "Ctrl Z and blanks"},
      {"\xE2\x82\xAC Euro", 60, "? Euro"},
  };
  for (const Case& c : cases) EXPECT_EQ(airportListName(c.name, c.longest), c.safe) << c.name;
}

TEST(ImportWorld, WhatCannotBeImportedIsSaid) {
  const NavData nav = navFixture("nav810.dat");
  const AptData apt = aptFixture("apt1000.dat");
  struct Case {
    const char* around;
    double radius;
    const char* message;
  };
  const Case cases[] = {
      {"KXYZ", 600, "the airport KXYZ is not in the airport data"},
      {"CA99", 600, "the airport CA99 has no position"},
      {"KSFO", 5000, "does not fit the scenery grid: give at most"},
      {"KSFO", 0, "does not fit"},
  };
  for (const Case& c : cases) {
    try {
      importWorld(nav, apt, {c.around, c.radius});
      ADD_FAILURE() << c.around << " " << c.radius;
    } catch (const ImportProblem& problem) {
      EXPECT_NE(problem.message.find(c.message), std::string::npos) << problem.message;
    }
  }
  // Lower case is taken; the widest radius the grid holds fits.
  EXPECT_NO_THROW(importWorld(nav, apt, {"ksfo", double(GridProjection::largestRadiusNm())}));
  EXPECT_GT(GridProjection::largestRadiusNm(), 2000);
}

TEST(ImportWorld, TheGeoFileTakesTheGridBack) {
  const World world = importFixtures("nav810.dat", "apt1000.dat");
  const std::vector<std::uint8_t>& bytes = world.file(geoFileName);
  const GeoFile geo = parseGeoFile(std::string(bytes.begin(), bytes.end()));
  ASSERT_TRUE(geo.projection) << geo.error;
  for (const NavRow& row : world.nav.rows) {
    if (row.code != 3 || !world.navaids.count(row.ident)) continue;
    const Waypoint& w = world.navaids.at(row.ident);
    const GeoPoint back = geo.projection->toGeo({double(w.north), double(w.east)});
    // Half a grid unit is 1/14.4 nm.
    EXPECT_LE(haversineNm(back.latitude, back.longitude, row.latitude, row.longitude), 0.1)
        << row.ident;
  }
  struct Case {
    const char* text;
    const char* error;
  };
  const Case faults[] = {
      {"", "expected the lines"},
      {"projection mercator\n", "line 1: expected \"projection stereographic\""},
      {"projection stereographic\ncentre 95 10\n", "line 2: expected \"centre"},
      {"projection stereographic\ncentre 37 -122\nscale x\n", "line 3: expected \"scale"},
      {"projection stereographic\ncentre 37 -122\nscale 1\n", "expected the lines"},
  };
  for (const Case& c : faults) {
    const GeoFile bad = parseGeoFile(c.text);
    EXPECT_FALSE(bad.projection) << c.text;
    EXPECT_NE(bad.error.find(c.error), std::string::npos) << bad.error;
  }
}

}  // namespace
}  // namespace wayplan
