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

// The tag search looks at a span of 256 positions at a time, as four windows of 64; bit k of a
// window's mask stands for position base + k.
constexpr std::size_t window = 64;
constexpr std::size_t span = 4 * window;
using SpanMasks = std::uint64_t[span / window];
// A block's examined positions lie in 64 spans (the last one partly).
constexpr std::size_t spansInBlock = (sceneryBlockPositions + span - 1) / span;
static_assert(spansInBlock <= 64);

// The records that start in a window, by kind.
struct WindowMasks {
  std::uint64_t navaid = 0;
  std::uint64_t ils = 0;
};

// Whether a span has candidates, and bit w set when its window w has. Each mask passes
// through an empty asm first: else the compiler made the tests vector ones that read the masks
// back from memory, too early for the stores to be forwarded, and lost a tenth of the scan of
// a dense file.
[[gnu::always_inline]] inline std::uint64_t anyOf(const SpanMasks& masks) {
  static_assert(std::size(SpanMasks{}) == 4);
  std::uint64_t m0 = masks[0], m1 = masks[1], m2 = masks[2], m3 = masks[3];
  asm("" : "+r"(m0), "+r"(m1), "+r"(m2), "+r"(m3));
  return m0 | m1 | m2 | m3;
}
[[gnu::always_inline]] inline unsigned windowsOf(const SpanMasks& masks) {
  std::uint64_t m0 = masks[0], m1 = masks[1], m2 = masks[2], m3 = masks[3];
  asm("" : "+r"(m0), "+r"(m1), "+r"(m2), "+r"(m3));
  return static_cast<unsigned>(m0 != 0) | static_cast<unsigned>(m1 != 0) << 1 |
         static_cast<unsigned>(m2 != 0) << 2 | static_cast<unsigned>(m3 != 0) << 3;
}

// A position can start a record only with 'P' or 'R' (they differ in bit value 2 alone) there
// and a blank 7 bytes on, which in most data is rare: these candidates are found a span at a
// time, and only they get the exact test. In a vector, the byte ((b[k] | 2) ^ 'R') |
// (b[k + 7] ^ ' ') is zero just at a candidate, which AVX-512 makes in two steps. (Testing the
// smallest of these bytes over a span first, before the masks, measured slower in files dense
// with records and no faster in random bytes.)

// The exact test of one position, as recogniseRecord, without branches: in dense files the
// kind of the next record is as good as random.
[[gnu::always_inline]] inline unsigned idCharacter(std::uint8_t c) {
  return (c == ' ') | (static_cast<std::uint8_t>(c - '0') <= 'Z' - '0');
}
[[gnu::always_inline]] inline unsigned candidateKind(const std::uint8_t* b) {
  const unsigned common = (b[7] == ' ') & idCharacter(b[3]) & idCharacter(b[4]) & idCharacter(b[5]);
  const unsigned navaid = (b[0] == 'P') & (b[6] == ' ');
  const unsigned ils = (b[0] == 'R') & idCharacter(b[6]);
  return common * (navaid * static_cast<unsigned>(RecordKind::navaid) +
                   ils * static_cast<unsigned>(RecordKind::ils));
}

// Plain byte tests, for machines without the vector forms below.
struct PlainSearch {
  static std::uint64_t candidates(const std::uint8_t* b, SpanMasks& masks) {
    for (std::size_t w = 0; w < std::size(masks); ++w) {
      std::uint64_t mask = 0;
      for (std::size_t k = 0; k < window; ++k) {
        const std::uint8_t* p = b + w * window + k;
        mask |= static_cast<std::uint64_t>(((p[0] | 2) == 'R') & (p[7] == ' ')) << k;
      }
      masks[w] = mask;
    }
    return anyOf(masks);
  }
  // The records among a window's candidates.
  static WindowMasks exact(const std::uint8_t* b, std::uint64_t candidates) {
    WindowMasks masks;
    for (; candidates != 0; candidates &= candidates - 1) {
      const int k = std::countr_zero(candidates);
      const unsigned kind = candidateKind(b + k);
      masks.navaid |= std::uint64_t{kind == static_cast<unsigned>(RecordKind::navaid)} << k;
      masks.ils |= std::uint64_t{kind == static_cast<unsigned>(RecordKind::ils)} << k;
    }
    return masks;
  }
};

#if defined(__x86_64__) && defined(__GNUC__)
#define WAYPLAN_VECTOR_SEARCH 1

__m128i load16(const std::uint8_t* b) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
}
// The candidates of 16 positions, a bit each.
std::uint64_t candidates16(const std::uint8_t* b) {
  const __m128i head = _mm_or_si128(load16(b), _mm_set1_epi8(2));
  return static_cast<std::uint32_t>(
      _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(head, _mm_set1_epi8('R')),
                                      _mm_cmpeq_epi8(load16(b + 7), _mm_set1_epi8(' ')))));
}

