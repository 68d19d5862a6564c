#include "import/data_lines.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace wayplan {

namespace {

constexpr std::size_t rawPiece = std::size_t{256} << 10;
constexpr std::size_t textPiece = std::size_t{1} << 20;
constexpr std::uint64_t progressStep = std::uint64_t{4} << 20;

}  // namespace

struct DataLines::Inflater {
  z_stream stream{};
  bool open = false;
  Inflater() {
    // 15 + 32: a gzip or zlib header, told apart by zlib itself.
    if (inflateInit2(&stream, 15 + 32) != Z_OK)
      throw DataError{0, "cannot start the decompression"};
    open = true;
  }
  ~Inflater() {
    if (open) inflateEnd(&stream);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
};

DataLines::DataLines(ByteInput& input, Progress progress)
    : input_(input), progress_(std::move(progress)), raw_(rawPiece), text_(textPiece) {}

DataLines::~DataLines() = default;

std::size_t DataLines::readRaw() {
  if (rawDone_) return 0;
  const std::size_t got = input_.read(std::span(raw_.data(), raw_.size()));
  rawStart_ = 0;
  rawEnd_ = got;
  if (got < raw_.size()) rawDone_ = true;
  fileBytes_ += got;
  if (progress_ && (fileBytes_ - reported_ >= progressStep || rawDone_)) {
    reported_ = fileBytes_;
    progress_(fileBytes_);
  }
  return got;
}

// Moves the unread part of the text to the front and adds what follows it; false when the file
// has nothing more.
bool DataLines::fill() {
  if (!started_) {
    started_ = true;
    readRaw();
    if (rawEnd_ >= 2 && raw_[0] == 0x1F && raw_[1] == 0x8B)
      inflater_ = std::make_unique<Inflater>();
  }
  const std::size_t kept = textEnd_ - textStart_;
  if (kept > 0 && textStart_ > 0) std::memmove(text_.data(), text_.data() + textStart_, kept);
  textStart_ = 0;
  textEnd_ = kept;
  if (textEnd_ == text_.size()) text_.resize(text_.size() * 2);  // a line longer than the piece

  return inflater_ ? fillInflated(kept) : fillPlain();
}

bool DataLines::fillPlain() {
  if (rawStart_ == rawEnd_ && readRaw() == 0) return false;
  const std::size_t n = std::min(rawEnd_ - rawStart_, text_.size() - textEnd_);
  std::memcpy(text_.data() + textEnd_, raw_.data() + rawStart_, n);
  rawStart_ += n;
  textEnd_ += n;
  return true;
}

// Inflates until some text has come behind the `kept` bytes.
bool DataLines::fillInflated(std::size_t kept) {
  z_stream& z = inflater_->stream;
  while (textEnd_ == kept) {
    if (rawStart_ == rawEnd_ && readRaw() == 0) {
      if (inMember_) throw DataError{lineNumber_ + 1, "the compressed file ends early"};
      return false;
    }
    if (!inMember_ && raw_[rawStart_] != 0x1F) return false;  // not another member: the end
    z.next_in = raw_.data() + rawStart_;
    z.avail_in = static_cast<uInt>(rawEnd_ - rawStart_);
    z.next_out = reinterpret_cast<Bytef*>(text_.data() + textEnd_);
    z.avail_out = static_cast<uInt>(text_.size() - textEnd_);
    const int status = inflate(&z, Z_NO_FLUSH);
    rawStart_ = rawEnd_ - z.avail_in;
    textEnd_ = text_.size() - z.avail_out;
    inMember_ = true;
    if (status == Z_STREAM_END) {
      // Another member may follow, as gzip allows.
      inMember_ = false;
      if (inflateReset(&z) != Z_OK) throw DataError{0, "cannot go on with the decompression"};
    } else if (status != Z_OK && status != Z_BUF_ERROR) {
      throw DataError{lineNumber_ + 1, "the compressed data is damaged"};
    }
  }
  return true;
}

bool DataLines::next(std::string_view& line) {
  for (;;) {
    const char* begin = text_.data() + textStart_;
    const std::size_t available = textEnd_ - textStart_;
    const void* end = available > 0 ? std::memchr(begin, '\n', available) : nullptr;
    std::size_t length = 0;
    if (end != nullptr) {
      length = static_cast<std::size_t>(static_cast<const char*>(end) - begin);
      textStart_ += length + 1;
    } else if (!textDone_) {
      if (!fill()) textDone_ = true;
      continue;
    } else {
      if (available == 0) return false;
      length = available;  // a last line without its line feed
      textStart_ = textEnd_;
    }
    if (length > 0 && begin[length - 1] == '\r') --length;
    line = std::string_view(begin, length);
    ++lineNumber_;
    return true;
  }
}

}  // namespace wayplan
