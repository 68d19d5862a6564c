#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace wayplan::testing {

// Lines of an in-memory text with the rules of the real file layer: CRLF or LF ends a line, a
// Ctrl-Z byte ends the text, a line keeps its first 127 characters.
class MemoryTextInput : public TextInput {
 public:
  explicit MemoryTextInput(std::string_view text) : text_(text) {
    const std::size_t ctrlZ = text_.find('\x1A');
    if (ctrlZ != std::string::npos) text_.resize(ctrlZ);
  }

  std::string readLine() override {
    std::string line;
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '\n') break;
      if (c == '\r') {
        if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
        break;
      }
      if (line.size() < lineCapacity) line.push_back(c);
    }
    return line;
  }
  bool atEnd() override { return pos_ >= text_.size(); }

 private:
  std::string text_;
  std::size_t pos_ = 0;
};

// An in-memory byte file; counts the reads so tests can see how the file is taken in.
class MemoryByteInput : public ByteInput {
 public:
  explicit MemoryByteInput(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  MemoryByteInput(const std::uint8_t* data, std::size_t size) : bytes_(data, data + size) {}

  std::size_t read(std::span<std::uint8_t> buffer) override {
    ++reads;
    const std::size_t start = std::min<std::uint64_t>(position_, bytes_.size());
    const std::size_t n = std::min(buffer.size(), bytes_.size() - start);
    if (n > 0) std::memcpy(buffer.data(), bytes_.data() + start, n);
    position_ += n;
    return n;
  }
  void seek(std::uint64_t position) override { position_ = position; }
  std::uint64_t position() const override { return position_; }

  std::size_t reads = 0;

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint64_t position_ = 0;
};

}  // namespace wayplan::testing
