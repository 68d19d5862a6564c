#include "data/scan_core.h"

#include <array>
#include <bit>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "platform/rounding.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace wayplan {

namespace {

// The masks of the last window of a block read a few bytes past the block's 16384 bytes.
constexpr std::size_t searchPadding = 128;

bool isIdCharacter(std::uint8_t c) {
  return c == ' ' || (c >= '0' && c <= 'Z');
}

// The tag search looks at 64 positions at a time; bit k of a mask stands for position base + k.
constexpr std::size_t window = 64;

struct WindowMasks {
  std::uint64_t navaid = 0;
  std::uint64_t ils = 0;
};

// Plain byte tests, for machines without the vector paths below.
struct PlainSearch {
  static std::uint64_t candidates(const std::uint8_t* b) {
    std::uint64_t mask = 0;
    for (std::size_t k = 0; k < window; ++k)
      if ((b[k] | 2) == 'R' && b[k + 7] == ' ') mask |= std::uint64_t{1} << k;
    return mask;
  }
  static WindowMasks records(const std::uint8_t* b) {
    WindowMasks masks;
    for (std::size_t k = 0; k < window; ++k) {
      const RecordKind kind = recogniseRecord(b + k);
      if (kind == RecordKind::navaid) masks.navaid |= std::uint64_t{1} << k;
      if (kind == RecordKind::ils) masks.ils |= std::uint64_t{1} << k;
    }
    return masks;
  }
};

#if defined(__x86_64__) && defined(__GNUC__)
#define WAYPLAN_VECTOR_SEARCH 1

__m128i load16(const std::uint8_t* b) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
}
std::uint64_t bits16(__m128i v) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(v));
}

// A blank or '0' to 'Z', 16 bytes at once.
__m128i idCharacters16(__m128i x) {
  const __m128i fromZero = _mm_sub_epi8(x, _mm_set1_epi8('0'));
  const __m128i inRange =
      _mm_cmpeq_epi8(_mm_min_epu8(fromZero, _mm_set1_epi8('Z' - '0')), fromZero);
  return _mm_or_si128(inRange, _mm_cmpeq_epi8(x, _mm_set1_epi8(' ')));
}

struct Sse2Search {
  // 'P' or 'R' (they differ in bit value 2 alone) with a blank 7 bytes on: only these can start
  // a record, and in most data they are rare.
  static std::uint64_t candidates16(const std::uint8_t* b) {
    const __m128i head = _mm_or_si128(load16(b), _mm_set1_epi8(2));
    return bits16(_mm_and_si128(_mm_cmpeq_epi8(head, _mm_set1_epi8('R')),
                                _mm_cmpeq_epi8(load16(b + 7), _mm_set1_epi8(' '))));
  }
  static std::uint64_t candidates(const std::uint8_t* b) {
    return candidates16(b) | candidates16(b + 16) << 16 | candidates16(b + 32) << 32 |
           candidates16(b + 48) << 48;
  }
  static void records16(const std::uint8_t* p, int shift, WindowMasks& masks) {
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i at6 = load16(p + 6);
    const __m128i common = _mm_and_si128(
        _mm_and_si128(idCharacters16(load16(p + 3)), idCharacters16(load16(p + 4))),
        _mm_and_si128(idCharacters16(load16(p + 5)), _mm_cmpeq_epi8(load16(p + 7), blank)));
    const __m128i tag = load16(p);
    const __m128i navaid =
        _mm_and_si128(_mm_cmpeq_epi8(tag, _mm_set1_epi8('P')), _mm_cmpeq_epi8(at6, blank));
    const __m128i ils = _mm_and_si128(_mm_cmpeq_epi8(tag, _mm_set1_epi8('R')), idCharacters16(at6));
    masks.navaid |= bits16(_mm_and_si128(navaid, common)) << shift;
    masks.ils |= bits16(_mm_and_si128(ils, common)) << shift;
  }
  static WindowMasks records(const std::uint8_t* b) {
    WindowMasks masks;
    records16(b, 0, masks);
    records16(b + 16, 16, masks);
    records16(b + 32, 32, masks);
    records16(b + 48, 48, masks);
    return masks;
  }
};

#define WAYPLAN_AVX2 __attribute__((target("avx2")))

