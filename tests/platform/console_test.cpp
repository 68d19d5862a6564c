#include <gtest/gtest.h>

#include "platform/program_end.h"
#include "support/harness.h"

namespace wayplan {
namespace {

using testing::ScriptRun;
using testing::TempDir;

std::string row(const Machine& m, int y) {
  std::string s;
  for (int x = 1; x <= 80; ++x) s.push_back(static_cast<char>(m.text.at(x, y).ch));
  return s;
}

TEST(Console, WrapsAtTheWindowEdgeAndScrollsTheWindowOnly) {
  TempDir dir;
  ScriptRun run(dir, "");
  Console& c = run.platform().console;
  c.setWindow(1, 1, 80, 25);
  c.gotoXY(1, 1);
  c.write("top");
  c.setWindow(11, 21, 20, 22);
  c.write("0123456789abcdefghijKLM");
  const Machine& m = run.machine();
  EXPECT_EQ(row(m, 1).substr(0, 3), "top");
  EXPECT_EQ(row(m, 21).substr(10, 10), "abcdefghij");
  EXPECT_EQ(row(m, 22).substr(10, 10), "KLM       ");
  EXPECT_EQ(row(m, 22).substr(0, 10), std::string(10, ' '));
  EXPECT_EQ(c.whereX(), 4);
  EXPECT_EQ(c.whereY(), 2);
}

TEST(Console, WritingTheLastCellOfTheWindowScrollsIt) {
  TempDir dir;
  ScriptRun run(dir, "");
  Console& c = run.platform().console;
  c.gotoXY(1, 25);
  c.write("x");
  c.gotoXY(80, 25);
  c.write("y");
  EXPECT_EQ(run.machine().text.at(1, 24).ch, 'x');
  EXPECT_EQ(run.machine().text.at(80, 24).ch, 'y');
  EXPECT_EQ(c.whereX(), 1);
  EXPECT_EQ(c.whereY(), 25);
}

TEST(Console, CursorMovesOutsideTheWindowAreIgnored) {
  TempDir dir;
  ScriptRun run(dir, "");
  Console& c = run.platform().console;
  c.setWindow(1, 6, 80, 25);
  c.gotoXY(5, 7);
  const struct { int x, y; } outside[] = {{0, 1}, {1, 0}, {81, 1}, {1, 21}, {-3, 4}};
  for (const auto& p : outside) {
    c.gotoXY(p.x, p.y);
    EXPECT_EQ(c.whereX(), 5) << p.x << "," << p.y;
    EXPECT_EQ(c.whereY(), 7) << p.x << "," << p.y;
  }
}

TEST(Console, ControlCharacters) {
  TempDir dir;
  ScriptRun run(dir, "");
  Console& c = run.platform().console;
  c.gotoXY(1, 1);
  c.write("abc\bX\rY\a");
  EXPECT_EQ(row(run.machine(), 1).substr(0, 3), "YbX");
  EXPECT_EQ(run.machine().text.bells, 1u);
  c.gotoXY(1, 2);
  c.writeVerbatim("\a\b");
  EXPECT_EQ(run.machine().text.at(1, 2).ch, 7);
  EXPECT_EQ(run.machine().text.at(2, 2).ch, 8);
  EXPECT_EQ(run.machine().text.bells, 1u);
}

TEST(Console, ClearFillsTheWindowInTheBackgroundColour) {
  TempDir dir;
  ScriptRun run(dir, "");
  Console& c = run.platform().console;
  c.setTextBackground(1);
  c.setTextColor(14);
  c.setWindow(3, 3, 5, 4);
  c.clearWindow();
  const TextScreen& t = run.machine().text;
  EXPECT_EQ(t.at(3, 3).bg, 1);
  EXPECT_EQ(t.at(5, 4).bg, 1);
  EXPECT_EQ(t.at(6, 4).bg, 0);
  EXPECT_EQ(t.at(2, 3).bg, 0);
}

TEST(Console, SpecialKeysGiveZeroThenTheScanCode) {
  TempDir dir;
  ScriptRun run(dir, "key <Up>\nkey a\nkey <F10>\nkey <C-Right>\n");
  Console& c = run.platform().console;
  const int expected[] = {0, 72, 'a', 0, 68, 0, 116};
  for (int code : expected) EXPECT_EQ(c.readKey(), code);
}

TEST(Console, LineInputEchoesEditsAndKeepsTheFirstCharacters) {
  struct Case {
    const char* name;
    const char* script;
    std::size_t capacity;
    const char* expected;
    const char* echo;
  } cases[] = {
      {"plain", "line hello\n", 10, "hello", "hello"},
      {"cut to capacity", "line hello\n", 2, "he", "hello"},
      {"backspace", "type hex\nkey <Backspace>\nline lp\n", 10, "help", "help"},
      {"backspace on empty", "key <Backspace>\nline ok\n", 10, "ok", "ok"},
      {"special keys ignored", "type a\nkey <Left>\nline b\n", 10, "ab", "ab"},
      {"empty", "key <Enter>\n", 10, "", ""},
  };
  for (const Case& k : cases) {
    TempDir dir;
    ScriptRun run(dir, k.script);
    Console& c = run.platform().console;
    c.gotoXY(3, 4);
    EXPECT_EQ(c.readLine(k.capacity), k.expected) << k.name;
    EXPECT_EQ(row(run.machine(), 4).substr(2, std::string(k.echo).size()), k.echo) << k.name;
    EXPECT_EQ(c.whereX(), 1) << k.name;
    EXPECT_EQ(c.whereY(), 5) << k.name;
  }
}

TEST(Console, BreakEndsTheProgramWith255) {
  TempDir dir;
  ScriptRun run(dir, "key <Break>\n");
  try {
    run.platform().console.readKey();
    FAIL() << "no end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, 255);
  }
}

TEST(Console, ScriptEndingWhileWaitingForAKey) {
  TempDir dir;
  ScriptRun run(dir, "");
  try {
    run.platform().console.readKey();
    FAIL() << "no end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, 255);
    EXPECT_EQ(end.note, "replay: script ended while waiting for a key");
  }
}

}  // namespace
}  // namespace wayplan
