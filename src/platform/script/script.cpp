#include "platform/script/script.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "platform/console.h"
#include "platform/model/cp437.h"

namespace wayplan {

namespace {

KeyInput character(std::uint8_t code) {
  return {KeyInput::Kind::character, code};
}
KeyInput special(std::uint8_t code) {
  return {KeyInput::Kind::special, code};
}

const std::map<std::string, KeyInput, std::less<>>& namedKeys() {
  static const std::map<std::string, KeyInput, std::less<>> keys = [] {
    std::map<std::string, KeyInput, std::less<>> k = {
        {"<Enter>", character(13)},
        {"<Backspace>", character(8)},
        {"<Esc>", character(27)},
        {"<Tab>", character(9)},
        {"<Space>", character(32)},
        {"<Up>", special(scan::up)},
        {"<Down>", special(scan::down)},
        {"<Left>", special(scan::left)},
        {"<Right>", special(scan::right)},
        {"<PgUp>", special(scan::pageUp)},
        {"<PgDn>", special(scan::pageDown)},
        {"<Home>", special(scan::home)},
        {"<End>", special(scan::end)},
        {"<C-Left>", special(scan::ctrlLeft)},
        {"<C-Right>", special(scan::ctrlRight)},
        {"<Break>", KeyInput{KeyInput::Kind::breakKey, 0}},
    };
    for (int i = 1; i <= 10; ++i)
      k["<F" + std::to_string(i) + ">"] = special(static_cast<std::uint8_t>(scan::f1 + i - 1));
    return k;
  }();
  return keys;
}

bool parseInt(std::string_view text, int& value) {
  if (text.empty()) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool parseCount(std::string_view text, std::size_t& value) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> result;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) result.push_back(text.substr(start, i - start));
  }
  return result;
}

// The keys of a text, one per character, each character mapped to code page 437.
void appendTyped(std::string_view text, int lineNumber, std::vector<ScriptEvent>& events) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = decodeUtf8(text, pos);
    const auto code = unicodeToCp437(c);
    if (!code) throw ScriptError(lineNumber, "character has no code page 437 key");
    ScriptEvent e;
    e.kind = ScriptEvent::Kind::key;
    e.key = character(*code);
    e.line = lineNumber;
    events.push_back(e);
  }
}

// One line of a script, split into its verb's arguments.
struct Item {
  Script& script;
  std::string_view verb;
  std::string_view rest;  // everything after the verb and its blank
  std::vector<std::string_view> args;
  int line;

  [[noreturn]] void fail(const std::string& message) const { throw ScriptError(line, message); }
  ScriptEvent event(ScriptEvent::Kind kind) const {
    ScriptEvent e;
    e.kind = kind;
    e.line = line;
    return e;
  }
  void add(const ScriptEvent& e) const { script.events.push_back(e); }
};

void parseClock(const Item& item) {
  const auto& args = item.args;
  int y, mo, d, h, mi;
  if (args.size() != 2 || args[0].size() != 10 || args[1].size() != 5 || args[0][4] != '-' ||
      args[0][7] != '-' || args[1][2] != ':' || !parseInt(args[0].substr(0, 4), y) ||
      !parseInt(args[0].substr(5, 2), mo) || !parseInt(args[0].substr(8, 2), d) ||
      !parseInt(args[1].substr(0, 2), h) || !parseInt(args[1].substr(3, 2), mi) || mo < 1 ||
      mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59)
    item.fail("clock wants YYYY-MM-DD HH:MM");
  item.script.clock = DateTime{y, mo, d, h, mi};
}

void parseMouse(const Item& item) {
  if (item.args.size() != 1 || (item.args[0] != "present" && item.args[0] != "absent"))
    item.fail("mouse wants present or absent");
  item.script.mousePresent = item.args[0] == "present";
}

void parseScreen(const Item& item) {
  static constexpr struct {
    std::string_view name;
    GraphicsSize size;
  } modes[] = {{"640x480", {640, 480}}, {"640x350", {640, 350}}, {"640x200", {640, 200}}};
  for (const auto& mode : modes)
    if (item.args.size() == 1 && item.args[0] == mode.name) {
      item.script.screen = mode.size;
      return;
    }
  item.fail("screen wants 640x480, 640x350 or 640x200");
}

