#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace wayplan {

// A fault in a data file: the line it is on (0 when it is not on one) and what was expected.
struct DataError {
  std::uint64_t line = 0;
  std::string message;
};

// The lines of a data file that could not be read and were passed over: the first few of them,
// and how many. A file with more than one such line in a hundred is not taken at all.
struct UnreadLines {
  static constexpr std::size_t kept = 5;
  std::vector<DataError> first;
  std::uint64_t count = 0;
  void add(const DataError& error) {
    if (first.size() < kept) first.push_back(error);
    ++count;
  }
  // Throws the first fault when the lines passed over are too many of `read` lines.
  void check(std::uint64_t read) const {
    if (count > 0 && count * 100 > read) throw first.front();
  }
};

// The lines of a data file, plain or gzip-compressed (told by its first two bytes), read in
// large pieces so that a file of some hundred megabytes takes well under a second. A line ends
// at a line feed; a carriage return before it is dropped. `progress` is told the bytes of the
// file read so far, a few times a second's worth of reading.
class DataLines {
 public:
  using Progress = std::function<void(std::uint64_t fileBytes)>;
  explicit DataLines(ByteInput& input, Progress progress = {});
  ~DataLines();
  DataLines(const DataLines&) = delete;
  DataLines& operator=(const DataLines&) = delete;

  // The next line, valid until the next call; false at the end of the file. A damaged
  // compressed file throws DataError.
  bool next(std::string_view& line);
  // The number of the line `next` gave last, from 1.
  std::uint64_t lineNumber() const { return lineNumber_; }

 private:
  bool fill();
  bool fillPlain();
  bool fillInflated(std::size_t kept);
  std::size_t readRaw();

  struct Inflater;
  ByteInput& input_;
  Progress progress_;
  std::unique_ptr<Inflater> inflater_;
  std::vector<std::uint8_t> raw_;
  std::size_t rawStart_ = 0, rawEnd_ = 0;
  bool rawDone_ = false;
  std::uint64_t fileBytes_ = 0;
  std::uint64_t reported_ = 0;
  std::vector<char> text_;
  std::size_t textStart_ = 0, textEnd_ = 0;
  bool textDone_ = false;
  bool started_ = false;
  bool inMember_ = false;
  std::uint64_t lineNumber_ = 0;
};

}  // namespace wayplan
