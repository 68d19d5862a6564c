#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "data/memory_inputs.h"
#include "data/scan_core.h"
#include "data/scan_model.h"
#include "data/scan_tags.h"
#include "data/scenery_bytes.h"
#include "platform/program_end.h"

namespace wayplan {
namespace {

using testing::IlsBytes;
using testing::MemoryByteInput;
using testing::ModelEvent;
using testing::NavaidBytes;
using testing::RecordingSink;
using testing::sceneryFile;

std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// ---- recognition ----------------------------------------------------------------------------

TEST(RecogniseRecord, TagIdCharactersAndBlanks) {
  struct Case {
    const char* name;
    std::string_view bytes;  // the first eight bytes
    RecordKind kind;
  };
  const Case cases[] = {
      {"navaid", "PxxABC  ", RecordKind::navaid},
      {"navaid of blanks", std::string_view("P\0\0     ", 8), RecordKind::navaid},
      {"digits and marks 0 @ Z", "Pxx0@Z  ", RecordKind::navaid},
      {"navaid with a fourth character", "PxxABCD ", RecordKind::none},
      {"navaid without blank at 7", "PxxABC A", RecordKind::none},
      {"below 0 is no ID character", "PxxAB/  ", RecordKind::none},
      {"above Z is no ID character", "Pxx[BC  ", RecordKind::none},
      {"lower case is no ID character", "Pxxabc  ", RecordKind::none},
      {"ils", "RxxIABC ", RecordKind::ils},
      {"ils of three characters", "RxxABC  ", RecordKind::ils},
      {"ils without blank at 7", "RxxIABCD", RecordKind::none},
      {"ils fourth character checked", "RxxABC^ ", RecordKind::none},
      {"other tag", "QxxABC  ", RecordKind::none},
      {"lower-case tag", "pxxABC  ", RecordKind::none},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.bytes.size(), 8u) << c.name;
    const auto bytes = bytesOf(c.bytes);
    EXPECT_EQ(recogniseRecord(bytes.data()), c.kind) << c.name;
  }
}

// ---- decoding -------------------------------------------------------------------------------

TEST(DecodeFields, BcdFrequency) {
  struct Case {
    std::uint8_t byte1, byte2;
    double mhz;
  };
  const Case cases[] = {
      {0x90, 0x13, 113.90},           {0x00, 0x08, 108.00}, {0x95, 0x17, 117.95},
      {0x05, 0x00, 100.05},           {0x0A, 0x00, 100.10},  // a nibble above 9 counts as its value
      {0xFF, 0xFF, 100 + 165 + 1.65},
  };
  for (const Case& c : cases) {
    const std::uint8_t record[3] = {'P', c.byte1, c.byte2};
    EXPECT_DOUBLE_EQ(recordFrequency(record), c.mhz) << int(c.byte1) << " " << int(c.byte2);
  }
}

TEST(DecodeFields, CoordinateHighByteAdjustmentAndSign) {
  struct Case {
    const char* name;
    std::uint8_t low, high;
    std::int32_t value;
  };
  const Case cases[] = {
      {"above 192 loses 192", 0x34, 193, 256 + 0x34},
      {"255 gives 63", 0xFF, 255, 63 * 256 + 255},
      {"192 is kept and negative", 0x00, 192, 49152 - 65536},
      {"64 gains 64: the sign bit", 0x00, 64, -32768},
      {"0 gains 64", 0x10, 0, 64 * 256 + 0x10},
      {"65 is kept", 0x00, 65, 65 * 256},
      {"largest positive", 0xFF, 127, 32767},
      {"128 is negative", 0x01, 128, -32767},
  };
  for (const Case& c : cases) EXPECT_EQ(sceneryCoordinate(c.low, c.high), c.value) << c.name;
}

TEST(DecodeFields, NavaidWords) {
  struct Case {
    const char* name;
    NavaidBytes record;
    std::int16_t range;
    std::int32_t height;
    double variation;
  };
  const Case cases[] = {
      {"plain", {.rangeWord = 285, .variationWord = 0x8000, .heightWord = 300}, 40, 1000, 180.0},
      {"negative words", {.rangeWord = -285, .heightWord = -1}, -40, -3, 0.0},
      {"variation just below a turn", {.variationWord = 0xFFFF}, 40, 0, 360.0 * 65535 / 65536},
      {"height just above a half", {.heightWord = 1398}, 40, 4660, 0.0},
      {"height just below a half", {.heightWord = 3263}, 40, 10875, 0.0},
      {"height beyond 16 bits", {.heightWord = 9832}, 40, 32770, 0.0},
      {"largest height word", {.heightWord = 32767}, 40, 109212, 0.0},
  };
  for (const Case& c : cases) {
    const auto bytes = c.record.bytes();
    const Waypoint w = decodeNavaid(bytes.data());
    EXPECT_EQ(w.range, c.range) << c.name;
    EXPECT_EQ(w.height, c.height) << c.name;
    EXPECT_DOUBLE_EQ(w.variation, c.variation) << c.name;
  }
}

TEST(DecodeFields, NavaidRecord) {
  const auto bytes = NavaidBytes{.ident = "K3L", .north = 12345, .east = 23456}.bytes();
  const Waypoint w = decodeNavaid(bytes.data());
  EXPECT_EQ(w.ident.view(), "K3L  ");
  EXPECT_DOUBLE_EQ(w.frequency, 113.90);
  EXPECT_EQ(w.north, 12345);
  EXPECT_EQ(w.east, 23456);
  EXPECT_TRUE(w.airway.empty());
  EXPECT_EQ(w.radialOut, 0);
  EXPECT_EQ(w.legDistance, 0);
}

TEST(DecodeFields, IlsFlagsSlopeAndDirection) {
  struct Case {
    const char* name;
    IlsBytes record;
    char dme;
    double slope, direction;
  };
  const Case cases[] = {
      {"dme, direction",
       {.flags = 4, .slopeWord = 546, .directionWord = 0x2000},
       'Y',
       546 / 182.04,
       8192 / 182.04},
      {"no dme", {.flags = 0, .directionWord = 0}, 'N', 546 / 182.04, 0.0},
      {"negative direction gains 360",
       {.flags = 0, .directionWord = -16384},
       'N',
       546 / 182.04,
       -16384 / 182.04 + 360},
      {"negative slope stays", {.flags = 4, .slopeWord = -546}, 'Y', -546 / 182.04, 8192 / 182.04},
      {"no direction", {.flags = 8, .directionWord = 0x2000}, 'N', 546 / 182.04, 9999.0},
      {"both flags, other bits ignored",
       {.flags = 0xFF, .directionWord = -1},
       'Y',
       546 / 182.04,
       9999.0},
  };
  for (const Case& c : cases) {
    const auto bytes = c.record.bytes();
    const IlsStation s = decodeIls(bytes.data());
    EXPECT_EQ(s.dme, c.dme) << c.name;
    EXPECT_DOUBLE_EQ(s.slope, c.slope) << c.name;
    EXPECT_DOUBLE_EQ(s.direction, c.direction) << c.name;
    EXPECT_EQ(s.range, 28) << c.name;
  }
  EXPECT_NEAR(-16384 / 182.04 + 360, 269.9978, 1e-4);
}

TEST(DecodeFields, IlsPositions) {
  const auto bytes = IlsBytes{.ident = "IK3L",
                              .north = 1000,
                              .east = 2000,
                              .touchdownNorth = 1050,
                              .touchdownEast = 2060}
                         .bytes();
  const IlsStation s = decodeIls(bytes.data());
  EXPECT_EQ(s.ident.view(), "IK3L ");
  EXPECT_DOUBLE_EQ(s.frequency, 109.10);
  EXPECT_EQ(s.north, 1000);
  EXPECT_EQ(s.east, 2000);
  EXPECT_EQ(s.touchdownNorth, 1050);
  EXPECT_EQ(s.touchdownEast, 2060);
}

// ---- blocks ---------------------------------------------------------------------------------

struct ScanRun {
  std::vector<ModelEvent> events;
  std::uint64_t steps = 0;
  std::size_t reads = 0;
};

ScanRun fastScan(const std::vector<std::uint8_t>& file, std::uint64_t steps = 0,
                 TagSearch search = availableTagSearches().back()) {
  MemoryByteInput input(file);
  RecordingSink sink;
  ScanRun run;
  run.steps = steps;
  scanSceneryBytes(input, sink, run.steps, {.search = search});
  run.events = std::move(sink.events);
  run.reads = input.reads;
  return run;
}

std::vector<std::uint64_t> recordOffsets(const ScanRun& run) {
  std::vector<std::uint64_t> offsets;
  for (const ModelEvent& e : run.events)
    if (e.kind != ModelEvent::mark) offsets.push_back(e.offset);
  return offsets;
}

TEST(BlockReading, TagsAroundTheFirstBlockEnd) {
  // Offsets 16350 and 16351 are the last two positions of block 1; 16352 and 16353 are the first
  // two of block 2.
  for (std::size_t offset : {16350u, 16351u, 16352u, 16353u}) {
    const auto file = sceneryFile(40000, {{offset, NavaidBytes{}.bytes()}});
    const ScanRun run = fastScan(file);
    EXPECT_EQ(recordOffsets(run), std::vector<std::uint64_t>{offset}) << offset;
  }
}

TEST(BlockReading, RecordsInsideRecords) {
  struct Case {
    const char* name;
    std::size_t outer, inner;
    std::vector<std::uint64_t> found;
  };
  const Case cases[] = {
      // Within one block the scan goes on behind a record, so a tag in its bytes is not seen.
      {"same block", 100, 110, {100}},
      // Bytes past position 16352 are examined again by the next block.
      {"tail in the overlap", 16340, 16355, {16340, 16355}},
      {"tail starting the next block", 16340, 16352, {16340, 16352}},
      {"inside, before the overlap", 16330, 16351, {16330}},
  };
  for (const Case& c : cases) {
    const auto inner = NavaidBytes{.ident = "IN1"}.bytes();
    auto file = sceneryFile(40000, {{c.outer, IlsBytes{}.bytes()}});
    for (std::size_t i = 0; i < 8; ++i) file[c.inner + i] = inner[i];
    EXPECT_EQ(recordOffsets(fastScan(file)), c.found) << c.name;
  }
}

TEST(BlockReading, FileEndsAfterAFullBlock) {
  // A file of 16384 + k x 16352 bytes ends with a full read; its last 32 bytes are examined by
  // one more block.
  for (std::size_t size : {16384u, 16384u + 16352u, 16384u + 3 * 16352u}) {
    const auto file =
        sceneryFile(size, {{size - 32, NavaidBytes{}.bytes()}, {size - 9, IlsBytes{}.bytes()}});
    const ScanRun run = fastScan(file);
    EXPECT_EQ(recordOffsets(run), (std::vector<std::uint64_t>{size - 32, size - 9})) << size;
    const std::size_t blocks = (size - 32) / 16352 + 1;
    EXPECT_EQ(run.steps, blocks * 16352 - 22 - 28) << size;
  }
}

TEST(BlockReading, BytesBehindTheEndAreZero) {
  const auto file = sceneryFile(1000, {{992, IlsBytes{}.bytes()}});  // 8 bytes in the file
  const ScanRun run = fastScan(file);
  ASSERT_EQ(recordOffsets(run), std::vector<std::uint64_t>{992});
  const auto& bytes = run.events.front().bytes;
  for (std::size_t i = 8; i < 29; ++i) EXPECT_EQ(bytes[i], 0) << i;
}

TEST(BlockReading, EmptyFileIsOneZeroBlock) {
  const ScanRun run = fastScan({});
  EXPECT_EQ(run.steps, 16352u);
  EXPECT_EQ(run.events.size(), 31u);  // marks at 512 to 15872
  EXPECT_EQ(run.events.back().step, 31u * 512);
}

TEST(BlockReading, StepsAndMarksGoOnAcrossFiles) {
  const ScanRun first = fastScan({}, 0);
  const ScanRun second = fastScan({}, first.steps);
  EXPECT_EQ(second.steps, 2u * 16352);
  ASSERT_FALSE(second.events.empty());
  EXPECT_EQ(second.events.front().step, 32u * 512);  // 16384 falls into the second file
}

TEST(BlockReading, LargeFileIsReadInFewLargeReads) {
  const auto file = sceneryFile(4 << 20, {});
  const ScanRun run = fastScan(file);
  EXPECT_LT(run.reads, 24u);  // 257 blocks
  EXPECT_EQ(run.steps, 257u * 16352);
}

// A file that fails on its n-th read.
class FailingInput : public MemoryByteInput {
 public:
  FailingInput(std::vector<std::uint8_t> bytes, std::size_t failingRead)
      : MemoryByteInput(std::move(bytes)), failingRead_(failingRead) {}
  std::size_t read(std::span<std::uint8_t> buffer) override {
    if (reads + 1 == failingRead_) throw RuntimeFault{5, "cannot read"};
    return MemoryByteInput::read(buffer);
  }

