#pragma once

// A small terminal for the tests: it understands exactly the sequences the terminal back end
// is meant to send and fails on anything else, so a stray control byte is caught.
#include <string>
#include <string_view>
#include <vector>

#include "platform/model/cp437.h"
#include "platform/terminal/screen_encoder.h"

namespace wayplan::testing {

class MiniTerminal {
 public:
  MiniTerminal(int columns, int rows) : screen(columns, rows) {}

  // Applies output; false (with `error` set) at the first byte it does not understand.
  bool feed(std::string_view bytes) {
    pending_.append(bytes);
    std::size_t i = 0;
    while (i < pending_.size()) {
      const auto c = static_cast<unsigned char>(pending_[i]);
      if (c == 0x1b) {
        const std::size_t used = escape(i);
        if (used == 0) break;  // incomplete
        if (!error.empty()) return false;
        i += used;
        continue;
      }
      if (c == '\a') {
        ++bells;
        ++i;
        continue;
      }
      if (c < 0x20 || c == 0x7f) {
        error = "control byte " + std::to_string(c);
        return false;
      }
      std::size_t pos = i;
      const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      if (i + length > pending_.size()) break;
      const char32_t ch = decodeUtf8(pending_, pos);
      if ((ch >= 0x80 && ch < 0xA0) || ch == 0xFFFD) {
        error = "C1 or invalid character";
        return false;
      }
      if (x < screen.width && y < screen.height) screen.at(x, y) = TermCell{ch, fg, bg};
      if (x < screen.width - 1) ++x;
      i = pos;
    }
    pending_.erase(0, i);
    return true;
  }

  std::string row(int r) const {
    std::string text;
    for (int c = 0; c < screen.width; ++c) appendUtf8(text, screen.at(c, r).ch);
    return text;
  }
  bool contains(std::string_view text) const {
    for (int r = 0; r < screen.height; ++r)
      if (row(r).find(text) != std::string::npos) return true;
    return false;
  }

  CellGrid screen;
  int x = 0, y = 0;
  std::uint8_t fg = terminalDefaultColor, bg = terminalDefaultColor;
  bool cursorVisible = true;
  bool alternate = false;
  bool autowrap = true;
  int clears = 0;
  int bells = 0;
  std::vector<std::string> privateModes;  // every DECSET/DECRST seen, as "?1049h"
  std::string error;

 private:
  static int colorFromSgr(int p, int base, int brightBase) {
    static constexpr int ansiToConsole[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (p >= base && p < base + 8) return ansiToConsole[p - base];
    if (p >= brightBase && p < brightBase + 8) return 8 + ansiToConsole[p - brightBase];
    return -1;
  }

  std::size_t escape(std::size_t i) {
    if (i + 1 >= pending_.size()) return 0;
    const char kind = pending_[i + 1];
    if (kind == '_' || kind == 'P') {  // APC or DCS: kept whole for the tests that look at them
      // Ends at ST; a doubled Esc inside is one Esc of a sequence passed through tmux.
      std::size_t end = i + 2;
      for (; end + 1 < pending_.size(); ++end) {
        if (pending_[end] != '\x1b') continue;
        if (pending_[end + 1] == '\\') break;
        if (pending_[end + 1] == '\x1b') ++end;
      }
      if (end + 1 >= pending_.size()) return 0;
      strings.push_back(pending_.substr(i, end + 2 - i));
      return end + 2 - i;
    }
    if (kind != '[') {
      error = std::string("escape ") + kind;
      return 1;
    }
    std::size_t j = i + 2;
    while (j < pending_.size() && static_cast<unsigned char>(pending_[j]) >= 0x20 &&
           static_cast<unsigned char>(pending_[j]) <= 0x3F)
      ++j;
    if (j >= pending_.size()) return 0;
    const std::string body = pending_.substr(i + 2, j - i - 2);
    const char final = pending_[j];
    const std::size_t used = j + 1 - i;
    if (final == 'c' || final == 't' || (final == 'p' && body.ends_with("$"))) {
      queries.push_back(body + final);  // questions to the terminal, answered by the test
      return used;
    }
    const bool isPrivate = !body.empty() && body[0] == '?';
    std::vector<int> params;
    {
      int value = 0;
      bool any = false;
      for (char c : isPrivate ? body.substr(1) : body) {
        if (c >= '0' && c <= '9') {
          value = value * 10 + (c - '0');
          any = true;
        } else if (c == ';') {
          params.push_back(value);
          value = 0;
          any = true;
        } else {
          error = "parameter byte " + std::string(1, c);
          return used;
        }
      }
      if (any) params.push_back(value);
    }
    if (isPrivate && (final == 'h' || final == 'l')) {
      for (int p : params) {
        privateModes.push_back("?" + std::to_string(p) + final);
        if (p == 25) cursorVisible = final == 'h';
        if (p == 1049) alternate = final == 'h';
        if (p == 7) autowrap = final == 'h';
      }
      return used;
    }
    if (isPrivate) {
      error = "private sequence " + body + final;
      return used;
    }
    switch (final) {
      case 'H':
        y = (params.size() > 0 && params[0] > 0 ? params[0] : 1) - 1;
        x = (params.size() > 1 && params[1] > 0 ? params[1] : 1) - 1;
        return used;
      case 'J':
        if (params.empty() || params[0] != 2) error = "erase other than 2J";
        for (TermCell& cell : screen.cells) cell = TermCell{U' ', fg, bg};
        ++clears;
        return used;
      case 'm':
        if (params.empty()) params.push_back(0);
        for (int p : params) {
          if (p == 0) {
            fg = bg = terminalDefaultColor;
          } else if (p == 39) {
            fg = terminalDefaultColor;
          } else if (p == 49) {
            bg = terminalDefaultColor;
          } else if (const int f = colorFromSgr(p, 30, 90); f >= 0) {
            fg = static_cast<std::uint8_t>(f);
          } else if (const int b = colorFromSgr(p, 40, 100); b >= 0) {
            bg = static_cast<std::uint8_t>(b);
          } else {
            error = "SGR " + std::to_string(p);
          }
        }
        return used;
      default:
        error = "CSI " + body + final;
        return used;
    }
  }

  std::string pending_;

 public:
  std::vector<std::string> strings;  // APC and DCS strings, whole
  std::vector<std::string> queries;  // device attribute, size and mode queries
};

}  // namespace wayplan::testing
