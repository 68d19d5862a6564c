// Writes the demo world of a fictional region into a folder: wayplan.cfg, an airport list and
// three binary scenery files with navaid and ILS records among filler bytes. Deterministic: the
// same program writes the same bytes.
//   make_demo_world FOLDER
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/scan_core.h"
#include "platform/files.h"
#include "values/rounding.h"

namespace {

using namespace wayplan;

// splitmix64: the same numbers on every machine and library.
struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  int between(int low, int high) { return low + below(high - low + 1); }
};

struct Airport {
  const char* id;  // four characters: a three-letter ID ends in a blank
  const char* name;
  int north, east, height;
  int runway;  // heading of the ILS runway, degrees
};

// The islands of Verdmark: every name and position is invented.
const Airport airports[] = {
    {"XKAL", "Kallmark International", 12400, 9200, 45, 270},
    {"XBRN", "Brennholm (Nord-Ost)", 15800, 13400, 312, 140},
    {"XVES", "Vestby", 9300, 7100, 88, 90},
    {"XMOR", "Morrow Bay", 10100, 14600, 23, 320},
    {"XTAL", "Talgard Mountain Field", 16300, 8200, 1210, 10},
    {"XRV ", "Rivby", 13300, 11800, 560, 200},
    {"XSUN", "Sundholm", 8600, 11300, 14, 60},
    {"XHAV", "Havnes", 14600, 6600, 40, 230},
    {"XLIN", "Lindmoor", 11200, 12300, 760, 350},
    {"XOSK", "Oskarsund", 9700, 15900, 31, 180},
    {"XFJE", "Fjellvik (High-Valley)", 16900, 11000, 1875, 300},
    {"XGRA", "Granhavn", 12900, 15600, 52, 110},
    {"XPEL", "Pellby", 10800, 8100, 199, 40},
    {"XNOR", "Norrvik", 15200, 9900, 430, 250},
};
constexpr const char* demoDeparture = "XKAL";
constexpr const char* demoDestination = "XMOR";

struct Navaid {
  std::string ident;  // three characters
  int north, east;
  double mhz;
  int rangeNm, heightFt;
  double variation;
};

struct Ils {
  std::string ident;  // four characters
  int north, east, touchdownNorth, touchdownEast;
  double mhz;
  bool dme, noDirection;
  double slope, direction;
};

std::uint8_t bcd(int value) {
  return static_cast<std::uint8_t>((value / 10) << 4 | value % 10);
}

// Stored low and high byte of a coordinate (256 to 32767); `form` picks one of the high bytes
// that the scan adjusts to the same value, so that every branch of the adjustment occurs.
void putCoordinate(std::uint8_t* b, int value, int form) {
  const int high = value >> 8;
  std::vector<int> stored;
  if (high >= 65) stored.push_back(high);  // kept
  if (high >= 1 && high <= 64) stored.push_back(high <= 63 ? high + 192 : 0);
  if (high >= 65 && high <= 128) stored.push_back(high - 64);  // 64 is added back
  b[0] = static_cast<std::uint8_t>(value & 0xFF);
  b[1] = static_cast<std::uint8_t>(stored[static_cast<std::size_t>(form) % stored.size()]);
}

void putWord(std::uint8_t* b, int value) {
  const auto word = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
  b[0] = static_cast<std::uint8_t>(word & 0xFF);
  b[1] = static_cast<std::uint8_t>(word >> 8);
}

void putFrequency(std::uint8_t* b, double mhz) {
  const int hundredths = static_cast<int>(std::lround(mhz * 100)) - 10000;
  b[0] = bcd(hundredths % 100);
  b[1] = bcd(hundredths / 100);
}

std::vector<std::uint8_t> navaidBytes(const Navaid& n, Random& random) {
  std::vector<std::uint8_t> b(navaidRecordSize);
  for (auto& x : b) x = static_cast<std::uint8_t>(random.next());
  b[0] = 'P';
  putFrequency(&b[1], n.mhz);
  for (int i = 0; i < 5; ++i) b[3 + i] = i < 3 ? n.ident[i] : ' ';
  putWord(&b[9], static_cast<int>(std::lround(n.rangeNm * 7.121212)));
  putCoordinate(&b[13], n.east, random.below(3));
  putCoordinate(&b[17], n.north, random.below(3));
  putWord(&b[19], static_cast<int>(std::lround(n.variation * 65536 / 360)));
  putWord(&b[21], static_cast<int>(std::lround(n.heightFt * 256 / 853.2418)));
  return b;
}