// A blank or '0' to 'Z', 16 bytes at once.
__m128i idCharacters16(__m128i x) {
  const __m128i fromZero = _mm_sub_epi8(x, _mm_set1_epi8('0'));
  const __m128i inRange =
      _mm_cmpeq_epi8(_mm_min_epu8(fromZero, _mm_set1_epi8('Z' - '0')), fromZero);
  return _mm_or_si128(inRange, _mm_cmpeq_epi8(x, _mm_set1_epi8(' ')));
}

// The exact tests of 16 positions, for the windows with candidates: in files packed with
// records a window holds several, and the vector tests them all at once.
void exact16(const std::uint8_t* p, int shift, WindowMasks& masks) {
  const __m128i blank = _mm_set1_epi8(' ');
  const __m128i at6 = load16(p + 6);
  const __m128i common = _mm_and_si128(
      _mm_and_si128(idCharacters16(load16(p + 3)), idCharacters16(load16(p + 4))),
      _mm_and_si128(idCharacters16(load16(p + 5)), _mm_cmpeq_epi8(load16(p + 7), blank)));
  const __m128i tag = load16(p);
  const __m128i navaid =
      _mm_and_si128(_mm_cmpeq_epi8(tag, _mm_set1_epi8('P')), _mm_cmpeq_epi8(at6, blank));
  const __m128i ils = _mm_and_si128(_mm_cmpeq_epi8(tag, _mm_set1_epi8('R')), idCharacters16(at6));
  masks.navaid |=
      std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_and_si128(navaid, common)))}
      << shift;
  masks.ils |=
      std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_and_si128(ils, common)))}
      << shift;
}

struct Sse2Search {
  static WindowMasks exact(const std::uint8_t* b, std::uint64_t) {
    WindowMasks masks;
    for (int k = 0; k < 64; k += 16) exact16(b + k, k, masks);
    return masks;
  }
  static std::uint64_t candidates(const std::uint8_t* b, SpanMasks& masks) {
    for (std::size_t w = 0; w < std::size(masks); ++w) {
      const std::uint8_t* p = b + w * window;
      masks[w] = candidates16(p) | candidates16(p + 16) << 16 | candidates16(p + 32) << 32 |
                 candidates16(p + 48) << 48;
    }
    return anyOf(masks);
  }
};

#define WAYPLAN_AVX2 __attribute__((target("avx2")))

WAYPLAN_AVX2 __m256i load32(const std::uint8_t* b) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
}
WAYPLAN_AVX2 std::uint64_t candidates32(const std::uint8_t* b) {
  const __m256i head = _mm256_or_si256(load32(b), _mm256_set1_epi8(2));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(
      _mm256_and_si256(_mm256_cmpeq_epi8(head, _mm256_set1_epi8('R')),
                       _mm256_cmpeq_epi8(load32(b + 7), _mm256_set1_epi8(' ')))));
}

WAYPLAN_AVX2 __m256i idCharacters32(__m256i x) {
  const __m256i fromZero = _mm256_sub_epi8(x, _mm256_set1_epi8('0'));
  const __m256i inRange =
      _mm256_cmpeq_epi8(_mm256_min_epu8(fromZero, _mm256_set1_epi8('Z' - '0')), fromZero);
  return _mm256_or_si256(inRange, _mm256_cmpeq_epi8(x, _mm256_set1_epi8(' ')));
}

WAYPLAN_AVX2 void exact32(const std::uint8_t* p, int shift, WindowMasks& masks) {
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
  masks.navaid |= std::uint64_t{static_cast<std::uint32_t>(
                      _mm256_movemask_epi8(_mm256_and_si256(navaid, common)))}
                  << shift;
  masks.ils |=
      std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(ils, common)))}
      << shift;
}

struct Avx2Search {
  WAYPLAN_AVX2 static WindowMasks exact(const std::uint8_t* b, std::uint64_t) {
    WindowMasks masks;
    exact32(b, 0, masks);
    exact32(b + 32, 32, masks);
    return masks;
  }
  WAYPLAN_AVX2 static std::uint64_t window(const std::uint8_t* b) {
    return candidates32(b) | candidates32(b + 32) << 32;
  }
  WAYPLAN_AVX2 static std::uint64_t candidates(const std::uint8_t* b, SpanMasks& masks) {
    masks[0] = window(b);
    masks[1] = window(b + 64);
    masks[2] = window(b + 128);
    masks[3] = window(b + 192);
    return anyOf(masks);
  }
};

