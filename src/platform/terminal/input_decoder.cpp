#include "platform/terminal/input_decoder.h"

#include "platform/console.h"
#include "platform/model/cp437.h"

namespace wayplan {

namespace {

constexpr char esc = '\x1b';
// A sequence longer than this is not one the terminal meant: it is dropped.
constexpr std::size_t maxSequence = 4096;

struct Csi {
  char prefix = 0;  // one of < = > ? before the parameters
  std::vector<int> params;
  std::string intermediates;
  char final = 0;

  int param(std::size_t i, int fallback) const {
    return i < params.size() && params[i] != 0 ? params[i] : fallback;
  }
};

Csi parseCsi(std::string_view body, char final) {
  Csi csi;
  csi.final = final;
  std::size_t i = 0;
  if (!body.empty() && body[0] >= '<' && body[0] <= '?') csi.prefix = body[i++];
  int value = 0;
  bool any = false;
  for (; i < body.size(); ++i) {
    const char c = body[i];
    if (c >= '0' && c <= '9') {
      if (value < 100000) value = value * 10 + (c - '0');
      any = true;
    } else if (c == ';' || c == ':') {
      csi.params.push_back(value);
      value = 0;
      any = true;
    } else if (c >= 0x20 && c <= 0x2F) {
      csi.intermediates.push_back(c);
    }
  }
  if (any) csi.params.push_back(value);
  return csi;
}

int tildeKey(int code) {
  switch (code) {
    case 1:
    case 7:
      return scan::home;
    case 4:
    case 8:
      return scan::end;
    case 2:
      return 82;  // Insert
    case 3:
      return 83;  // Delete
    case 5:
      return scan::pageUp;
    case 6:
      return scan::pageDown;
    case 23:
      return 133;  // F11
    case 24:
      return 134;  // F12
    default:
      break;
  }
  if (code >= 11 && code <= 15) return scan::f1 + (code - 11);
  if (code >= 17 && code <= 21) return scan::f1 + 5 + (code - 17);
  return 0;
}

std::size_t utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

void InputDecoder::key(std::uint8_t code) {
  InputEvent event;
  event.key = {KeyInput::Kind::character, code};
  events_.push_back(event);
}

void InputDecoder::special(std::uint8_t scanCode) {
  InputEvent event;
  event.key = {KeyInput::Kind::special, scanCode};
  events_.push_back(event);
}

InputEvent InputDecoder::nextEvent() {
  InputEvent event = events_.front();
  events_.pop_front();
  return event;
}

void InputDecoder::feed(std::string_view bytes) {
  buffer_.append(bytes);
  for (;;) {
    if (buffer_.empty()) return;
    const std::size_t used = decodeOne(false);
    if (used == 0) return;
    buffer_.erase(0, used);
  }
}

void InputDecoder::endOfBurst() {
  while (!buffer_.empty()) {
    const std::size_t used = decodeOne(true);
    buffer_.erase(0, used == 0 ? buffer_.size() : used);
  }
}

std::size_t InputDecoder::decodeOne(bool complete) {
  const auto first = static_cast<unsigned char>(buffer_[0]);
  if (first != esc) {
    if (first < 0x80) {
      switch (first) {
        case 3: {
          InputEvent event;
          event.key = {KeyInput::Kind::breakKey, 0};
          events_.push_back(event);
          break;
        }
        case '\r':
        case '\n':
          key(keyEnter);
          break;
        case 0x7F:
        case 0x08:
          key(keyBackspace);
          break;
        case 0:
          break;  // would read as the start of a special key
        default:
          key(first);
          break;
      }
      return 1;
    }
    const std::size_t length = utf8Length(first);
    if (buffer_.size() < length && !complete) return 0;
    std::size_t pos = 0;
    const char32_t character = decodeUtf8(buffer_, pos);
    if (const auto byte = unicodeToCp437(character)) key(*byte);
    return pos;
  }
  if (buffer_.size() < 2) {
    if (!complete) return 0;
    key(27);
    return 1;
  }
  switch (buffer_[1]) {
    case '[':
      return decodeCsi(complete);
    case 'O': {
      if (buffer_.size() < 3) {
        if (!complete) return 0;
        key(27);
        return 1;
      }
      const char c = buffer_[2];
      switch (c) {
        case 'A':
        case 'a':
          special(scan::up);
          break;
        case 'B':
        case 'b':
          special(scan::down);
          break;
        case 'C':
          special(scan::right);
          break;
        case 'D':
          special(scan::left);
          break;
        case 'c':
          special(scan::ctrlRight);
          break;
        case 'd':
          special(scan::ctrlLeft);
          break;
        case 'H':
          special(scan::home);
          break;
        case 'F':
          special(scan::end);
          break;
        case 'M':
          key(keyEnter);
          break;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
          special(static_cast<std::uint8_t>(scan::f1 + (c - 'P')));
          break;
        default:
          if (c >= 'p' && c <= 'y') key(static_cast<std::uint8_t>('0' + (c - 'p')));
          break;
      }
      return 3;
    }
    case 'P':
    case ']':
    case '_':
    case '^':
    case 'X':
      return decodeString(2, complete);
    default:
      // Esc with Alt+key or a second Esc: the Esc stands alone, the rest is read anew.
      key(27);
      return 1;
  }
}

std::size_t InputDecoder::decodeCsi(bool complete) {
  if (buffer_.size() >= 3 && buffer_[2] == '[') {  // Linux console F1-F5: ESC [ [ A..E
    if (buffer_.size() < 4) return complete ? buffer_.size() : 0;
    const char c = buffer_[3];
    if (c >= 'A' && c <= 'E') special(static_cast<std::uint8_t>(scan::f1 + (c - 'A')));
    return 4;
  }
  std::size_t i = 2;
  for (; i < buffer_.size(); ++i) {
    const auto c = static_cast<unsigned char>(buffer_[i]);
    if (c >= 0x40 && c <= 0x7E) break;
    if (c < 0x20 || c > 0x3F) return i;  // broken off: drop what came so far
  }
  if (i >= buffer_.size()) {
    if (complete || buffer_.size() > maxSequence) return buffer_.size();
    return 0;
  }
  const Csi csi = parseCsi(std::string_view(buffer_).substr(2, i - 2), buffer_[i]);
  const std::size_t used = i + 1;

  if (csi.prefix == '<' && (csi.final == 'M' || csi.final == 'm')) {
    if (csi.params.size() < 3) return used;
    InputEvent event;
    event.kind = InputEvent::Kind::mouse;
    const int b = csi.params[0];
    event.mouse.button = b & 3;
    event.mouse.motion = (b & 32) != 0;
    event.mouse.wheel = (b & (64 | 128)) != 0;
    event.mouse.release = csi.final == 'm';
    event.mouse.x = csi.params[1];
    event.mouse.y = csi.params[2];
    events_.push_back(event);
    return used;
  }
  const auto reply = [&](TerminalReply::Kind kind) {
    InputEvent event;
    event.kind = InputEvent::Kind::reply;
    event.reply.kind = kind;
    event.reply.params = csi.params;
    events_.push_back(event);
  };
  if (csi.prefix == '?' && csi.final == 'c') {
    reply(TerminalReply::Kind::primaryAttributes);
    return used;
  }
  if (csi.prefix == '?' && csi.final == 'y' && csi.intermediates == "$") {
    reply(TerminalReply::Kind::modeReport);
    return used;
  }
  if (csi.prefix != 0 || !csi.intermediates.empty()) return used;
  if (csi.final == 't') {
    if (csi.param(0, 0) == 4) reply(TerminalReply::Kind::textAreaPixels);
    if (csi.param(0, 0) == 6) reply(TerminalReply::Kind::cellPixels);
    return used;
  }
  const bool ctrl = ((csi.param(1, 1) - 1) & 4) != 0;
  switch (csi.final) {
    case 'A':
    case 'a':
      special(scan::up);
      break;
    case 'B':
    case 'b':
      special(scan::down);
      break;
    case 'C':
    case 'c':
      special(ctrl ? scan::ctrlRight : scan::right);
      break;
    case 'D':
    case 'd':
      special(ctrl ? scan::ctrlLeft : scan::left);
      break;
    case 'H':
      special(scan::home);
      break;
    case 'F':
      special(scan::end);
      break;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      special(static_cast<std::uint8_t>(scan::f1 + (csi.final - 'P')));
      break;
    case 'Z':
      special(15);  // Shift+Tab
      break;
    case '~':
      if (const int code = tildeKey(csi.param(0, 0))) special(static_cast<std::uint8_t>(code));
      break;
    default:
      break;
  }
  return used;
}

std::size_t InputDecoder::decodeString(std::size_t start, bool complete) {
  for (std::size_t i = start; i < buffer_.size(); ++i) {
    const char c = buffer_[i];
    std::size_t end = 0;
    if (c == '\a') end = i + 1;
    if (c == esc && i + 1 < buffer_.size() && buffer_[i + 1] == '\\') end = i + 2;
    if (c == esc && i + 1 < buffer_.size() && buffer_[i + 1] != '\\') return i;  // broken off
    if (end == 0) continue;
    if (buffer_[1] == '_' && buffer_.size() > start && buffer_[start] == 'G') {
      InputEvent event;
      event.kind = InputEvent::Kind::reply;
      event.reply.kind = TerminalReply::Kind::kittyGraphics;
      event.reply.text = buffer_.substr(start + 1, i - start - 1);
      events_.push_back(event);
    }
    return end;
  }
  if (complete || buffer_.size() > maxSequence) return buffer_.size();
  return 0;
}

}  // namespace wayplan