std::vector<std::uint8_t> ilsBytes(const Ils& s, Random& random) {
  std::vector<std::uint8_t> b(ilsRecordSize);
  for (auto& x : b) x = static_cast<std::uint8_t>(random.next());
  b[0] = 'R';
  putFrequency(&b[1], s.mhz);
  for (int i = 0; i < 5; ++i) b[3 + i] = i < 4 ? s.ident[i] : ' ';
  b[8] = static_cast<std::uint8_t>((s.dme ? 4 : 0) | (s.noDirection ? 8 : 0) | 0x01);
  putCoordinate(&b[11], s.east, random.below(3));
  putCoordinate(&b[15], s.north, random.below(3));
  putCoordinate(&b[19], s.touchdownEast, random.below(3));
  putCoordinate(&b[23], s.touchdownNorth, random.below(3));
  putWord(&b[25], static_cast<int>(std::lround(s.slope * 182.04)));
  const double direction = s.direction > 180 ? s.direction - 360 : s.direction;
  putWord(&b[27], static_cast<int>(std::lround(direction * 182.04)));
  return b;
}

// A scenery file: records at chosen offsets among filler bytes.
struct SceneryFile {
  std::string name;
  std::size_t size;
  std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> records;
  std::vector<std::string> idents;  // in file order, for the check
};

std::vector<std::uint8_t> fileBytes(const SceneryFile& file, Random& random) {
  std::vector<std::uint8_t> bytes(file.size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random.next());
  std::vector<bool> inRecord(file.size, false);
  for (const auto& [offset, record] : file.records)
    for (std::size_t i = 0; i < record.size(); ++i) {
      bytes[offset + i] = record[i];
      inRecord[offset + i] = true;
    }
  // Filler that happens to look like a record is spoilt: only the records put there are found.
  for (std::size_t i = 0; i + 8 <= bytes.size(); ++i)
    if (!inRecord[i] && recogniseRecord(&bytes[i]) != RecordKind::none) bytes[i] = 'Q';
  return bytes;
}

struct Collect : ScanSink {
  std::vector<std::string> idents;
  std::vector<std::uint64_t> offsets;
  void found(const ScanBatch& batch) override {
    for (const FoundRecord& r : batch.records) {
      idents.emplace_back(reinterpret_cast<const char*>(r.bytes + 3),
                          r.kind == RecordKind::ils ? 4 : 3);
      offsets.push_back(r.offset);
    }
  }
};

class VectorInput : public ByteInput {
 public:
  explicit VectorInput(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  std::size_t read(std::span<std::uint8_t> buffer) override {
    const std::size_t start = std::min<std::uint64_t>(position_, bytes_.size());
    const std::size_t n = std::min(buffer.size(), bytes_.size() - start);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(start), n, buffer.begin());
    position_ += n;
    return n;
  }
  void seek(std::uint64_t position) override { position_ = position; }
  std::uint64_t position() const override { return position_; }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::uint64_t position_ = 0;
};

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "make_demo_world: %s\n", what.c_str());
  std::exit(1);
}

// The map area of a route as the program squares it (margins included).
struct Area {
  double minNorth, maxNorth, minEast, maxEast;
};
Area routeArea(const Airport& a, const Airport& b) {
  double minN = std::min(a.north, b.north), maxN = std::max(a.north, b.north);
  double minE = std::min(a.east, b.east), maxE = std::max(a.east, b.east);
  const double midN = (minN + maxN) / 2, midE = (minE + maxE) / 2;
  if (maxN - minN < maxE - minE) {
    const double d = maxE - minE;
    maxN = midN + d / 2, minN = midN - d / 2;
  } else {
    const double d = maxN - minN;
    maxE = midE + d / 2, minE = midE - d / 2;
  }
  minN -= 0.075 * (maxN - minN);
  maxN += 0.075 * (maxN - minN);
  minE -= 0.075 * (maxE - minE);
  maxE += 0.075 * (maxE - minE);
  return {minN, maxN, minE, maxE};
}

