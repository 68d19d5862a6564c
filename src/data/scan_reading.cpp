#include <algorithm>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "data/scan_core.h"
#include "data/scan_tags.h"

namespace wayplan {

namespace {

// The file in pieces of n blocks: a piece holds the bytes from j x n x 16352 on, 32 more than
// its n blocks step over, so that each of its blocks is whole in it. The 32 bytes at the end of
// a piece start the next one, so after the first piece every read takes n x 16352 new bytes. A
// read that comes back short ends the file; the rest of the piece is zero behind it.
// The buffer starts on a page: the kernel copies into it a third faster than into the 16 bytes
// past a page where a large allocation of the C library begins.
constexpr std::align_val_t pieceAlignment{4096};
struct AlignedDelete {
  void operator()(std::uint8_t* bytes) const { ::operator delete[](bytes, pieceAlignment); }
};

class PieceReader {
 public:
  PieceReader(ByteInput& input, std::size_t blocks)
      : input_(input),
        step_(blocks * sceneryBlockPositions),
        size_(step_ + sceneryBlockOverlap),
        buffer_(new (pieceAlignment) std::uint8_t[size_ + tagSearchPadding]()),
        offset_(input.position()) {}

  const std::uint8_t* bytes() const { return buffer_.get(); }
  std::uint64_t offset() const { return offset_; }
  std::size_t size() const { return got_; }
  bool last() const { return last_; }

  // The first piece, then each next one; false when the file is done.
  bool next() {
    if (last_) return false;
    std::size_t kept = 0;
    if (started_) {
      std::copy(buffer_.get() + step_, buffer_.get() + size_, buffer_.get());
      kept = sceneryBlockOverlap;
      offset_ += step_;
    }
    started_ = true;
    got_ = kept + input_.read(std::span(buffer_.get() + kept, size_ - kept));
    last_ = got_ < size_;
    if (last_) {
      // Zeros behind the end, as far as the last block and the search over it reach.
      const std::size_t lastBlock =
          got_ < sceneryBlockSize
              ? 0
              : ((got_ - sceneryBlockSize) / sceneryBlockPositions + 1) * sceneryBlockPositions;
      const std::size_t end =
          std::min(size_ + tagSearchPadding, lastBlock + sceneryBlockSize + tagSearchPadding);
      std::fill(buffer_.get() + got_, buffer_.get() + end, 0);
    }
    return true;
  }

 private:
  ByteInput& input_;
  const std::size_t step_;
  const std::size_t size_;
  std::unique_ptr<std::uint8_t[], AlignedDelete> buffer_;
  std::uint64_t offset_;
  std::size_t got_ = 0;
  bool started_ = false;
  bool last_ = false;
};

}  // namespace

void scanSceneryBytes(ByteInput& input, ScanSink& sink, std::uint64_t& steps) {
  scanSceneryBytes(input, sink, steps, ScanReading{});
}

void scanSceneryBytes(ByteInput& input, ScanSink& sink, std::uint64_t& steps,
                      const ScanReading& reading) {
  const BlockSearch search = blockSearch(reading.search);
  const std::size_t blocks = std::max<std::size_t>(reading.pieceBlocks, 1);
  PieceReader piece(input, blocks);
  std::vector<FoundRecord> found(blocks * maxBlockRecords);
  while (piece.next()) {
    ScanBatch batch;
    batch.stepsBefore = steps;
    std::size_t count = 0;
    std::size_t start = 0;
    // A block whose 16384 bytes are all here was read full, so another block follows it; the
    // block after the last full one is read only in the last piece.
    while (start + sceneryBlockSize <= piece.size()) {
      count += search(piece.bytes() + start, piece.offset() + start, steps, found.data() + count);
      start += sceneryBlockPositions;
    }
    if (piece.last())
      count += search(piece.bytes() + start, piece.offset() + start, steps, found.data() + count);
    batch.records = std::span(found.data(), count);
    batch.stepsAfter = steps;
    sink.found(batch);
  }
}

}  // namespace wayplan
