#include "import/place_names.h"

#include <cstdint>

namespace wayplan {

namespace {

// U+00C0 to U+017F folded to ASCII.
constexpr std::string_view latin1Letters =
    "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
constexpr std::string_view latinExtendedA =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiJjJjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";

// The next character of `text` from `i`: a whole UTF-8 sequence, or one byte read as Latin-1.
std::uint32_t nextCodePoint(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t first = byte(i);
  std::size_t length = 0;
  std::uint32_t value = 0;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
    value = first & 0x1F;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    value = first & 0x0F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    value = first & 0x07;
  }
  if (length > 0 && i + length <= text.size()) {
    bool valid = true;
    for (std::size_t k = 1; k < length && valid; ++k) {
      valid = (byte(i + k) & 0xC0) == 0x80;
      value = value << 6 | (byte(i + k) & 0x3F);
    }
    if (valid) {
      i += length;
      return value;
    }
  }
  ++i;
  return first;
}

char asciiFor(std::uint32_t c) {
  if (c < 0x20 || c == 0x7F) return ' ';
  if (c < 0x7F) return c == '-' ? ' ' : static_cast<char>(c);
  if (c >= 0xC0 && c < 0x100) return latin1Letters[c - 0xC0];
  if (c >= 0x100 && c < 0x180) return latinExtendedA[c - 0x100];
  if (c == 0xA0) return ' ';
  return '?';
}

// Blanks for the '(' that would leave the parenthesis state set at the end.
void closeParentheses(std::string& name) {
  for (;;) {
    std::size_t open = std::string::npos;
    for (std::size_t i = 0; i < name.size(); ++i) {
      if (name[i] == '(') open = i;
      if (name[i] == ')') open = std::string::npos;
    }
    if (open == std::string::npos) return;
    name[open] = ' ';
  }
}

void trimAndJoinBlanks(std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  name = std::move(out);
}

}  // namespace

std::string airportListName(std::string_view name, std::size_t longest) {
  std::string out;
  for (std::size_t i = 0; i < name.size();) out += asciiFor(nextCodePoint(name, i));
  trimAndJoinBlanks(out);
  if (out.size() > longest) out.resize(longest);
  closeParentheses(out);
  trimAndJoinBlanks(out);
  return out;
}

}  // namespace wayplan
