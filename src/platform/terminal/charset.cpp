#include "platform/terminal/charset.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace wayplan {

namespace {

// The arms of a line character, so that single, heavy and double lines meet the same way.
enum Arms : unsigned { up = 1, down = 2, left = 4, right = 8 };

unsigned boxArms(char32_t ch) {
  switch (ch) {
    case U'\u2500':
    case U'\u2501':
    case U'\u2550':
    case U'\u2574':
    case U'\u2576':
    case U'\u2578':
    case U'\u257A':
    case U'\u257C':
    case U'\u257E':
      return left | right;
    case U'\u2502':
    case U'\u2503':
    case U'\u2551':
    case U'\u2575':
    case U'\u2577':
    case U'\u2579':
    case U'\u257B':
    case U'\u257D':
    case U'\u257F':
      return up | down;
    case U'\u250C':
    case U'\u250F':
    case U'\u2552':
    case U'\u2553':
    case U'\u2554':
    case U'\u256D':
      return down | right;
    case U'\u2510':
    case U'\u2513':
    case U'\u2555':
    case U'\u2556':
    case U'\u2557':
    case U'\u256E':
      return down | left;
    case U'\u2514':
    case U'\u2517':
    case U'\u2558':
    case U'\u2559':
    case U'\u255A':
    case U'\u2570':
      return up | right;
    case U'\u2518':
    case U'\u251B':
    case U'\u255B':
    case U'\u255C':
    case U'\u255D':
    case U'\u256F':
      return up | left;
    default:
      break;
  }
  // The many tees and crossings of the block: told apart by their ranges.
  if (ch >= U'\u251C' && ch <= U'\u2523') return up | down | right;
  if (ch >= U'\u2524' && ch <= U'\u252B') return up | down | left;
  if (ch >= U'\u252C' && ch <= U'\u2533') return left | right | down;
  if (ch >= U'\u2534' && ch <= U'\u253B') return left | right | up;
  if (ch >= U'\u253C' && ch <= U'\u254B') return up | down | left | right;
  if (ch >= U'\u255E' && ch <= U'\u2560') return up | down | right;
  if (ch >= U'\u2561' && ch <= U'\u2563') return up | down | left;
  if (ch >= U'\u2564' && ch <= U'\u2566') return left | right | down;
  if (ch >= U'\u2567' && ch <= U'\u2569') return left | right | up;
  if (ch >= U'\u256A' && ch <= U'\u256C') return up | down | left | right;
  if (ch >= U'\u2500' && ch <= U'\u257F') return up | down | left | right;  // dashes, diagonals
  return 0;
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
