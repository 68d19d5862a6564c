#include "platform/script/script.h"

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

}  // namespace

Script parseScript(std::string_view text) {
  Script script;
  int lineNumber = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') {
      if (end == text.size()) break;
      continue;
    }
    const std::size_t space = line.find(' ');
    const std::string_view verb = line.substr(0, space);
    const std::string_view rest =
        space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    const auto args = words(rest);
    const bool settingsAllowed = script.events.empty();
    ScriptEvent event;
    event.line = lineNumber;

    if (verb == "clock" || verb == "mouse" || verb == "screen" || verb == "memory") {
      if (!settingsAllowed) throw ScriptError(lineNumber, "settings come before the first event");
      if (verb == "clock") {
        int y, mo, d, h, mi;
        if (args.size() != 2 || args[0].size() != 10 || args[1].size() != 5 || args[0][4] != '-' ||
            args[0][7] != '-' || args[1][2] != ':' || !parseInt(args[0].substr(0, 4), y) ||
            !parseInt(args[0].substr(5, 2), mo) || !parseInt(args[0].substr(8, 2), d) ||
            !parseInt(args[1].substr(0, 2), h) || !parseInt(args[1].substr(3, 2), mi) || mo < 1 ||
            mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59)
          throw ScriptError(lineNumber, "clock wants YYYY-MM-DD HH:MM");
        script.clock = DateTime{y, mo, d, h, mi};
      } else if (verb == "memory") {
        std::size_t bytes = 0;
        if (args.size() != 1 || !parseCount(args[0], bytes))
          throw ScriptError(lineNumber, "memory wants a number of BYTES");
        script.memory = bytes;
      } else if (verb == "mouse") {
        if (args.size() != 1 || (args[0] != "present" && args[0] != "absent"))
          throw ScriptError(lineNumber, "mouse wants present or absent");
        script.mousePresent = args[0] == "present";
      } else {
        if (args.size() != 1)
          throw ScriptError(lineNumber, "screen wants 640x480, 640x350 or 640x200");
        if (args[0] == "640x480")
          script.screen = {640, 480};
        else if (args[0] == "640x350")
          script.screen = {640, 350};
        else if (args[0] == "640x200")
          script.screen = {640, 200};
        else
          throw ScriptError(lineNumber, "screen wants 640x480, 640x350 or 640x200");
      }
    } else if (verb == "key") {
      if (rest.empty()) throw ScriptError(lineNumber, "key wants one key");
      const auto& named = namedKeys();
      if (const auto it = named.find(rest); it != named.end()) {
        event.key = it->second;
        script.events.push_back(event);
      } else {
        std::size_t pos = 0;
        const char32_t c = decodeUtf8(rest, pos);
        const auto code = unicodeToCp437(c);
        if (pos != rest.size() || !code || *code < 32)
          throw ScriptError(lineNumber, "unknown key '" + std::string(rest) + "'");
        event.key = character(*code);
        script.events.push_back(event);
      }
    } else if (verb == "type" || verb == "line") {
      appendTyped(rest, lineNumber, script.events);
      if (verb == "line") {
        event.key = character(13);
        script.events.push_back(event);
      }
    } else if (verb == "move") {
      if (args.size() != 2 || !parseInt(args[0], event.x) || !parseInt(args[1], event.y))
        throw ScriptError(lineNumber, "move wants X Y");
      event.kind = ScriptEvent::Kind::move;
      script.events.push_back(event);
    } else if (verb == "press" || verb == "click") {
      // A click is a press and its release between two polls of the mouse.
      event.kind = verb == "press" ? ScriptEvent::Kind::press : ScriptEvent::Kind::click;
      if (args.size() == 1 && args[0] == "left")
        event.buttons = 1;
      else if (args.size() == 1 && args[0] == "right")
        event.buttons = 2;
      else if (args.size() == 1 && args[0] == "both")
        event.buttons = 3;
      else
        throw ScriptError(lineNumber, std::string(verb) + " wants left, right or both");
      script.events.push_back(event);
    } else if (verb == "release") {
      if (!args.empty()) throw ScriptError(lineNumber, "release takes nothing");
      event.kind = ScriptEvent::Kind::release;
      script.events.push_back(event);
    } else if (verb == "dump") {
      if (args.size() != 1) throw ScriptError(lineNumber, "dump wants one NAME");
      event.kind = ScriptEvent::Kind::dump;
      event.name = std::string(args[0]);
      script.events.push_back(event);
    } else {
      throw ScriptError(lineNumber, "unknown item '" + std::string(verb) + "'");
    }
    if (end == text.size()) break;
  }
  return script;
}

}  // namespace wayplan
