#include <gtest/gtest.h>

#include "platform/terminal/charset.h"
#include "platform/terminal/screen_encoder.h"

namespace wayplan {
namespace {

TEST(TerminalCharset, TheLocaleThatDecidesIsTheFirstSetOfLcAllLcCtypeAndLang) {
  const struct {
    const char *all, *ctype, *lang;
    bool utf8;
  } cases[] = {
      {nullptr, nullptr, "C.UTF-8", true},
      {nullptr, nullptr, "en_GB.utf8", true},
      {nullptr, "de_DE.UTF8", nullptr, true},
      {"", "", "C.UTF-8", true},
      {"C", nullptr, "C.UTF-8", false},
      {"POSIX", "en_US.UTF-8", "en_US.UTF-8", false},
      {nullptr, "en_US.ISO-8859-1", "C.UTF-8", false},
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(localeIsUtf8(c.all, c.ctype, c.lang), c.utf8)
        << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " "
        << (c.lang ? c.lang : "-");
}

TEST(TerminalCharset, LinesCornersBlocksAndSymbolsWithoutUtf8) {
  const struct {
    const char* name;
    char32_t ch;
    char lineDrawing;  // and whether it is shifted: upper case below stays ASCII
    bool shifted;
    char ascii;
  } cases[] = {
      {"letter", U'A', 'A', false, 'A'},
      {"line", U'\u2500', 'q', true, '-'},
      {"heavy line", U'\u2503', 'x', true, '|'},
      {"double corner", U'\u2554', 'l', true, '+'},
      {"double corner bottom right", U'\u255D', 'j', true, '+'},
      {"tee", U'\u251C', 't', true, '+'},
      {"double tee", U'\u2563', 'u', true, '+'},
      {"crossing", U'\u253C', 'n', true, '+'},
      {"half line", U'\u2578', 'q', true, '-'},
      {"rounded corner", U'\u2570', 'm', true, '+'},
      {"dashed line", U'\u2504', 'n', true, '+'},
      {"last of the line block", U'\u257F', 'x', true, '|'},
      {"just before the line block", U'\u24FF', '?', false, '?'},
      {"bullet", U'\u2022', '~', true, 'o'},
      {"shade", U'\u2592', 'a', true, '%'},
      {"accented letter", U'\u00E9', '?', false, '?'},
  };
  for (const auto& c : cases) {
    const TermCell cell{c.ch, 1, 7};
    const NarrowCell dec = narrowCell(cell, TermCharset::lineDrawing);
    EXPECT_EQ(dec.cell.ch, static_cast<char32_t>(c.lineDrawing)) << c.name;
    EXPECT_EQ(dec.lineDrawing, c.shifted) << c.name;
    EXPECT_EQ(dec.cell.fg, 1) << c.name;
    const NarrowCell ascii = narrowCell(cell, TermCharset::ascii);
    EXPECT_EQ(ascii.cell.ch, static_cast<char32_t>(c.ascii)) << c.name;
    EXPECT_FALSE(ascii.lineDrawing) << c.name;
    EXPECT_EQ(narrowCell(cell, TermCharset::utf8).cell, cell) << c.name;
  }
  // A block becomes the colour that covers most of its cell.
  EXPECT_EQ(narrowCell({U'\u2580', 4, 1}, TermCharset::ascii).cell, (TermCell{U' ', 4, 4}));
  EXPECT_EQ(narrowCell({U'\u2582', 4, 1}, TermCharset::ascii).cell, (TermCell{U' ', 1, 1}));
  EXPECT_EQ(narrowCell({U'\u2588', 4, 1}, TermCharset::lineDrawing).cell, (TermCell{U' ', 4, 4}));
}

TEST(TerminalCharset, TheEncoderShiftsForLinesAndEndsEveryFrameInAscii) {
  CellGrid frame(4, 1);
  frame.at(0, 0).ch = U'a';
  frame.at(1, 0).ch = U'\u2500';
  frame.at(2, 0).ch = U'\u2500';
  frame.at(3, 0).ch = U'\u2502';
  ScreenEncoder encoder;
  encoder.setCharset(TermCharset::lineDrawing);
  std::string out;
  encoder.encode(frame, TermCursor{}, out);
  EXPECT_NE(out.find("a\x1b(0qqx\x1b(B"), std::string::npos) << out;
  EXPECT_EQ(out.find('\xe2'), std::string::npos) << "no UTF-8";

  out.clear();
  frame.at(3, 0).ch = U'z';
  encoder.encode(frame, TermCursor{}, out);
  EXPECT_NE(out.find('z'), std::string::npos);
  EXPECT_EQ(out.find("\x1b(0"), std::string::npos) << "a letter needs no shift: " << out;

  ScreenEncoder ascii;
  ascii.setCharset(TermCharset::ascii);
  out.clear();
  ascii.encode(frame, TermCursor{}, out);
  EXPECT_NE(out.find("a--z"), std::string::npos) << out;
  EXPECT_EQ(out.find("\x1b("), std::string::npos) << out;
}

}  // namespace
}  // namespace wayplan
