#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/model/backend.h"

namespace wayplan {

// One event of a replay script.
struct ScriptEvent {
  enum class Kind { key, move, press, release, click, dump };
  Kind kind = Kind::key;
  KeyInput key;      // kind key
  int x = 0, y = 0;  // kind move
  int buttons = 0;   // kinds press and click: 1 left, 2 right, 3 both
  std::string name;  // kind dump
  int line = 0;      // script line it came from
};

struct Script {
  DateTime clock;
  bool mousePresent = false;
  GraphicsSize screen;
  std::optional<std::size_t> memory;  // the record store's budget in bytes, when set
  std::vector<ScriptEvent> events;
};

struct ScriptError : std::runtime_error {
  ScriptError(int line, const std::string& message)
      : std::runtime_error("line " + std::to_string(line) + ": " + message), line(line) {}
  int line;
};

// Parses a replay script (UTF-8 text, one item a line); throws ScriptError naming the line.
Script parseScript(std::string_view text);

}  // namespace wayplan
