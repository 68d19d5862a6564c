#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/scan_core.h"

namespace wayplan {

// The rows of `wayplan-scan`: every record the block reading recognises, without filters.
enum class ListingStyle { csv, table };

inline constexpr std::string_view csvHeader =
    "kind,file,offset,ident,frequency,north,east,range,height,variation,touchdown_north,"
    "touchdown_east,slope,direction,dme";

// A CSV cell: quoted (inner quotes doubled) only when it holds a comma, a quote or a line break.
std::string csvField(std::string_view text);

// The header line of the aligned table, for file names up to fileWidth characters.
std::string tableHeader(std::size_t fileWidth);

// Writes the rows of one listing straight into a large buffer and hands the text to `flush`
// whenever the buffer fills up, and at `flush()`. The cells of a record are formatted once, in
// one place, for both styles.
class ListingWriter {
 public:
  using Flush = std::function<void(std::string_view)>;
  static constexpr std::size_t defaultCapacity = std::size_t{1} << 18;

  ListingWriter(ListingStyle style, std::size_t fileWidth, Flush flush,
                std::size_t capacity = defaultCapacity);
  ListingWriter(const ListingWriter&) = delete;
  ListingWriter& operator=(const ListingWriter&) = delete;

  void header();
  // The file named in the rows that follow.
  void setFile(std::string_view file);
  void row(RecordKind kind, const std::uint8_t* bytes, std::uint64_t offset);
  // The rows of these records, in order.
  void rows(std::span<const FoundRecord> records);
  void flush();

 private:
  char* room(std::size_t bytes);

  ListingStyle style_;
  std::size_t fileWidth_;
  Flush flush_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  std::string prefix_;  // the file cell with the separators around it, and padding
};

// One row (with its line feed), as the writer formats it.
std::string listingRow(ListingStyle style, std::string_view file, std::size_t fileWidth,
                       RecordKind kind, const std::uint8_t* bytes, std::uint64_t offset);

// Hands every record of a scan to a writer.
class ListingSink : public ScanSink {
 public:
  explicit ListingSink(ListingWriter& writer) : writer_(writer) {}
  void found(const ScanBatch& batch) override;

 private:
  ListingWriter& writer_;
};

}  // namespace wayplan