double variationAt(int east) {
  return 2.5 + (east - 6000) / 5000.0;
}

// Navaids on a jittered grid, so that labels on the maps keep apart.
std::vector<Navaid> makeNavaids(Random& random) {
  std::vector<Navaid> navaids;
  std::set<std::string> used;
  const std::string letters = "ABDEFGHKLMNRSTVWZ";
  auto newIdent = [&] {
    for (;;) {
      std::string id = {letters[random.below(static_cast<int>(letters.size()))],
                        static_cast<char>('1' + random.below(9)),
                        letters[random.below(static_cast<int>(letters.size()))]};
      if (used.insert(id).second) return id;
    }
  };
  auto newFrequency = [&] { return 108.0 + 0.05 * random.below(200); };
  for (int north = 7600; north <= 17600; north += 1150) {
    for (int east = 5600; east <= 16800; east += 1150) {
      const int n = north + random.between(-280, 280), e = east + random.between(-280, 280);
      navaids.push_back({newIdent(), n, e, newFrequency(), random.between(25, 130),
                         random.between(0, 25) * 40, variationAt(e)});
    }
  }
  // Rivby has a navaid of its own ID, which stands in for the airport on the maps.
  const Airport& rivby = airports[5];
  std::erase_if(navaids, [&](const Navaid& n) {
    return std::hypot(n.north - rivby.north, n.east - rivby.east) < 600;
  });
  navaids.push_back(
      {"XRV", rivby.north + 40, rivby.east - 30, 113.9, 60, 560, variationAt(rivby.east)});
  return navaids;
}

// One ILS station per runway end, both ends at every third airport.
std::vector<Ils> makeIlsStations() {
  std::vector<Ils> ilsStations;
  int ilsNumber = 0;
  for (const Airport& a : airports) {
    const int count = 1 + (ilsNumber % 3 == 0);
    for (int k = 0; k < count; ++k) {
      const double direction = std::fmod(a.runway + 180.0 * k, 360.0);
      const double radians = direction * 3.14159265358979 / 180;
      const int tn = a.north + static_cast<int>(std::lround(-20 * std::cos(radians))) + 5 * k;
      const int te = a.east + static_cast<int>(std::lround(-20 * std::sin(radians)));
      ilsStations.push_back({std::string("I") + a.id[1] + a.id[2] + static_cast<char>('1' + k),
                             tn + static_cast<int>(std::lround(45 * std::cos(radians))),
                             te + static_cast<int>(std::lround(45 * std::sin(radians))), tn, te,
                             108.1 + 0.2 * (ilsNumber % 19), ilsNumber % 4 != 1, ilsNumber == 7,
                             3.0 - 0.25 * (ilsNumber % 3 == 2), direction});
      ++ilsNumber;
    }
  }
  return ilsStations;
}

// Gaps of filler, with some records pushed against a block end: across the 16352 mark, or just
// behind it where the next block reads them a second time.
void place(SceneryFile& file, const std::vector<std::vector<std::uint8_t>>& records,
           const std::vector<std::string>& idents, int shortestGap, int longestGap,
           Random& random) {
  std::size_t offset = 300, pushed = 0;
  bool across = true;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::size_t boundary = (offset / sceneryBlockPositions + 1) * sceneryBlockPositions;
    if (boundary != pushed && boundary - offset < 1600) {
      offset = across ? boundary - 9 : boundary + 7;
      pushed = boundary;
      across = !across;
    }
    file.records.push_back({offset, records[i]});
    file.idents.push_back(idents[i]);
    offset += records[i].size() + static_cast<std::size_t>(random.between(shortestGap, longestGap));
  }
  if (file.size == 0) file.size = offset + 200;
  if (offset + 64 > file.size) fail(file.name + " is too small for its records");
}