WAYPLAN_AVX2 __m256i load32(const std::uint8_t* b) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
}
WAYPLAN_AVX2 std::uint64_t bits32(__m256i v) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
}
WAYPLAN_AVX2 __m256i idCharacters32(__m256i x) {
  const __m256i fromZero = _mm256_sub_epi8(x, _mm256_set1_epi8('0'));
  const __m256i inRange =
      _mm256_cmpeq_epi8(_mm256_min_epu8(fromZero, _mm256_set1_epi8('Z' - '0')), fromZero);
  return _mm256_or_si256(inRange, _mm256_cmpeq_epi8(x, _mm256_set1_epi8(' ')));
}

struct Avx2Search {
  WAYPLAN_AVX2 static std::uint64_t candidates32(const std::uint8_t* b) {
    const __m256i head = _mm256_or_si256(load32(b), _mm256_set1_epi8(2));
    return bits32(_mm256_and_si256(_mm256_cmpeq_epi8(head, _mm256_set1_epi8('R')),
                                   _mm256_cmpeq_epi8(load32(b + 7), _mm256_set1_epi8(' '))));
  }
  WAYPLAN_AVX2 static std::uint64_t candidates(const std::uint8_t* b) {
    return candidates32(b) | candidates32(b + 32) << 32;
  }
  WAYPLAN_AVX2 static void records32(const std::uint8_t* p, int shift, WindowMasks& masks) {
    const __m256i blank = _mm256_set1_epi8(' ');
    const __m256i at6 = load32(p + 6);
    const __m256i common = _mm256_and_si256(
        _mm256_and_si256(idCharacters32(load32(p + 3)), idCharacters32(load32(p + 4))),
        _mm256_and_si256(idCharacters32(load32(p + 5)), _mm256_cmpeq_epi8(load32(p + 7), blank)));
    const __m256i tag = load32(p);
    const __m256i navaid = _mm256_and_si256(_mm256_cmpeq_epi8(tag, _mm256_set1_epi8('P')),
                                            _mm256_cmpeq_epi8(at6, blank));
    const __m256i ils =
        _mm256_and_si256(_mm256_cmpeq_epi8(tag, _mm256_set1_epi8('R')), idCharacters32(at6));
    masks.navaid |= bits32(_mm256_and_si256(navaid, common)) << shift;
    masks.ils |= bits32(_mm256_and_si256(ils, common)) << shift;
  }
  WAYPLAN_AVX2 static WindowMasks records(const std::uint8_t* b) {
    WindowMasks masks;
    records32(b, 0, masks);
    records32(b + 32, 32, masks);
    return masks;
  }
};
#endif

struct BlockScanner {
  ScanSink& sink;
  std::uint64_t& steps;
  std::uint64_t nextMark;

  void marksUpTo(std::uint64_t step) {
    while (nextMark <= step) {
      sink.progressMark(nextMark);
      nextMark += scanProgressInterval;
    }
  }

  // Steps are counted arithmetically: only a record changes the stride, so the positions
  // between two records are added at once.
  template <class Search>
  [[gnu::always_inline]] inline void scanWith(const std::uint8_t* block, std::uint64_t offset) {
    std::size_t counted = 0;  // the positions before this one are counted
    for (std::size_t base = 0; base < sceneryBlockPositions; base += window) {
      if (counted >= base + window) continue;  // inside a record that began earlier
      std::uint64_t pending = Search::candidates(block + base);
      if (pending == 0) continue;
      const WindowMasks masks = Search::records(block + base);
      pending &= masks.navaid | masks.ils;
      if (base + window > sceneryBlockPositions)
        pending &= (std::uint64_t{1} << (sceneryBlockPositions - base)) - 1;
      if (counted > base) pending &= ~std::uint64_t{0} << (counted - base);
      while (pending != 0) {
        const std::size_t k = static_cast<std::size_t>(std::countr_zero(pending));
        const std::size_t i = base + k;
        const unsigned ils = (masks.ils >> k) & 1;
        const std::uint64_t step = steps + (i - counted) + 1;
        if (step >= nextMark) marksUpTo(step);
        sink.record(static_cast<RecordKind>(1 + ils), block + i, offset + i);
        steps = step;
        counted = i + navaidRecordSize + ils * (ilsRecordSize - navaidRecordSize);
        if (counted >= base + window) break;
        pending &= ~std::uint64_t{0} << (counted - base);
      }
    }
    if (counted < sceneryBlockPositions) steps += sceneryBlockPositions - counted;
    marksUpTo(steps);
  }

  void scanPlain(const std::uint8_t* block, std::uint64_t offset) {
    scanWith<PlainSearch>(block, offset);
  }
#if WAYPLAN_VECTOR_SEARCH
  void scanSse2(const std::uint8_t* block, std::uint64_t offset) {
    scanWith<Sse2Search>(block, offset);
  }
  WAYPLAN_AVX2 void scanAvx2(const std::uint8_t* block, std::uint64_t offset) {
    scanWith<Avx2Search>(block, offset);
  }
#endif

