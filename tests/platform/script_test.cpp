#include <gtest/gtest.h>

#include "platform/scripted/script.h"

namespace wayplan {
namespace {

TEST(Script, SettingsAndDefaults) {
  const Script defaults = parseScript("");
  EXPECT_EQ(defaults.clock.year, 2001);
  EXPECT_EQ(defaults.clock.month, 3);
  EXPECT_EQ(defaults.clock.day, 7);
  EXPECT_EQ(defaults.clock.hour, 9);
  EXPECT_EQ(defaults.clock.minute, 5);
  EXPECT_FALSE(defaults.mousePresent);
  EXPECT_EQ(defaults.screen.height, 480);
  EXPECT_FALSE(defaults.memory.has_value());

  const Script s =
      parseScript("# comment\n\nclock 2026-12-31 23:59\nmouse present\nscreen 640x200\n");
  EXPECT_EQ(s.clock.year, 2026);
  EXPECT_EQ(s.clock.minute, 59);
  EXPECT_TRUE(s.mousePresent);
  EXPECT_EQ(s.screen.height, 200);

  EXPECT_EQ(parseScript("memory 655360\n").memory, 655360u);
  EXPECT_EQ(parseScript("memory 0\n").memory, 0u);
  EXPECT_EQ(parseScript("memory 68719476736\n").memory, std::size_t{1} << 36);
}

TEST(Script, KeysTextsAndMouseEvents) {
  const Script s = parseScript(
      "key a\nkey <Space>\nkey <PgDn>\ntype ab\nline x y\nline\nmove 10 20\npress both\n"
      "release\ndump first\nkey ä\n");
  using K = KeyInput::Kind;
  struct Expected {
    ScriptEvent::Kind kind;
    K keyKind;
    int code;
  } expected[] = {
      {ScriptEvent::Kind::key, K::character, 'a'},   {ScriptEvent::Kind::key, K::character, 32},
      {ScriptEvent::Kind::key, K::special, 81},      {ScriptEvent::Kind::key, K::character, 'a'},
      {ScriptEvent::Kind::key, K::character, 'b'},   {ScriptEvent::Kind::key, K::character, 'x'},
      {ScriptEvent::Kind::key, K::character, ' '},   {ScriptEvent::Kind::key, K::character, 'y'},
      {ScriptEvent::Kind::key, K::character, 13},    {ScriptEvent::Kind::key, K::character, 13},
      {ScriptEvent::Kind::move, K::character, 0},    {ScriptEvent::Kind::press, K::character, 0},
      {ScriptEvent::Kind::release, K::character, 0}, {ScriptEvent::Kind::dump, K::character, 0},
      {ScriptEvent::Kind::key, K::character, 0x84},
  };
  ASSERT_EQ(s.events.size(), std::size(expected));
  for (std::size_t i = 0; i < s.events.size(); ++i) {
    EXPECT_EQ(s.events[i].kind, expected[i].kind) << i;
    if (expected[i].kind == ScriptEvent::Kind::key) {
      EXPECT_EQ(s.events[i].key.kind, expected[i].keyKind) << i;
      EXPECT_EQ(s.events[i].key.code, expected[i].code) << i;
    }
  }
  EXPECT_EQ(s.events[10].x, 10);
  EXPECT_EQ(s.events[10].y, 20);
  EXPECT_EQ(s.events[11].buttons, 3);
  EXPECT_EQ(s.events[13].name, "first");
}

TEST(Script, MalformedLinesNameTheirLine) {
  const struct {
    const char* text;
    int line;
  } cases[] = {
      {"key <Nope>\n", 1},
      {"\n\nkey\n", 3},
      {"key ab\n", 1},
      {"clock 2001-13-01 09:00\n", 1},
      {"mouse maybe\n", 1},
      {"screen 800x600\n", 1},
      {"move 1\n", 1},
      {"press middle\n", 1},
      {"key a\nmouse present\n", 2},
      {"dump\n", 1},
      {"jump 3\n", 1},
      {"release now\n", 1},
      {"memory\n", 1},
      {"memory -1\n", 1},
      {"memory +5\n", 1},
      {"memory 64k\n", 1},
      {"memory 1 2\n", 1},
      {"memory 99999999999999999999999\n", 1},
      {"key a\nmemory 4096\n", 2},
  };
  for (const auto& c : cases) {
    try {
      parseScript(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ScriptError& error) {
      EXPECT_EQ(error.line, c.line) << c.text;
    }
  }
}

}  // namespace
}  // namespace wayplan