// West and east of the islands in two files, the ILS stations and the coast in a third; a few
// navaids near the seam are in two files, as scenery of neighbouring areas often repeats them.
std::vector<SceneryFile> makeSceneryFiles(const std::vector<Navaid>& navaids,
                                          const std::vector<Ils>& ilsStations, Random& random) {
  SceneryFile west{"scenery/west.scn", 0, {}, {}}, east{"scenery/east.scn", 0, {}, {}};
  SceneryFile coast{"scenery/coast.scn", 16384 + 2 * 16352, {}, {}};
  {
    std::vector<std::vector<std::uint8_t>> w, e;
    std::vector<std::string> westIdents, eastIdents;
    for (const Navaid& n : navaids) {
      const bool seam = std::abs(n.east - 11200) < 700 && n.north % 3 == 0;
      if (n.east < 11200 || seam) {
        w.push_back(navaidBytes(n, random));
        westIdents.push_back(n.ident);
      }
      if (n.east >= 11200 || seam) {
        e.push_back(navaidBytes(n, random));
        eastIdents.push_back(n.ident);
      }
    }
    place(west, w, westIdents, 300, 1500, random);
    place(east, e, eastIdents, 300, 1500, random);
  }
  std::vector<std::vector<std::uint8_t>> records;
  std::vector<std::string> idents;
  for (const Ils& s : ilsStations) {
    records.push_back(ilsBytes(s, random));
    idents.push_back(s.ident);
  }
  // One station repeated, and the last record in the last 32 bytes of a file that ends with a
  // full 16384-byte read: only a scan that reads one more block finds it.
  records.push_back(ilsBytes(ilsStations[2], random));
  idents.push_back(ilsStations[2].ident);
  place(coast, records, idents, 1000, 2700, random);
  const Navaid lighthouse{"V8V", 8200, 16300, 112.35, 40, 80, variationAt(16300)};
  coast.records.push_back({coast.size - 30, navaidBytes(lighthouse, random)});
  coast.idents.push_back(lighthouse.ident);
  return {west, east, coast};
}

// Each file is scanned before it is written: the scan must find exactly the records placed.
void writeSceneryFile(const std::filesystem::path& folder, const SceneryFile& file,
                      Random& random) {
  const std::vector<std::uint8_t> bytes = fileBytes(file, random);
  VectorInput input(bytes);
  Collect found;
  std::uint64_t steps = 0;
  scanSceneryBytes(input, found, steps);
  if (found.idents != file.idents) fail(file.name + ": the scan finds other records");
  std::ofstream out(folder / file.name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) fail("cannot write " + file.name);
  std::printf("%-18s %7zu bytes %3zu records\n", file.name.c_str(), bytes.size(),
              file.records.size());
}

void writeConfiguration(const std::filesystem::path& folder,
                        const std::vector<SceneryFile>& files) {
  std::ofstream cfg(folder / "wayplan.cfg", std::ios::binary | std::ios::trunc);
  for (const SceneryFile& file : files) cfg << file.name << "\r\n";
  cfg << "\r\nairports.txt\r\n";
  std::ofstream list(folder / "airports.txt", std::ios::binary | std::ios::trunc);
  for (const Airport& a : airports)
    list << a.id << " " << a.name << " - " << a.north << " " << a.east << " " << a.height << "\r\n";
  if (!cfg || !list) fail("cannot write the configuration or the airport list");
}

const Airport& airportWithId(const char* id) {
  for (const Airport& a : airports)
    if (std::string(a.id) == id) return a;
  fail(std::string("no airport ") + id);
}

// How full the map of the demo route is: the navaids strictly inside its area, each ID once.
void checkDemoRouteMap(const std::vector<Navaid>& navaids) {
  const Area area = routeArea(airportWithId(demoDeparture), airportWithId(demoDestination));
  int inside = 0;
  for (const Navaid& n : navaids)
    inside += area.minNorth < n.north && n.north < area.maxNorth && area.minEast < n.east &&
              n.east < area.maxEast;
  std::printf("demo route %s to %s: %d navaids on the map\n", demoDeparture, demoDestination,
              inside);
  if (inside < 15 || inside > 40) fail("the demo route's map is not between 15 and 40 navaids");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_world FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder / "scenery");
  Random random{20010307};
  const std::vector<Navaid> navaids = makeNavaids(random);
  const std::vector<SceneryFile> files = makeSceneryFiles(navaids, makeIlsStations(), random);
  for (const SceneryFile& file : files) writeSceneryFile(folder, file, random);
  writeConfiguration(folder, files);
  checkDemoRouteMap(navaids);
  return 0;
}
