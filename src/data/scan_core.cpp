#include "data/scan_core.h"

#include <bit>
#include <span>
#include <vector>

#include "platform/rounding.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wayplan {

namespace {

constexpr std::size_t blocksPerRead = 16;
constexpr std::size_t readCapacity = blocksPerRead * sceneryBlockPositions + sceneryBlockOverlap;
// The tag search reads whole 64-byte strides, up to 71 bytes past its last start position.
constexpr std::size_t searchPadding = 128;

bool isIdCharacter(std::uint8_t c) {
  return c == ' ' || (c >= '0' && c <= 'Z');
}

// First index i in [from, end) where b[i] is 'P' or 'R' and b[i + 7] is a blank, or end. Only
// these can start a record ('P' and 'R' differ in bit value 2 alone).
std::size_t nextCandidate(const std::uint8_t* b, std::size_t from, std::size_t end) {
#if defined(__SSE2__)
  const __m128i two = _mm_set1_epi8(2);
  const __m128i tagR = _mm_set1_epi8('R');
  const __m128i blank = _mm_set1_epi8(' ');
  auto hits = [&](std::size_t i) -> std::uint64_t {
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i + 7));
    const __m128i match =
        _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(head, two), tagR), _mm_cmpeq_epi8(tail, blank));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(match));
  };
  for (std::size_t i = from; i < end; i += 64) {
    const std::uint64_t mask =
        hits(i) | hits(i + 16) << 16 | hits(i + 32) << 32 | hits(i + 48) << 48;
    if (mask != 0) {
      const std::size_t hit = i + static_cast<std::size_t>(std::countr_zero(mask));
      return hit < end ? hit : end;
    }
  }
  return end;
#else
  for (std::size_t i = from; i < end; ++i)
    if ((b[i] | 2) == 'R' && b[i + 7] == ' ') return i;
  return end;
#endif
}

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
  void scan(const std::uint8_t* block, std::uint64_t blockOffset) {
    std::size_t counted = 0;  // positions before this one are counted
    std::size_t from = 0;
    for (;;) {
      const std::size_t i = nextCandidate(block, from, sceneryBlockPositions);
      if (i >= sceneryBlockPositions) break;
      const RecordKind kind = recogniseRecord(block + i);
      if (kind == RecordKind::none) {
        from = i + 1;
        continue;
      }
      const std::uint64_t step = steps + (i - counted) + 1;
      marksUpTo(step);
      sink.record(kind, block + i, blockOffset + i);
      steps = step;
      counted = from = i + recordSize(kind);
      if (counted >= sceneryBlockPositions) break;
    }
    if (counted < sceneryBlockPositions) steps += sceneryBlockPositions - counted;
    marksUpTo(steps);
  }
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

void scanSceneryBytes(ByteInput& input, ScanSink& sink, std::uint64_t& steps) {
  BlockScanner scanner{sink, steps, (steps / scanProgressInterval + 1) * scanProgressInterval};
  std::vector<std::uint8_t> buffer(readCapacity + searchPadding);
  std::uint64_t base = input.position();  // file offset of buffer[0]
  std::size_t have = 0;
  bool ended = false;
  for (;;) {
    if (!ended) {
      const std::size_t wanted = readCapacity - have;
      const std::size_t got = input.read(std::span(buffer.data() + have, wanted));
      have += got;
      ended = got < wanted;
    }
    std::size_t start = 0;
    // A block whose 16384 bytes are all here was read full, so another block follows it.
    while (start + sceneryBlockSize <= have) {
      scanner.scan(buffer.data() + start, base + start);
      start += sceneryBlockPositions;
    }
    if (ended) {
      std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(have), buffer.end(), 0);
      scanner.scan(buffer.data() + start, base + start);
      return;
    }
    std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(start),
              buffer.begin() + static_cast<std::ptrdiff_t>(have), buffer.begin());
    base += start;
    have -= start;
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
