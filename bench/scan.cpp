// Throughput of the scenery scan against a plain read (and cat) of the same file, for 1 GiB
// files of random bytes, dense with records and packed with records, in the page cache. Prints
// MB/s, the time of the scan over cat's (median of 7 rounds) and the time a record, for each
// size of the pieces read at once. A loaded machine lowers every figure.
//   bench_scan [SIZE_MIB] [FOLDER] [random|dense|packed]   (default: 1024 MiB each, in /tmp;
//   the files are deleted afterwards)
//   bench_scan --write random|dense|packed SIZE_MIB PATH   (only writes the file, for
//   bench/scan_vs_cat.sh)
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/map_bounds.h"
#include "data/scan_core.h"
#include "host/posix_files.h"

#include "median.h"

namespace {

using namespace wayplan;
using bench::median;
using Clock = std::chrono::steady_clock;

struct Random {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  std::uint64_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
};

void put16(std::uint8_t* b, unsigned value) {
  b[0] = value & 0xFF;
  b[1] = (value >> 8) & 0xFF;
}

// Random bytes with records among them: `gap` 0 for none, else each record followed by 0 to
// gap - 1 random bytes.
void writeFile(const std::string& path, std::uint64_t size, unsigned gap) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    std::exit(1);
  }
  Random random;
  std::vector<std::uint8_t> chunk(1 << 20);
  for (std::uint64_t written = 0; written < size;) {
    for (std::size_t i = 0; i < chunk.size(); i += 8) {
      const std::uint64_t r = random.next();
      for (int k = 0; k < 8; ++k) chunk[i + k] = static_cast<std::uint8_t>(r >> (8 * k));
    }
    if (gap > 0) {
      for (std::size_t i = 0; i + 40 < chunk.size();) {
        std::uint8_t* b = &chunk[i];
        const std::uint64_t r = random.next();
        const bool ils = r & 1;
        b[0] = ils ? 'R' : 'P';
        for (int k = 3; k < 8; ++k) b[k] = static_cast<std::uint8_t>('A' + (r >> (k * 4)) % 26);
        b[6] = ils ? b[6] : ' ';
        b[7] = ' ';
        put16(b + (ils ? 11 : 13), static_cast<unsigned>(r >> 20));
        put16(b + (ils ? 15 : 17), static_cast<unsigned>(r >> 36));
        i += (ils ? ilsRecordSize : navaidRecordSize) + (r >> 48) % gap;
      }
    }
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), size - written));
    if (std::fwrite(chunk.data(), 1, n, f) != n) {
      std::perror("write");
      std::exit(1);
    }
    written += n;
  }
  std::fclose(f);
}

// What the program's own sink does: the filters on every record, decoding of those kept.
struct CountingSink : ScanSink {
  SceneryFilter filter{{8000, 14000, 8000, 14000}, 11000, 11000};
  std::uint64_t records = 0, kept = 0, marks = 0;
  double checksum = 0;
  void found(const ScanBatch& batch) override {
    inScanOrder(
        batch,
        [this](const FoundRecord& r) {
          ++records;
          if (!filter.keeps(r.kind, r.bytes)) return;
          ++kept;
          checksum += r.kind == RecordKind::navaid ? decodeNavaid(r.bytes).frequency
                                                   : decodeIls(r.bytes).slope;
        },
        [this](std::uint64_t) { ++marks; });
  }
};

double seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double plainRead(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  std::vector<char> buffer(128 << 10);
  const auto start = Clock::now();
  while (::read(fd, buffer.data(), buffer.size()) > 0) {
  }
  const double s = seconds(start);
  ::close(fd);
  return s;
}

double catRead(const std::string& path) {
  const auto start = Clock::now();
  const std::string command = "cat '" + path + "' > /dev/null";
  if (std::system(command.c_str()) != 0) return -1;
  return seconds(start);
}

double scan(const std::string& path, CountingSink& sink, std::size_t pieceBlocks) {
  PosixFiles files;
  const auto input = files.openBytes(path);
  std::uint64_t steps = 0;
  const auto start = Clock::now();
  scanSceneryBytes(*input, sink, steps, {.pieceBlocks = pieceBlocks});
  return seconds(start);
}

constexpr int rounds = 7;
// Pieces of 4 to 64 blocks: 64 KiB to 1 MiB.
constexpr std::size_t pieceSizes[] = {4, 8, 16, 32, 64};

void measure(const std::string& label, const std::string& path, std::uint64_t size) {
  const double mb = static_cast<double>(size) / 1e6;
  plainRead(path);  // into the page cache
  std::vector<double> reads, cats;
  std::vector<std::vector<double>> scans(std::size(pieceSizes));
  CountingSink sink;
  for (int round = 0; round < rounds; ++round) {
    reads.push_back(plainRead(path));
    const double c = catRead(path);
    if (c > 0) cats.push_back(c);
    for (std::size_t p = 0; p < std::size(pieceSizes); ++p) {
      sink = CountingSink{};
      scans[p].push_back(scan(path, sink, pieceSizes[p]));
    }
  }
  const double read = median(reads), cat = cats.empty() ? 0 : median(cats);
  std::printf("%-8s read %6.0f MB/s  cat %6.0f MB/s  records %llu kept %llu marks %llu\n",
              label.c_str(), mb / read, mb / cat, static_cast<unsigned long long>(sink.records),
              static_cast<unsigned long long>(sink.kept),
              static_cast<unsigned long long>(sink.marks));
  for (std::size_t p = 0; p < std::size(pieceSizes); ++p) {
    const double t = median(scans[p]);
    // The core leaves out what any reader pays: the kernel's copy of the file, as a plain
    // read of it takes.
    const double perRecord = sink.records ? 1e9 / static_cast<double>(sink.records) : 0.0;
    std::printf(
        "  pieces of %2zu blocks (%4zu KiB): scan %6.0f MB/s  scan/cat %.2f  %.2f ns a "
        "record, core %.2f\n",
        pieceSizes[p], pieceSizes[p] * sceneryBlockPositions >> 10, mb / t, t / cat, t * perRecord,
        (t - read) * perRecord);
  }
}

// "dense": a record every KiB on average (a million per GiB), navaids and ILS stations mixed
// at random, far denser than real scenery; "packed": records almost back to back (one per 33
// bytes), the worst case.
const struct {
  const char* label;
  unsigned gap;
} kinds[] = {{"random", 0}, {"dense", 2000}, {"packed", 16}};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--write") {
    for (const auto& kind : kinds)
      if (std::string(argv[2]) == kind.label) {
        writeFile(argv[4], std::strtoull(argv[3], nullptr, 10) << 20, kind.gap);
        return 0;
      }
    std::fprintf(stderr, "bench_scan: no file kind %s\n", argv[2]);
    return 2;
  }
  const std::uint64_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
  const std::filesystem::path folder = argc > 2 ? argv[2] : "/tmp";
  const std::uint64_t size = mib << 20;
  const std::string base = (folder / ("wayplan-bench-scan-" + std::to_string(::getpid()))).string();
  std::printf("scan benchmark, %llu MiB per file\n", static_cast<unsigned long long>(mib));
  for (const auto& file : kinds) {
    if (argc > 3 && std::string(argv[3]) != file.label) continue;
    const std::string path = base + "-" + file.label;
    writeFile(path, size, file.gap);
    measure(file.label, path, size);
    std::filesystem::remove(path);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory %ld KiB\n", usage.ru_maxrss);
  return 0;
}
