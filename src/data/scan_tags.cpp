#include "data/scan_tags.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <iterator>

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

// Positions looked at before the exact test: a vector search first asks whether any of this
// many positions can start a record at all, and in most data none can.
constexpr std::size_t span = 4 * window;

// Plain byte tests, for machines without the vector paths below.
struct PlainSearch {
  static constexpr bool spans = false;
  static bool quiet(const std::uint8_t*) { return false; }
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

// A position can start a record only with 'P' or 'R' (they differ in bit value 2 alone) and a
// blank 7 bytes on, which in most data is rare: ((b[k] | 2) ^ 'R') | (b[k + 7] ^ ' ') is zero
// just there, so the smallest such byte over a span says whether the span needs a closer look.
__m128i misses16(const std::uint8_t* b) {
  const __m128i head = _mm_xor_si128(_mm_or_si128(load16(b), _mm_set1_epi8(2)), _mm_set1_epi8('R'));
  return _mm_or_si128(head, _mm_xor_si128(load16(b + 7), _mm_set1_epi8(' ')));
}

struct Sse2Search {
  static constexpr bool spans = true;
  static bool quiet(const std::uint8_t* b) {
    __m128i least = misses16(b);
    for (std::size_t k = 16; k < span; k += 16) least = _mm_min_epu8(least, misses16(b + k));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(least, _mm_setzero_si128())) == 0;
  }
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

WAYPLAN_AVX2 __m256i misses32(const std::uint8_t* b) {
  const __m256i head =
      _mm256_xor_si256(_mm256_or_si256(load32(b), _mm256_set1_epi8(2)), _mm256_set1_epi8('R'));
  return _mm256_or_si256(head, _mm256_xor_si256(load32(b + 7), _mm256_set1_epi8(' ')));
}

struct Avx2Search {
  static constexpr bool spans = true;
  WAYPLAN_AVX2 static bool quiet(const std::uint8_t* b) {
    __m256i least = misses32(b);
    for (std::size_t k = 32; k < span; k += 32) least = _mm256_min_epu8(least, misses32(b + k));
    return _mm256_movemask_epi8(_mm256_cmpeq_epi8(least, _mm256_setzero_si256())) == 0;
  }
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

// AVX-512 BW: 64 positions a vector, and the byte tests give their masks directly.
#define WAYPLAN_AVX512 __attribute__((target("avx512f,avx512bw")))

WAYPLAN_AVX512 __m512i load64(const std::uint8_t* b) {
  return _mm512_loadu_si512(b);
}
WAYPLAN_AVX512 __m512i misses64(const std::uint8_t* b) {
  const __m512i head =
      _mm512_xor_si512(_mm512_or_si512(load64(b), _mm512_set1_epi8(2)), _mm512_set1_epi8('R'));
  return _mm512_or_si512(head, _mm512_xor_si512(load64(b + 7), _mm512_set1_epi8(' ')));
}
WAYPLAN_AVX512 std::uint64_t idCharacters64(__m512i x) {
  const __m512i fromZero = _mm512_sub_epi8(x, _mm512_set1_epi8('0'));
  return _mm512_cmple_epu8_mask(fromZero, _mm512_set1_epi8('Z' - '0')) |
         _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8(' '));
}

struct Avx512Search {
  static constexpr bool spans = true;
  WAYPLAN_AVX512 static bool quiet(const std::uint8_t* b) {
    const __m512i least = _mm512_min_epu8(_mm512_min_epu8(misses64(b), misses64(b + 64)),
                                          _mm512_min_epu8(misses64(b + 128), misses64(b + 192)));
    return _mm512_testn_epi8_mask(least, least) == 0;
  }
  WAYPLAN_AVX512 static std::uint64_t candidates(const std::uint8_t* b) {
    const __m512i misses = misses64(b);
    return _mm512_testn_epi8_mask(misses, misses);
  }
  WAYPLAN_AVX512 static WindowMasks records(const std::uint8_t* p) {
    const __m512i blank = _mm512_set1_epi8(' ');
    const __m512i at6 = load64(p + 6);
    const std::uint64_t common = idCharacters64(load64(p + 3)) & idCharacters64(load64(p + 4)) &
                                 idCharacters64(load64(p + 5)) &
                                 _mm512_cmpeq_epi8_mask(load64(p + 7), blank);
    const __m512i tag = load64(p);
    WindowMasks masks;
    masks.navaid = _mm512_cmpeq_epi8_mask(tag, _mm512_set1_epi8('P')) &
                   _mm512_cmpeq_epi8_mask(at6, blank) & common;
    masks.ils = _mm512_cmpeq_epi8_mask(tag, _mm512_set1_epi8('R')) & idCharacters64(at6) & common;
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
    if constexpr (Search::spans) {
      if (base % span == 0 && Search::quiet(block + base)) {
        base += span - window;
        continue;
      }
    }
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
WAYPLAN_AVX512 std::size_t searchAvx512(const std::uint8_t* block, std::uint64_t offset,
                                        std::uint64_t& steps, FoundRecord* out) {
  return searchWith<Avx512Search>(block, offset, steps, out);
}
#endif

}  // namespace

std::vector<TagSearch> availableTagSearches() {
  std::vector<TagSearch> searches{TagSearch::plain};
#if WAYPLAN_VECTOR_SEARCH
  searches.push_back(TagSearch::sse2);
  if (__builtin_cpu_supports("avx2")) searches.push_back(TagSearch::avx2);
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
    searches.push_back(TagSearch::avx512);
#endif
  return searches;
}

namespace {
constexpr std::string_view searchNames[] = {"plain", "sse2", "avx2", "avx512"};
}

std::string_view tagSearchName(TagSearch search) {
  return searchNames[static_cast<std::size_t>(search)];
}

std::optional<TagSearch> tagSearchNamed(std::string_view name) {
  for (std::size_t i = 0; i < std::size(searchNames); ++i)
    if (searchNames[i] == name) return static_cast<TagSearch>(i);
  return std::nullopt;
}

TagSearchChoice chooseTagSearch(const char* requested) {
  const std::vector<TagSearch> available = availableTagSearches();
  TagSearchChoice choice{available.back(), {}};
  if (requested == nullptr || *requested == '\0') return choice;
  const std::optional<TagSearch> named = tagSearchNamed(requested);
  if (named && std::find(available.begin(), available.end(), *named) != available.end()) {
    choice.search = *named;
    return choice;
  }
  choice.problem = std::string(tagSearchVariable) + "=" + requested +
                   (named ? ": this processor lacks it" : ": no such tag search") +
                   "; this machine offers";
  for (const TagSearch search : available)
    choice.problem += " " + std::string(tagSearchName(search));
  return choice;
}

const TagSearchChoice& chosenTagSearch() {
  static const TagSearchChoice choice = chooseTagSearch(std::getenv(tagSearchVariable));
  return choice;
}

BlockSearch blockSearch(TagSearch search) {
#if WAYPLAN_VECTOR_SEARCH
  if (search == TagSearch::avx512) return &searchAvx512;
  if (search == TagSearch::avx2) return &searchAvx2;
  if (search == TagSearch::sse2) return &searchSse2;
#endif
  (void)search;
  return &searchPlain;
}

}  // namespace wayplan