void parseMemory(const Item& item) {
  std::size_t bytes = 0;
  if (item.args.size() != 1 || !parseCount(item.args[0], bytes))
    item.fail("memory wants a number of BYTES");
  item.script.memory = bytes;
}

void parseKey(const Item& item) {
  if (item.rest.empty()) item.fail("key wants one key");
  ScriptEvent e = item.event(ScriptEvent::Kind::key);
  const auto& named = namedKeys();
  if (const auto it = named.find(item.rest); it != named.end()) {
    e.key = it->second;
  } else {
    std::size_t pos = 0;
    const char32_t c = decodeUtf8(item.rest, pos);
    const auto code = unicodeToCp437(c);
    if (pos != item.rest.size() || !code || *code < 32)
      item.fail("unknown key '" + std::string(item.rest) + "'");
    e.key = character(*code);
  }
  item.add(e);
}

void parseType(const Item& item) {
  appendTyped(item.rest, item.line, item.script.events);
}

void parseLine(const Item& item) {
  appendTyped(item.rest, item.line, item.script.events);
  ScriptEvent e = item.event(ScriptEvent::Kind::key);
  e.key = character(13);
  item.add(e);
}

void parseMove(const Item& item) {
  ScriptEvent e = item.event(ScriptEvent::Kind::move);
  if (item.args.size() != 2 || !parseInt(item.args[0], e.x) || !parseInt(item.args[1], e.y))
    item.fail("move wants X Y");
  item.add(e);
}

// press and click: a click is a press and its release between two polls of the mouse.
void parseButtons(const Item& item) {
  static constexpr struct {
    std::string_view name;
    int buttons;
  } choices[] = {{"left", 1}, {"right", 2}, {"both", 3}};
  ScriptEvent e =
      item.event(item.verb == "press" ? ScriptEvent::Kind::press : ScriptEvent::Kind::click);
  for (const auto& choice : choices)
    if (item.args.size() == 1 && item.args[0] == choice.name) {
      e.buttons = choice.buttons;
      item.add(e);
      return;
    }
  item.fail(std::string(item.verb) + " wants left, right or both");
}

void parseRelease(const Item& item) {
  if (!item.args.empty()) item.fail("release takes nothing");
  item.add(item.event(ScriptEvent::Kind::release));
}

void parseDump(const Item& item) {
  if (item.args.size() != 1) item.fail("dump wants one NAME");
  // Dumps go to the current folder, and nowhere else.
  if (item.args[0].find('/') != std::string_view::npos)
    item.fail("dump wants a plain NAME, without '/'");
  ScriptEvent e = item.event(ScriptEvent::Kind::dump);
  e.name = std::string(item.args[0]);
  item.add(e);
}

// The verbs: settings (before the first event) and events.
struct Verb {
  std::string_view name;
  bool setting;
  void (*parse)(const Item&);
};
constexpr Verb verbs[] = {
    {"clock", true, parseClock},      {"mouse", true, parseMouse},
    {"screen", true, parseScreen},    {"memory", true, parseMemory},
    {"key", false, parseKey},         {"type", false, parseType},
    {"line", false, parseLine},       {"move", false, parseMove},
    {"press", false, parseButtons},   {"click", false, parseButtons},
    {"release", false, parseRelease}, {"dump", false, parseDump},
};

const Verb* findVerb(std::string_view name) {
  for (const Verb& verb : verbs)
    if (verb.name == name) return &verb;
  return nullptr;
}

// One line that is neither blank nor a comment: the verb, then what follows its blank.
void parseItem(Script& script, std::string_view line, int lineNumber) {
  const std::size_t space = line.find(' ');
  const std::string_view verb = line.substr(0, space);
  const std::string_view rest =
      space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
  const Verb* found = findVerb(verb);
  if (found == nullptr) throw ScriptError(lineNumber, "unknown item '" + std::string(verb) + "'");
  if (found->setting && !script.events.empty())
    throw ScriptError(lineNumber, "settings come before the first event");
  found->parse(Item{script, verb, rest, words(rest), lineNumber});
}

}  // namespace

Script parseScript(std::string_view text) {
  Script script;
  int lineNumber = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() != '#') parseItem(script, line, lineNumber);
  }
  return script;
}

}  // namespace wayplan
