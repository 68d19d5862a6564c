#include "data/scan_tags.h"

#include <bit>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace wayplan {

namespace {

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

// Steps are counted arithmetically: only a record changes the stride, so the positions between
// two records are added at once.
template <class Search>
[[gnu::always_inline]] inline std::size_t searchWith(const std::uint8_t* block,
                                                     std::uint64_t offset, std::uint64_t& steps,
                                                     FoundRecord* out) {
  FoundRecord* const first = out;
  std::uint64_t counted = 0;  // the positions before this one are counted
  std::uint64_t stepsBefore = steps;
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
      stepsBefore += i - counted + 1;
      *out++ = {static_cast<RecordKind>(1 + ils), block + i, offset + i, stepsBefore};
      counted = i + navaidRecordSize + ils * (ilsRecordSize - navaidRecordSize);
      if (counted >= base + window) break;
      pending &= ~std::uint64_t{0} << (counted - base);
    }
  }
  if (counted < sceneryBlockPositions) stepsBefore += sceneryBlockPositions - counted;
  steps = stepsBefore;
  return static_cast<std::size_t>(out - first);
}

std::size_t searchPlain(const std::uint8_t* block, std::uint64_t offset, std::uint64_t& steps,
                        FoundRecord* out) {
  return searchWith<PlainSearch>(block, offset, steps, out);
}
#if WAYPLAN_VECTOR_SEARCH
std::size_t searchSse2(const std::uint8_t* block, std::uint64_t offset, std::uint64_t& steps,
                       FoundRecord* out) {
  return searchWith<Sse2Search>(block, offset, steps, out);
}
WAYPLAN_AVX2 std::size_t searchAvx2(const std::uint8_t* block, std::uint64_t offset,
                                    std::uint64_t& steps, FoundRecord* out) {
  return searchWith<Avx2Search>(block, offset, steps, out);
}
#endif

}  // namespace

std::vector<TagSearch> availableTagSearches() {
  std::vector<TagSearch> searches{TagSearch::plain};
#if WAYPLAN_VECTOR_SEARCH
  searches.push_back(TagSearch::sse2);
  if (__builtin_cpu_supports("avx2")) searches.push_back(TagSearch::avx2);
#endif
  return searches;
}

BlockSearch blockSearch(TagSearch search) {
#if WAYPLAN_VECTOR_SEARCH
  if (search == TagSearch::avx2) return &searchAvx2;
  if (search == TagSearch::sse2) return &searchSse2;
#endif
  (void)search;
  return &searchPlain;
}

}  // namespace wayplan