 private:
  std::size_t failingRead_;
};

TEST(BlockReading, ReadFailureReachesTheCaller) {
  for (std::size_t failing : {1u, 2u, 4u}) {
    FailingInput input(sceneryFile(3 << 20, {}), failing);
    RecordingSink sink;
    std::uint64_t steps = 0;
    try {
      scanSceneryBytes(input, sink, steps);
      ADD_FAILURE() << "read " << failing << " failed unnoticed";
    } catch (const RuntimeFault& fault) {
      EXPECT_EQ(fault.code, 5);
    }
  }
}

TEST(BlockReading, SinkEndingTheScanStopsTheReading) {
  // A stop thrown from the sink (the memory stop) leaves a large file half read, at once.
  struct StoppingSink : RecordingSink {
    void record(const FoundRecord&) override { throw ProgramEnd{0, {}}; }
  };
  const auto file = sceneryFile(8 << 20, {{3 << 20, NavaidBytes{}.bytes()}});
  MemoryByteInput input(file);
  StoppingSink sink;
  std::uint64_t steps = 0;
  EXPECT_THROW(scanSceneryBytes(input, sink, steps), ProgramEnd);
  EXPECT_LT(input.reads, 32u);
}

// ---- the byte-by-byte model as oracle ---------------------------------------------------------

// Filler that often looks nearly like a record, with whole records planted near block ends.
std::vector<std::uint8_t> randomScenery(std::mt19937_64& random, std::size_t size) {
  static constexpr std::uint8_t alphabet[] = {'P', 'R', ' ', ' ',  'A', 'Z',  '0',  '@',
                                              '[', '/', 0,   0xFF, 'a', 0x13, 0x90, 0xC1};
  std::vector<std::uint8_t> file(size);
  for (auto& b : file) b = alphabet[random() % std::size(alphabet)];
  const std::size_t records = size / 200 + 1;
  for (std::size_t i = 0; i < records && size > 0; ++i) {
    std::size_t offset = random() % size;
    if (i % 2 == 0) {
      const std::size_t edge = (offset / 16352 + 1) * 16352;
      offset = edge - std::min<std::size_t>(edge, random() % 64) + random() % 32;
    }
    const auto bytes = random() % 2 ? NavaidBytes{}.bytes() : IlsBytes{}.bytes();
    for (std::size_t j = 0; j < bytes.size() && offset + j < size; ++j)
      file[offset + j] = random() % 8 == 0 ? static_cast<std::uint8_t>(random()) : bytes[j];
  }
  return file;
}

TEST(FastScanAgainstModel, RandomFilesOfEdgeSizes) {
  std::mt19937_64 random(20240613);
  const std::size_t chunk = 16 * 16352 + 32;  // one large read of the scanner
  std::vector<std::size_t> sizes = {
      0,     1,     7,     100,   16351,     16352, 16353,     16383,          16384,
      16385, 32735, 32736, 32737, chunk - 1, chunk, chunk + 1, 2 * chunk - 32, 2 * chunk - 31,
      600000};
  for (int i = 0; i < 40; ++i) sizes.push_back(random() % 700000);
  std::uint64_t modelSteps = 0;
  std::vector<std::uint64_t> fastSteps(static_cast<std::size_t>(TagSearch::avx512) + 1, 0);
  std::size_t records = 0;
  for (std::size_t size : sizes) {
    const auto file = randomScenery(random, size);
    std::vector<ModelEvent> expected;
    testing::modelScan(file, modelSteps, expected);
    for (const TagSearch search : availableTagSearches()) {
      const auto s = static_cast<std::size_t>(search);
      const ScanRun run = fastScan(file, fastSteps[s], search);
      fastSteps[s] = run.steps;
      ASSERT_EQ(run.steps, modelSteps) << "size " << size << " search " << s;
      ASSERT_EQ(run.events.size(), expected.size()) << "size " << size << " search " << s;
      for (std::size_t e = 0; e < expected.size(); ++e)
        ASSERT_EQ(run.events[e], expected[e])
            << "size " << size << " search " << s << " event " << e;
    }
    for (const ModelEvent& e : expected) records += e.kind != ModelEvent::mark;
  }
  EXPECT_GT(records, 5000u);  // the inputs really hold records
  EXPECT_GE(availableTagSearches().size(), 1u);
}

// ---- the tag searches against the plain one ----------------------------------------------------

// A byte pattern written at a position: whole records and records spoilt in one byte, each
// spoilt byte one that a careless vector test (a signed compare, a wrong bit) would take.
struct Plant {
  const char* name;
  std::string_view head;  // the first eight bytes
};
constexpr Plant plants[] = {
    {"navaid",
     "P\x90\x13"
     "ABC  "},
    {"ils",
     "R\x10\x09"
     "IABC "},
    {"ils of three characters",
     "R\x10\x09"
     "ABC  "},
    {"marks and digits",
     "P\x90\x13"
     "0@Z  "},
    {"tag Q",
     "Q\x90\x13"
     "ABC  "},
    {"tag S",
     "S\x90\x13"
     "ABC  "},
    {"tag p",
     "p\x90\x13"
     "ABC  "},
    {"tag R with the high bit",
     "\xD2\x10\x09"
     "IABC "},
    {"tag P with the high bit",
     "\xD0\x90\x13"
     "ABC  "},
    {"no blank at 7",
     "P\x90\x13"
     "ABC !"},
    {"blank with the high bit at 7",
     "P\x90\x13"
     "ABC \xA0"},
    {"slash at 3",
     "P\x90\x13"
     "/BC  "},
    {"bracket at 4",
     "P\x90\x13"
     "A[C  "},
    {"digit with the high bit at 5",
     "P\x90\x13"
     "AB\xB0"
     "  "},
    {"zero at 5", std::string_view("P\x90\x13"
                                   "AB\0  ",
                                   8)},
    {"navaid with a fourth character",
     "P\x90\x13"
     "ABCD "},
    {"ils with a caret at 6",
     "R\x10\x09"
     "ABC^ "},
    {"ils with the high bit at 6",
     "R\x10\x09"
     "ABC\xC1"
     " "},
};

struct BlockFinding {
  std::vector<FoundRecord> records;
  std::uint64_t steps = 0;
};

BlockFinding searchBlock(TagSearch search, const std::vector<std::uint8_t>& block) {
  BlockFinding finding;
  finding.records.resize(maxBlockRecords);
  finding.steps = 1000;  // steps go on from the earlier blocks
  const std::size_t n =
      blockSearch(search)(block.data(), 5000000, finding.steps, finding.records.data());
  finding.records.resize(n);
  return finding;
}

void expectSameFinding(const BlockFinding& plain, const BlockFinding& other,
                       const std::vector<std::uint8_t>& block, const std::string& what) {
  ASSERT_EQ(other.steps, plain.steps) << what;
  ASSERT_EQ(other.records.size(), plain.records.size()) << what;
  for (std::size_t i = 0; i < plain.records.size(); ++i) {
    const FoundRecord &a = plain.records[i], &b = other.records[i];
    ASSERT_EQ(b.kind, a.kind) << what << " record " << i;
    ASSERT_EQ(b.offset, a.offset) << what << " record " << i;
    ASSERT_EQ(b.step, a.step) << what << " record " << i;
    ASSERT_EQ(b.bytes - block.data(), a.bytes - block.data()) << what << " record " << i;
  }
}

// A block with its padding: filler that holds no 'P' or 'R' (or, noisy, holds them often), and
// the pattern planted every 41 bytes from `phase` on, into the overlap and the padding behind
// the block, so that over the phases every position of a block holds it.
std::vector<std::uint8_t> plantedBlock(const Plant& plant, std::size_t phase, bool noisy,
                                       std::mt19937_64& random) {
  static constexpr std::uint8_t quiet[] = {' ', 'A', 'Z', '0', 0, 0xFF, 0x13, 0xD2, 'Q', 'S'};
  static constexpr std::uint8_t loud[] = {' ', ' ', 'A', 'P', 'R', 'Z', '0', 0, 0xFF, 0xD0};
  std::vector<std::uint8_t> block(sceneryBlockSize + tagSearchPadding);
  for (auto& b : block)
    b = noisy ? loud[random() % std::size(loud)] : quiet[random() % std::size(quiet)];
  for (std::size_t at = phase; at + 8 <= block.size(); at += 41)
    std::copy(plant.head.begin(), plant.head.end(),
              block.begin() + static_cast<std::ptrdiff_t>(at));
  return block;
}

TEST(TagSearchForms, AgreeWithThePlainSearchAtEveryPosition) {
  std::mt19937_64 random(26);
  const std::vector<TagSearch> searches = availableTagSearches();
  std::size_t plainRecords = 0;
  for (const Plant& plant : plants) {
    ASSERT_EQ(plant.head.size(), 8u) << plant.name;
    const auto head = bytesOf(plant.head);
    const RecordKind kind = recogniseRecord(head.data());
    for (const bool noisy : {false, true}) {
      for (std::size_t phase = 0; phase < 41; ++phase) {
        const auto block = plantedBlock(plant, phase, noisy, random);
        const BlockFinding plain = searchBlock(TagSearch::plain, block);
        if (!noisy) {
          // Alone among quiet filler, a record is found at each of its places up to 16351.
          const std::size_t expected = kind == RecordKind::none ? 0 : (16351 - phase) / 41 + 1;
          ASSERT_EQ(plain.records.size(), expected) << plant.name << " phase " << phase;
        }
        plainRecords += plain.records.size();
        for (const TagSearch search : searches) {
          const std::string what = std::string(plant.name) + (noisy ? " noisy" : "") + " phase " +
                                   std::to_string(phase) + " " + std::string(tagSearchName(search));
          expectSameFinding(plain, searchBlock(search, block), block, what);
          if (::testing::Test::HasFatalFailure()) return;
        }
      }
    }
  }
  EXPECT_GT(plainRecords, 40000u);
}

// Records as the last bytes of files of sizes around the block and piece ends: each search
// finds what the model finds, with the zeros behind the end.
TEST(TagSearchForms, RecordsAtTheEndOfAFile) {
  const std::size_t piece = 2 * sceneryBlockPositions + sceneryBlockOverlap;
  for (const std::size_t size :
       {std::size_t{16384}, std::size_t{16384 + 16352}, piece - 1, piece, piece + 1, piece + 40}) {
    for (std::size_t back = 1; back <= 40; ++back) {
      const auto navaid = NavaidBytes{}.bytes(), ils = IlsBytes{}.bytes();
      auto file = sceneryFile(size, {{size - back, back % 2 ? navaid : ils}});
      file.resize(size);
      std::uint64_t modelSteps = 0;
      std::vector<ModelEvent> expected;
      testing::modelScan(file, modelSteps, expected);
      for (const TagSearch search : availableTagSearches()) {
        MemoryByteInput input(file);
        RecordingSink sink;
        std::uint64_t steps = 0;
        scanSceneryBytes(input, sink, steps, {.search = search, .pieceBlocks = 2});
        ASSERT_EQ(steps, modelSteps) << size << " " << back << " " << tagSearchName(search);
        ASSERT_EQ(sink.events, expected) << size << " " << back << " " << tagSearchName(search);
      }
    }
  }
}

TEST(TagSearchForms, ChosenByNameWhereTheMachineHasIt) {
  const std::vector<TagSearch> available = availableTagSearches();
  EXPECT_EQ(available.front(), TagSearch::plain);
  EXPECT_EQ(chooseTagSearch(nullptr).search, available.back());
  EXPECT_EQ(chooseTagSearch("").search, available.back());
  EXPECT_TRUE(chooseTagSearch(nullptr).problem.empty());
  for (const TagSearch search : available) {
    const std::string name(tagSearchName(search));
    EXPECT_EQ(tagSearchNamed(name), search);
    const TagSearchChoice choice = chooseTagSearch(name.c_str());
    EXPECT_EQ(choice.search, search) << name;
    EXPECT_TRUE(choice.problem.empty()) << name;
  }
  for (const char* wrong : {"avx", "AVX2", "plain ", "neon"}) {
    const TagSearchChoice choice = chooseTagSearch(wrong);
    EXPECT_EQ(choice.search, available.back()) << wrong;
    EXPECT_NE(choice.problem.find("no such tag search"), std::string::npos) << wrong;
    EXPECT_NE(choice.problem.find(wrong), std::string::npos) << wrong;
  }
}

}  // namespace
}  // namespace wayplan
