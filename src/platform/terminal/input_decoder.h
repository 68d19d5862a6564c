#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/model/backend.h"

namespace wayplan {

// A mouse report in the SGR encoding (modes 1006 and 1016).
struct MouseReport {
  int button = 0;  // 0 left, 1 middle, 2 right, 3 none (motion with no button down)
  bool release = false;
  bool motion = false;
  bool wheel = false;
  int x = 1, y = 1;  // as reported: cells, or pixels with mode 1016, counted from 1
};

// An answer of the terminal to one of our queries.
struct TerminalReply {
  enum class Kind {
    primaryAttributes,  // CSI ? Ps ; ... c
    kittyGraphics,      // APC G ... ST; `text` holds what follows the G
    textAreaPixels,     // CSI 4 ; height ; width t
    cellPixels,         // CSI 6 ; height ; width t
    modeReport,         // CSI ? mode ; value $ y
  };
  Kind kind = Kind::primaryAttributes;
  std::vector<int> params;
  std::string text;
};

struct InputEvent {
  enum class Kind { key, mouse, reply };
  Kind kind = Kind::key;
  KeyInput key;
  MouseReport mouse;
  TerminalReply reply;
};

// Turns the bytes a terminal sends into the console's key codes, mouse reports and replies.
// xterm, VT220, rxvt and Linux console sequences are known; any other escape sequence is read
// whole and dropped, so no part of it turns into keys, and so is a mouse report in the old
// encoding (ESC [ M and three bytes). A lone Esc is only known as such when
// nothing follows it for a moment: the caller then calls `endOfBurst`.
class InputDecoder {
 public:
  void feed(std::string_view bytes);
  // Takes a sequence that has stayed incomplete as complete: a lone Esc becomes the Esc key, a
  // cut-off sequence is dropped.
  void endOfBurst();
  // Whether bytes wait for the rest of a sequence.
  bool partial() const { return !buffer_.empty(); }
  bool hasEvent() const { return !events_.empty(); }
  InputEvent nextEvent();

 private:
  // Decodes one item at the front of the buffer; returns the bytes it took, 0 when incomplete.
  std::size_t decodeOne(bool complete);
  std::size_t decodeEscape(bool complete);
  std::size_t loneEscape(bool complete);
  std::size_t decodeCsi(bool complete);
  std::size_t decodeString(std::size_t start, bool complete);

  std::string buffer_;
  std::deque<InputEvent> events_;
};

}  // namespace wayplan