// AVX-512 BW: a window a vector, and the byte tests give their masks directly.
#define WAYPLAN_AVX512 __attribute__((target("avx512f,avx512bw")))

WAYPLAN_AVX512 __m512i misses64(const std::uint8_t* b) {
  const __m512i head = _mm512_xor_si512(_mm512_or_si512(_mm512_loadu_si512(b), _mm512_set1_epi8(2)),
                                        _mm512_set1_epi8('R'));
  return _mm512_or_si512(head, _mm512_xor_si512(_mm512_loadu_si512(b + 7), _mm512_set1_epi8(' ')));
}

WAYPLAN_AVX512 std::uint64_t idCharacters64(__m512i x) {
  const __m512i fromZero = _mm512_sub_epi8(x, _mm512_set1_epi8('0'));
  return _mm512_cmple_epu8_mask(fromZero, _mm512_set1_epi8('Z' - '0')) |
         _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8(' '));
}

struct Avx512Search {
  WAYPLAN_AVX512 static WindowMasks exact(const std::uint8_t* p, std::uint64_t) {
    const __m512i blank = _mm512_set1_epi8(' ');
    const __m512i at6 = _mm512_loadu_si512(p + 6);
    const std::uint64_t common = idCharacters64(_mm512_loadu_si512(p + 3)) &
                                 idCharacters64(_mm512_loadu_si512(p + 4)) &
                                 idCharacters64(_mm512_loadu_si512(p + 5)) &
                                 _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p + 7), blank);
    const __m512i tag = _mm512_loadu_si512(p);
    WindowMasks masks;
    masks.navaid = _mm512_cmpeq_epi8_mask(tag, _mm512_set1_epi8('P')) &
                   _mm512_cmpeq_epi8_mask(at6, blank) & common;
    masks.ils = _mm512_cmpeq_epi8_mask(tag, _mm512_set1_epi8('R')) & idCharacters64(at6) & common;
    return masks;
  }
  WAYPLAN_AVX512 static std::uint64_t candidates(const std::uint8_t* b, SpanMasks& masks) {
    const __m512i m0 = misses64(b), m1 = misses64(b + 64), m2 = misses64(b + 128),
                  m3 = misses64(b + 192);
    masks[0] = _mm512_testn_epi8_mask(m0, m0);
    masks[1] = _mm512_testn_epi8_mask(m1, m1);
    masks[2] = _mm512_testn_epi8_mask(m2, m2);
    masks[3] = _mm512_testn_epi8_mask(m3, m3);
    return anyOf(masks);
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
  std::size_t counted = 0;  // the positions before this one are counted
  std::uint64_t stepsBefore = steps;
  // First the candidates of every span, then the spans that hold any, in order: a file dense
  // with records has one in a span every few, and a test for each span whether it holds one
  // would be mispredicted about once a record.
  SpanMasks masks[spansInBlock];
  std::uint64_t spans = 0;
  for (std::size_t s = 0; s < spansInBlock; ++s)
    spans |= std::uint64_t{Search::candidates(block + s * span, masks[s]) != 0} << s;
  while (spans != 0) {
    const auto s = static_cast<std::size_t>(std::countr_zero(spans));
    spans &= spans - 1;
    const std::size_t base = s * span;
    // The windows with candidates, taken in order: mostly one, so that the loops below run a
    // predictable once.
    unsigned windows = windowsOf(masks[s]);
    while (windows != 0) {
      const auto w = static_cast<std::size_t>(std::countr_zero(windows));
      windows &= windows - 1;
      const std::size_t from = base + w * window;
      std::uint64_t pending = masks[s][w];
      if (from + window > sceneryBlockPositions)
        pending &= (std::uint64_t{1} << (sceneryBlockPositions - from)) - 1;
      // Not inside a record that began earlier.
      const std::size_t inside = counted > from ? std::min(counted - from, window) : 0;
      pending &= inside == window ? 0 : ~std::uint64_t{0} << (inside & (window - 1));
      if (pending == 0) continue;
      const WindowMasks found = Search::exact(block + from, pending);
      pending &= found.navaid | found.ils;
      while (pending != 0) {
        const auto k = static_cast<std::size_t>(std::countr_zero(pending));
        const std::size_t i = from + k;
        const auto ils = static_cast<unsigned>((found.ils >> k) & 1);
        stepsBefore += i - counted + 1;
        *out++ = {static_cast<RecordKind>(1 + ils), block + i, offset + i, stepsBefore};
        counted = i + navaidRecordSize + ils * (ilsRecordSize - navaidRecordSize);
        if (counted >= from + window) break;
        pending &= ~std::uint64_t{0} << (counted - from);
      }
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
