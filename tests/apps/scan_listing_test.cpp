#include <gtest/gtest.h>

#include <array>
#include <random>

#include "apps/scan_listing.h"
#include "apps/scan_listing_reference.h"
#include "data/memory_inputs.h"
#include "data/scenery_bytes.h"

namespace wayplan {
namespace {

using testing::referenceRow;

constexpr ListingStyle styles[] = {ListingStyle::csv, ListingStyle::table};

// A recognisable record of the kind with the given bytes written over it.
std::array<std::uint8_t, 29> record(RecordKind kind) {
  std::array<std::uint8_t, 29> bytes{};
  const auto base =
      kind == RecordKind::navaid ? testing::NavaidBytes{}.bytes() : testing::IlsBytes{}.bytes();
  std::copy(base.begin(), base.end(), bytes.begin());
  return bytes;
}

void expectSameRows(RecordKind kind, const std::uint8_t* bytes, std::uint64_t offset,
                    const std::string& what) {
  for (const ListingStyle style : styles) {
    ASSERT_EQ(listingRow(style, "a.bgl", 9, kind, bytes, offset),
              referenceRow(style, "a.bgl", 9, kind, bytes, offset))
        << what;
  }
}

// Every value of each word that a fixed-point cell is made from, against printf's digits.
TEST(ListingFormat, EveryWordOfTheFixedPointCells) {
  struct Field {
    const char* name;
    RecordKind kind;
    std::size_t at;      // first byte of the word
    std::uint8_t flags;  // ILS byte 8
  };
  const Field fields[] = {
      {"frequency digits", RecordKind::navaid, 1, 0},
      {"variation", RecordKind::navaid, 19, 0},
      {"range and height", RecordKind::navaid, 9, 0},
      {"height", RecordKind::navaid, 21, 0},
      {"slope", RecordKind::ils, 25, 0},
      {"direction", RecordKind::ils, 27, 0},
      {"direction not given", RecordKind::ils, 27, 8},
      {"touchdown east", RecordKind::ils, 19, 4},
  };
  for (const Field& f : fields) {
    auto bytes = record(f.kind);
    if (f.kind == RecordKind::ils) bytes[8] = f.flags;
    for (unsigned w = 0; w < 65536; ++w) {
      bytes[f.at] = static_cast<std::uint8_t>(w);
      bytes[f.at + 1] = static_cast<std::uint8_t>(w >> 8);
      expectSameRows(f.kind, bytes.data(), w, std::string(f.name) + " " + std::to_string(w));
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(ListingFormat, RandomRecordsBothStyles) {
  std::mt19937_64 random(515);
  for (int i = 0; i < 200000; ++i) {
    const RecordKind kind = i % 2 ? RecordKind::ils : RecordKind::navaid;
    auto bytes = record(kind);
    for (std::size_t k = 0; k < bytes.size(); ++k)
      if (k < 3 || k > 7) bytes[k] = static_cast<std::uint8_t>(random());
    // Blanks anywhere in the ident, trailing ones cut.
    for (std::size_t k = 3; k < 7; ++k)
      bytes[k] = random() % 3 ? static_cast<std::uint8_t>('0' + random() % 43) : ' ';
    if (kind == RecordKind::navaid) bytes[6] = ' ';
    expectSameRows(kind, bytes.data(), random() >> (random() % 64), "record " + std::to_string(i));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(ListingFormat, FileCellsAndWidths) {
  struct Case {
    const char* name;
    std::string_view file;
    std::size_t width;
  };
  const Case cases[] = {
      {"plain", "scenery/a.bgl", 13},
      {"narrower than the column", "b", 20},
      {"comma and quotes are quoted in csv", "x, \"y\".bgl", 10},
      {"line break", "two\nlines", 9},
      {"wider than the column", "a-very-long-name.bgl", 4},
  };
  for (const Case& c : cases)
    for (const ListingStyle style : styles)
      for (const RecordKind kind : {RecordKind::navaid, RecordKind::ils}) {
        const auto bytes = record(kind);
        EXPECT_EQ(listingRow(style, c.file, c.width, kind, bytes.data(), 123456789012ull),
                  referenceRow(style, c.file, c.width, kind, bytes.data(), 123456789012ull))
            << c.name;
      }
}

TEST(ListingFormat, HeaderLines) {
  EXPECT_EQ(tableHeader(4),
            "kind   file       offset ident   freq  north   east range  height variation "
            "td_north  td_east     slope direction dme");
  EXPECT_EQ(tableHeader(6).substr(0, 20), "kind   file         ");
  EXPECT_EQ(csvField("a,b"), "\"a,b\"");
  EXPECT_EQ(csvField("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(csvField("plain"), "plain");
}

// A small buffer hands the text out in many pieces; together they are the rows in order.
TEST(ListingWriter, FlushesWhenFullWithoutLosingOrSplittingRows) {
  std::vector<std::uint8_t> file(200000, 0);
  for (std::size_t at = 0; at + 40 < file.size(); at += 97) {
    const auto bytes = record(at % 2 ? RecordKind::ils : RecordKind::navaid);
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
  }
  for (const ListingStyle style : styles) {
    std::string expected;
    std::vector<std::string> flushes;
    ListingWriter writer(
        style, 8, [&](std::string_view text) { flushes.emplace_back(text); }, 4096);
    writer.header();
    writer.setFile("f.bgl");
    expected = (style == ListingStyle::csv ? std::string(csvHeader) : tableHeader(8)) + "\n";
    testing::MemoryByteInput input(file);
    // The same rows a batch at a time, as wayplan-scan writes them.
    std::vector<std::string> batchFlushes;
    ListingWriter batchWriter(
        style, 8, [&](std::string_view text) { batchFlushes.emplace_back(text); }, 4096);
    batchWriter.header();
    batchWriter.setFile("f.bgl");
    struct Rows : ScanSink {
      ListingWriter* writer;
      ListingWriter* batchWriter;
      std::string* expected;
      ListingStyle style;
      void found(const ScanBatch& batch) override {
        for (const FoundRecord& r : batch.records) {
          writer->row(r.kind, r.bytes, r.offset);
          *expected += referenceRow(style, "f.bgl", 8, r.kind, r.bytes, r.offset);
        }
        batchWriter->rows(batch.records);
      }
    } rows;
    rows.writer = &writer;
    rows.batchWriter = &batchWriter;
    rows.expected = &expected;
    rows.style = style;
    std::uint64_t steps = 0;
    scanSceneryBytes(input, rows, steps);
    writer.flush();
    batchWriter.flush();
    for (const auto* pieces : {&flushes, &batchFlushes}) {
      std::string joined;
      for (const std::string& piece : *pieces) {
        EXPECT_LE(piece.size(), 4096u);
        EXPECT_EQ(piece.back(), '\n');
        joined += piece;
      }
      EXPECT_GT(pieces->size(), 10u);
      EXPECT_EQ(joined, expected);
    }
  }
}

}  // namespace
}  // namespace wayplan
