#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace wayplan {

// A text of at most N characters: assigning a longer text keeps its first N characters,
// and two texts are equal only when length and every character match (trailing blanks count).
template <std::size_t N>
class FixedText {
 public:
  static constexpr std::size_t capacity = N;

  FixedText() = default;
  FixedText(std::string_view text) { assign(text); }  // NOLINT: implicit on purpose
  FixedText(const char* text) : FixedText(std::string_view(text)) {}
  FixedText(const std::string& text) : FixedText(std::string_view(text)) {}

  FixedText& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  FixedText& operator=(const std::string& text) { return *this = std::string_view(text); }
  FixedText& operator=(const char* text) { return *this = std::string_view(text); }

  void assign(std::string_view text) {
    length_ = text.size() < N ? text.size() : N;
    for (std::size_t i = 0; i < length_; ++i) chars_[i] = text[i];
  }

  // Appends one character; a character beyond the capacity is not kept.
  void push_back(char c) {
    if (length_ < N) chars_[length_++] = c;
  }
  void pop_back() {
    if (length_ > 0) --length_;
  }
  void clear() { length_ = 0; }

  // Blanks appended up to the full capacity.
  FixedText padded() const {
    FixedText copy = *this;
    while (copy.length_ < N) copy.chars_[copy.length_++] = ' ';
    return copy;
  }

  std::string_view view() const { return std::string_view(chars_.data(), length_); }
  std::string str() const { return std::string(view()); }
  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  char operator[](std::size_t i) const { return chars_[i]; }

  friend bool operator==(const FixedText& a, const FixedText& b) { return a.view() == b.view(); }
  friend bool operator==(const FixedText& a, std::string_view b) { return a.view() == b; }

 private:
  std::array<char, N> chars_{};
  std::size_t length_ = 0;
};

using Ident = FixedText<5>;
using AirwayId = FixedText<6>;
using LineText = FixedText<127>;

// Upper-casing changes only the letters a to z.
inline char upperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

inline std::string upperAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = upperAscii(c);
  return result;
}

}  // namespace wayplan