  using Scan = void (BlockScanner::*)(const std::uint8_t*, std::uint64_t);
  static Scan scanFor(TagSearch search) {
#if WAYPLAN_VECTOR_SEARCH
    if (search == TagSearch::avx2) return &BlockScanner::scanAvx2;
    if (search == TagSearch::sse2) return &BlockScanner::scanSse2;
#endif
    (void)search;
    return &BlockScanner::scanPlain;
  }
};

// The file in pieces of 16 blocks: piece j holds the bytes from j x 16 x 16352 on, 32 more than
// its 16 blocks step over, so that each of its blocks is whole in it. The last piece (a read that
// came back short) is zero-filled behind the end of the file. Once the file proves longer than
// one piece, a second thread reads the next pieces while this one scans, so that copying the
// file and scanning it overlap.
struct Piece {
  const std::uint8_t* bytes;
  std::uint64_t offset;
  std::size_t size;
  bool last;
};

class PieceReader {
 public:
  explicit PieceReader(ByteInput& input) : input_(input), offset_(input.position()) {
    buffers_[0].resize(pieceSize + searchPadding);
  }
  PieceReader(const PieceReader&) = delete;
  PieceReader& operator=(const PieceReader&) = delete;

  ~PieceReader() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  Piece next() {
    if (sequence_ == 0) {
      // The first piece is read here: small files never start a second thread.
      const Slot slot = readPiece(0, offset_);
      sequence_ = 1;
      if (!slot.last) {
        buffers_[1].resize(pieceSize + searchPadding);
        buffers_[2].resize(pieceSize + searchPadding);
        thread_ = std::thread([this] { readAhead(); });
      }
      return piece(0, slot);
    }
    const std::size_t index = sequence_ % buffers_.size();
    std::unique_lock lock(mutex_);
    free_[(sequence_ - 1) % buffers_.size()] = true;  // the scan is done with the piece before
    changed_.notify_all();
    changed_.wait(lock, [&] { return ready_[index] || failure_; });
    if (!ready_[index]) std::rethrow_exception(failure_);
    ready_[index] = false;
    ++sequence_;
    return piece(index, slots_[index]);
  }

 private:
  static constexpr std::size_t pieceBlocks = 16;
  static constexpr std::size_t pieceStep = pieceBlocks * sceneryBlockPositions;
  static constexpr std::size_t pieceSize = pieceStep + sceneryBlockOverlap;

  struct Slot {
    std::uint64_t offset = 0;
    std::size_t size = 0;
    bool last = false;
  };

  Slot readPiece(std::size_t index, std::uint64_t offset) {
    std::vector<std::uint8_t>& buffer = buffers_[index];
    input_.seek(offset);
    const std::size_t got = input_.read(std::span(buffer.data(), pieceSize));
    const bool last = got < pieceSize;
    if (last) {
      // Zeros behind the end, as far as the last block and the search over it reach.
      const std::size_t lastBlock =
          got < sceneryBlockSize
              ? 0
              : ((got - sceneryBlockSize) / sceneryBlockPositions + 1) * sceneryBlockPositions;
      const std::size_t end = std::min(buffer.size(), lastBlock + sceneryBlockSize + searchPadding);
      std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(got),
                buffer.begin() + static_cast<std::ptrdiff_t>(end), 0);
    }
    return {offset, got, last};
  }

  Piece piece(std::size_t index, const Slot& slot) const {
    return {buffers_[index].data(), slot.offset, slot.size, slot.last};
  }

  // Pieces 1, 2, ... into the buffers in turn; a buffer is reused once the scan has moved past
  // the piece it held.
  void readAhead() {
    try {
      for (std::size_t sequence = 1;; ++sequence) {
        const std::size_t index = sequence % buffers_.size();
        {
          std::unique_lock lock(mutex_);
          changed_.wait(lock, [&] { return free_[index] || stopping_; });
          if (stopping_) return;
          free_[index] = false;
        }
        const Slot slot = readPiece(index, offset_ + sequence * pieceStep);
        {
          std::lock_guard lock(mutex_);
          slots_[index] = slot;
          ready_[index] = true;
        }
        changed_.notify_all();
        if (slot.last) return;
      }
    } catch (...) {
      {
        std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
      }
      changed_.notify_all();
    }
  }

  ByteInput& input_;
  const std::uint64_t offset_;
  std::array<std::vector<std::uint8_t>, 3> buffers_;
  std::size_t sequence_ = 0;  // pieces handed out so far
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::array<Slot, 3> slots_{};
  std::array<bool, 3> ready_{};
  std::array<bool, 3> free_{false, true, true};  // buffer 0 holds piece 0
  bool stopping_ = false;
  std::exception_ptr failure_;
};

