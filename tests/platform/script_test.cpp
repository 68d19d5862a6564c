#include <gtest/gtest.h>

#include "platform/script/script.h"
#include "platform/script/script_player.h"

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

  const Script clicks = parseScript("click left\nclick right\nclick both\n");
  ASSERT_EQ(clicks.events.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(clicks.events[i].kind, ScriptEvent::Kind::click);
    EXPECT_EQ(clicks.events[i].buttons, static_cast<int>(i) + 1);
  }
}

// A press is kept until a poll has seen it, as a mouse driver keeps it: a press and release
// that came between two polls (while a key was read, or as one click) still show once.
TEST(ScriptPlayer, KeepsAPressUntilAPollHasSeenIt) {
  struct LatchCase {
    const char* name;
    const char* script;
    const char* steps;  // k: read a key, p: poll (followed by the buttons it must find)
    std::vector<int> buttons;
  };
  const LatchCase cases[] = {
      {"press and release at polls, as before", "press right\nrelease\n", "pp", {2, 0}},
      {"a click at a poll shows there and is released at the next",
       "click left\n",
       "ppp",
       {1, 0, 0}},
      {"press and release before a key show at the next polls",
       "press left\nrelease\nkey a\n",
       "kpp",
       {1, 0}},
      {"a click before a key", "click both\nkey a\nmove 5 5\n", "kppp", {3, 0, 0}},
      {"a press seen first, the move after it at the next poll",
       "press left\nrelease\nkey a\nmove 5 5\n",
       "kppp",
       {1, 0, 0}},
      {"a press before a key stays down", "press left\nkey a\n", "kpp", {1, 1}},
  };
  for (const LatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Script script = parseScript(c.script);
    ScriptPlayer player(script, [](const std::string&, const Machine&) {});
    Machine machine;
    std::vector<int> seen;
    for (const char* step = c.steps; *step; ++step) {
      if (*step == 'k') {
        player.nextKey(machine);
      } else {
        player.poll(machine);
        seen.push_back(machine.mouse.buttons);
      }
    }
    EXPECT_EQ(seen, c.buttons);
  }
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
      {"dump ../x\n", 1},
      {"key a\ndump /tmp/x\n", 2},
      {"dump sub/x\n", 1},
      {"jump 3\n", 1},
      {"release now\n", 1},
      {"memory\n", 1},
      {"memory -1\n", 1},
      {"memory +5\n", 1},
      {"memory 64k\n", 1},
      {"memory 1 2\n", 1},
      {"memory 99999999999999999999999\n", 1},
      {"key a\nmemory 4096\n", 2},
      {"click\n", 1},
      {"click middle\n", 1},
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
