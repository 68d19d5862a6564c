#include "platform/terminal/charset.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace wayplan {

namespace {

// The arms of a line character, so that single, heavy and double lines meet the same way.
enum Arms : unsigned { up = 1, down = 2, left = 4, right = 8 };

constexpr char32_t boxBlock = U'\u2500';
constexpr std::size_t boxBlockSize = 0x80;

// The arms of each character of the box drawing block.
constexpr std::array<std::uint8_t, boxBlockSize> boxBlockArms = [] {
  std::array<std::uint8_t, boxBlockSize> table{};
  const auto set = [&table](char32_t first, char32_t last, unsigned arms) {
    for (char32_t ch = first; ch <= last; ++ch)
      table[ch - boxBlock] = static_cast<std::uint8_t>(arms);
  };
  const auto setEach = [&set](std::initializer_list<char32_t> chars, unsigned arms) {
    for (const char32_t ch : chars) set(ch, ch, arms);
  };
  set(U'\u2500', U'\u257F', up | down | left | right);  // dashes, diagonals
  // The many tees and crossings of the block: told apart by their ranges.
  set(U'\u251C', U'\u2523', up | down | right);
  set(U'\u2524', U'\u252B', up | down | left);
  set(U'\u252C', U'\u2533', left | right | down);
  set(U'\u2534', U'\u253B', left | right | up);
  set(U'\u253C', U'\u254B', up | down | left | right);
  set(U'\u255E', U'\u2560', up | down | right);
  set(U'\u2561', U'\u2563', up | down | left);
  set(U'\u2564', U'\u2566', left | right | down);
  set(U'\u2567', U'\u2569', left | right | up);
  set(U'\u256A', U'\u256C', up | down | left | right);
  setEach({U'\u2500', U'\u2501', U'\u2550', U'\u2574', U'\u2576', U'\u2578', U'\u257A', U'\u257C',
           U'\u257E'},
          left | right);
  setEach({U'\u2502', U'\u2503', U'\u2551', U'\u2575', U'\u2577', U'\u2579', U'\u257B', U'\u257D',
           U'\u257F'},
          up | down);
  setEach({U'\u250C', U'\u250F', U'\u2552', U'\u2553', U'\u2554', U'\u256D'}, down | right);
  setEach({U'\u2510', U'\u2513', U'\u2555', U'\u2556', U'\u2557', U'\u256E'}, down | left);
  setEach({U'\u2514', U'\u2517', U'\u2558', U'\u2559', U'\u255A', U'\u2570'}, up | right);
  setEach({U'\u2518', U'\u251B', U'\u255B', U'\u255C', U'\u255D', U'\u256F'}, up | left);
  return table;
}();

// The arms of a line character; 0 for any other character.
unsigned boxArms(char32_t ch) {
  if (ch < boxBlock || ch >= boxBlock + boxBlockSize) return 0;
  return boxBlockArms[ch - boxBlock];
}

// DEC special graphics: the characters that stand for each shape once shifted in.
char lineDrawingFor(unsigned arms) {
  switch (arms) {
    case left | right:
      return 'q';
    case up | down:
      return 'x';
    case down | right:
      return 'l';
    case down | left:
      return 'k';
    case up | right:
      return 'm';
    case up | left:
      return 'j';
    case up | down | right:
      return 't';
    case up | down | left:
      return 'u';
    case left | right | down:
      return 'w';
    case left | right | up:
      return 'v';
    default:
      return 'n';
  }
}

char asciiFor(unsigned arms) {
  if (arms == (left | right)) return '-';
  if (arms == (up | down)) return '|';
  return '+';
}

// Eighths of a block element's cell that its foreground covers.
int blockCover(char32_t ch) {
  if (ch == U'\u2580' || ch == U'\u2590' || ch == U'\u259A' || ch == U'\u259E') return 4;
  if (ch >= U'\u2581' && ch <= U'\u2588') return static_cast<int>(ch - U'\u2580');
  if (ch >= U'\u2589' && ch <= U'\u258F') return static_cast<int>(U'\u2590' - ch);
  if (ch == U'\u2594' || ch == U'\u2595') return 1;
  if (ch == U'\u2596' || ch == U'\u2597' || ch == U'\u2598' || ch == U'\u259D') return 2;
  if (ch == U'\u2599' || ch == U'\u259B' || ch == U'\u259C' || ch == U'\u259F') return 6;
  return -1;
}

struct LookAlike {
  char32_t ch;
  char lineDrawing;  // 0: none in that set
  char ascii;
};
constexpr LookAlike lookAlikes[] = {
    {U'\u2022', '~', 'o'}, {U'\u2219', '~', '.'}, {U'\u00B7', '~', '.'}, {U'\u25C6', '`', '*'},
    {U'\u00B0', 'f', 'o'}, {U'\u00B1', 'g', '+'}, {U'\u2264', 'y', '<'}, {U'\u2265', 'z', '>'},
    {U'\u03C0', '{', 'p'}, {U'\u2260', '|', '#'}, {U'\u00A3', '}', 'L'}, {U'\u2591', 'a', ':'},
    {U'\u2592', 'a', '%'}, {U'\u2593', 'a', '#'}, {U'\u00A0', 0, ' '},   {U'\u2190', 0, '<'},
    {U'\u2192', 0, '>'},   {U'\u2191', 0, '^'},   {U'\u2193', 0, 'v'},
};

}  // namespace

bool localeIsUtf8(const char* lcAll, const char* lcCtype, const char* lang) {
  const char* name = nullptr;
  for (const char* candidate : {lcAll, lcCtype, lang})
    if (candidate && *candidate) {
      name = candidate;
      break;
    }
  if (!name) return false;
  std::string folded;
  for (const char* p = name; *p; ++p)
    if (*p != '-' && *p != '_')
      folded += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  return folded.find("utf8") != std::string::npos;
}

bool environmentLocaleIsUtf8() {
  return localeIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}

NarrowCell narrowCell(const TermCell& cell, TermCharset charset) {
  const char32_t ch = cell.ch;
  if (charset == TermCharset::utf8 || (ch >= 0x20 && ch < 0x7F)) return {cell, false};
  const bool dec = charset == TermCharset::lineDrawing;
  if (const unsigned arms = boxArms(ch)) {
    if (dec) return {TermCell{static_cast<char32_t>(lineDrawingFor(arms)), cell.fg, cell.bg}, true};
    return {TermCell{static_cast<char32_t>(asciiFor(arms)), cell.fg, cell.bg}, false};
  }
  if (const int cover = blockCover(ch); cover >= 0) {
    const std::uint8_t color = cover >= 4 ? cell.fg : cell.bg;
    return {TermCell{U' ', color, color}, false};
  }
  const auto* alike = std::find_if(std::begin(lookAlikes), std::end(lookAlikes),
                                   [ch](const LookAlike& l) { return l.ch == ch; });
  if (alike != std::end(lookAlikes)) {
    if (dec && alike->lineDrawing)
      return {TermCell{static_cast<char32_t>(alike->lineDrawing), cell.fg, cell.bg}, true};
    return {TermCell{static_cast<char32_t>(alike->ascii), cell.fg, cell.bg}, false};
  }
  return {TermCell{U'?', cell.fg, cell.bg}, false};
}

}  // namespace wayplan
