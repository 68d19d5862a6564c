#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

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

// Appends one row (with its line feed) for a recognised record.
void appendListingRow(std::string& out, ListingStyle style, std::string_view file,
                      std::size_t fileWidth, RecordKind kind, const std::uint8_t* bytes,
                      std::uint64_t offset);

// Collects the rows of one file; `flush` is handed the text whenever it has grown large and
// should empty it.
class ListingSink : public ScanSink {
 public:
  ListingSink(ListingStyle style, std::string file, std::size_t fileWidth, std::string& out,
              std::function<void(std::string&)> flush)
      : style_(style),
        file_(std::move(file)),
        fileWidth_(fileWidth),
        out_(out),
        flush_(std::move(flush)) {}

  void record(RecordKind kind, const std::uint8_t* bytes, std::uint64_t offset) override;
  void progressMark(std::uint64_t) override {}

 private:
  ListingStyle style_;
  std::string file_;
  std::size_t fileWidth_;
  std::string& out_;
  std::function<void(std::string&)> flush_;
};

}  // namespace wayplan