std::uint16_t word(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}
std::int16_t signedWord(const std::uint8_t* bytes) {
  return static_cast<std::int16_t>(word(bytes));
}

Ident recordIdent(const std::uint8_t* record) {
  return Ident(std::string_view(reinterpret_cast<const char*>(record + 3), 5));
}

}  // namespace

RecordKind recogniseRecord(const std::uint8_t* b) {
  if (b[7] != ' ' || !isIdCharacter(b[3]) || !isIdCharacter(b[4]) || !isIdCharacter(b[5]))
    return RecordKind::none;
  if (b[0] == 'P' && b[6] == ' ') return RecordKind::navaid;
  if (b[0] == 'R' && isIdCharacter(b[6])) return RecordKind::ils;
  return RecordKind::none;
}

std::vector<TagSearch> availableTagSearches() {
  std::vector<TagSearch> searches{TagSearch::plain};
#if WAYPLAN_VECTOR_SEARCH
  searches.push_back(TagSearch::sse2);
  if (__builtin_cpu_supports("avx2")) searches.push_back(TagSearch::avx2);
#endif
  return searches;
}

void scanSceneryBytes(ByteInput& input, ScanSink& sink, std::uint64_t& steps) {
  static const TagSearch fastest = availableTagSearches().back();
  scanSceneryBytes(input, sink, steps, fastest);
}

void scanSceneryBytes(ByteInput& input, ScanSink& sink, std::uint64_t& steps, TagSearch search) {
  BlockScanner scanner{sink, steps, (steps / scanProgressInterval + 1) * scanProgressInterval};
  const BlockScanner::Scan scan = BlockScanner::scanFor(search);
  PieceReader reader(input);
  for (;;) {
    const Piece piece = reader.next();
    std::size_t start = 0;
    // A block whose 16384 bytes are all here was read full, so another block follows it.
    while (start + sceneryBlockSize <= piece.size) {
      (scanner.*scan)(piece.bytes + start, piece.offset + start);
      start += sceneryBlockPositions;
    }
    if (piece.last) {
      (scanner.*scan)(piece.bytes + start, piece.offset + start);
      return;
    }
  }
}

int bcdDigits(std::uint8_t byte) {
  return (byte >> 4) * 10 + (byte & 15);
}

double recordFrequency(const std::uint8_t* record) {
  return 100 + bcdDigits(record[2]) + bcdDigits(record[1]) / 100.0;
}

std::int32_t sceneryCoordinate(std::uint8_t low, std::uint8_t high) {
  int h = high;
  if (h > 192) {
    h -= 192;
  } else if (h <= 64) {
    h += 64;
  }
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(h * 256 + low));
}

Waypoint decodeNavaid(const std::uint8_t* record) {
  Waypoint navaid;
  navaid.ident = recordIdent(record);
  navaid.frequency = recordFrequency(record);
  navaid.north = navaidNorth(record);
  navaid.east = navaidEast(record);
  navaid.variation = 360.0 * word(record + 19) / 65536;
  navaid.range = static_cast<std::int16_t>(roundHalfEven(signedWord(record + 9) / 7.121212));
  navaid.height =
      static_cast<std::int32_t>(roundHalfEven(853.2418 * signedWord(record + 21) / 256));
  return navaid;
}

IlsStation decodeIls(const std::uint8_t* record) {
  IlsStation station;
  const std::uint8_t flags = record[8];
  station.ident = recordIdent(record);
  station.frequency = recordFrequency(record);
  station.dme = (flags & 4) != 0 ? 'Y' : 'N';
  station.range = 28;
  station.slope = signedWord(record + 25) / 182.04;
  if ((flags & 8) != 0) {
    station.direction = 9999;
  } else {
    station.direction = signedWord(record + 27) / 182.04;
    if (station.direction < 0) station.direction += 360;
  }
  station.north = ilsNorth(record);
  station.east = ilsEast(record);
  station.touchdownNorth = sceneryCoordinate(record[23], record[24]);
  station.touchdownEast = sceneryCoordinate(record[19], record[20]);
  return station;
}

}  // namespace wayplan
