#include "platform/terminal/input_decoder.h"

#include <array>
#include <utility>

#include "platform/console.h"
#include "platform/model/cp437.h"

namespace wayplan {

namespace {

constexpr char esc = '\x1b';
// A sequence longer than this is not one the terminal meant: it is dropped.
constexpr std::size_t maxSequence = 4096;
constexpr std::size_t oldMouseReportLength = 6;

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

// The key a byte or the final character of a sequence stands for.
struct KeyOf {
  enum class Kind : std::uint8_t { none, character, special, breakKey };
  Kind kind = Kind::none;
  std::uint8_t code = 0;
  std::uint8_t ctrlCode = 0;  // with Ctrl held (CSI modifiers), when it differs; 0 when not
};

constexpr KeyOf character(std::uint8_t code) {
  return {KeyOf::Kind::character, code, 0};
}
constexpr KeyOf special(std::uint8_t code, std::uint8_t ctrlCode = 0) {
  return {KeyOf::Kind::special, code, ctrlCode};
}

// Bytes below 0x80 other than Esc: each is its own character, except these.
constexpr std::array<KeyOf, 128> plainBytes = [] {
  std::array<KeyOf, 128> table{};
  for (int b = 0; b < 128; ++b) table[b] = character(static_cast<std::uint8_t>(b));
  table[0] = {};  // would read as the start of a special key
  table[3] = {KeyOf::Kind::breakKey, 0, 0};
  table['\r'] = table['\n'] = character(keyEnter);
  table[0x7F] = table[0x08] = character(keyBackspace);
  return table;
}();

// Final characters 0x40..0x7E of a sequence.
using FinalTable = std::array<KeyOf, 0x7F - 0x40>;

constexpr void setFinal(FinalTable& table, char final, KeyOf key) {
  table[static_cast<std::size_t>(final - 0x40)] = key;
}

constexpr void setFunctionKeys(FinalTable& table) {
  for (char c = 'P'; c <= 'S'; ++c)
    setFinal(table, c, special(static_cast<std::uint8_t>(scan::f1 + (c - 'P'))));
}

// ESC O x: application cursor keys and keypad, rxvt's Ctrl+arrows.
constexpr FinalTable ss3Finals = [] {
  FinalTable table{};
  setFinal(table, 'A', special(scan::up));
  setFinal(table, 'a', special(scan::up));
  setFinal(table, 'B', special(scan::down));
  setFinal(table, 'b', special(scan::down));
  setFinal(table, 'C', special(scan::right));
  setFinal(table, 'D', special(scan::left));
  setFinal(table, 'c', special(scan::ctrlRight));
  setFinal(table, 'd', special(scan::ctrlLeft));
  setFinal(table, 'H', special(scan::home));
  setFinal(table, 'F', special(scan::end));
  setFinal(table, 'M', character(keyEnter));
  setFunctionKeys(table);
  for (char c = 'p'; c <= 'y'; ++c)
    setFinal(table, c, character(static_cast<std::uint8_t>('0' + (c - 'p'))));
  return table;
}();

// ESC [ params final, without prefix or intermediates; '~' goes through `tildeKeys`.
constexpr FinalTable csiFinals = [] {
  FinalTable table{};
  setFinal(table, 'A', special(scan::up));
  setFinal(table, 'a', special(scan::up));
  setFinal(table, 'B', special(scan::down));
  setFinal(table, 'b', special(scan::down));
  setFinal(table, 'C', special(scan::right, scan::ctrlRight));
  setFinal(table, 'c', special(scan::right, scan::ctrlRight));
  setFinal(table, 'D', special(scan::left, scan::ctrlLeft));
  setFinal(table, 'd', special(scan::left, scan::ctrlLeft));
  setFinal(table, 'H', special(scan::home));
  setFinal(table, 'F', special(scan::end));
  setFunctionKeys(table);
  setFinal(table, 'Z', special(15));  // Shift+Tab
  return table;
}();

// ESC [ n ~, by n.
constexpr std::array<std::uint8_t, 25> tildeKeys = [] {
  std::array<std::uint8_t, 25> table{};
  table[1] = table[7] = scan::home;
  table[4] = table[8] = scan::end;
  table[2] = 82;  // Insert
  table[3] = 83;  // Delete
  table[5] = scan::pageUp;
  table[6] = scan::pageDown;
  for (int n = 11; n <= 15; ++n) table[n] = static_cast<std::uint8_t>(scan::f1 + (n - 11));
  for (int n = 17; n <= 21; ++n) table[n] = static_cast<std::uint8_t>(scan::f1 + 5 + (n - 17));
  table[23] = 133;  // F11
  table[24] = 134;  // F12
  return table;
}();

KeyOf finalKey(const FinalTable& table, char final) {
  if (final < 0x40 || final > 0x7E) return {};
  return table[static_cast<std::size_t>(final - 0x40)];
}

// What the byte after an Esc begins.
enum class Introducer : std::uint8_t { none, csi, ss3, string };

constexpr Introducer introducerOf(char c) {
  switch (c) {
    case '[':
      return Introducer::csi;
    case 'O':
      return Introducer::ss3;
    case 'P':  // DCS
    case ']':  // OSC
    case '_':  // APC
    case '^':  // PM
    case 'X':  // SOS
      return Introducer::string;
    default:
      return Introducer::none;
  }
}

std::size_t utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The sequences with a prefix or intermediates that we read: mouse reports and the replies to
// our queries.
enum class CsiMeaning : std::uint8_t { mouse, primaryAttributes, modeReport, windowReport };

struct CsiForm {
  char prefix;
  char final;
  const char* intermediates;  // nullptr: any
  CsiMeaning meaning;
};

constexpr CsiForm csiForms[] = {
    {'<', 'M', nullptr, CsiMeaning::mouse},
    {'<', 'm', nullptr, CsiMeaning::mouse},
    {'?', 'c', nullptr, CsiMeaning::primaryAttributes},
    {'?', 'y', "$", CsiMeaning::modeReport},
    {0, 't', "", CsiMeaning::windowReport},
};

const CsiForm* formOf(const Csi& csi) {
  for (const CsiForm& form : csiForms)
    if (form.prefix == csi.prefix && form.final == csi.final &&
        (form.intermediates == nullptr || csi.intermediates == form.intermediates))
      return &form;
  return nullptr;
}

void pushKey(std::deque<InputEvent>& events, const KeyOf& key, bool ctrl) {
  InputEvent event;
  switch (key.kind) {
    case KeyOf::Kind::none:
      return;
    case KeyOf::Kind::character:
      event.key = {KeyInput::Kind::character, key.code};
      break;
    case KeyOf::Kind::special:
      event.key = {KeyInput::Kind::special, ctrl && key.ctrlCode != 0 ? key.ctrlCode : key.code};
      break;
    case KeyOf::Kind::breakKey:
      event.key = {KeyInput::Kind::breakKey, 0};
      break;
  }
  events.push_back(event);
}

void pushReply(std::deque<InputEvent>& events, TerminalReply::Kind kind, std::vector<int> params,
               std::string text = {}) {
  InputEvent event;
  event.kind = InputEvent::Kind::reply;
  event.reply.kind = kind;
  event.reply.params = std::move(params);
  event.reply.text = std::move(text);
  events.push_back(std::move(event));
}

void pushMouse(std::deque<InputEvent>& events, const Csi& csi) {
  if (csi.params.size() < 3) return;
  InputEvent event;
  event.kind = InputEvent::Kind::mouse;
  const int b = csi.params[0];
  event.mouse.button = b & 3;
  event.mouse.motion = (b & 32) != 0;
  event.mouse.wheel = (b & (64 | 128)) != 0;
  event.mouse.release = csi.final == 'm';
  event.mouse.x = csi.params[1];
  event.mouse.y = csi.params[2];
  events.push_back(event);
}

void pushAnswer(std::deque<InputEvent>& events, CsiMeaning meaning, const Csi& csi) {
  switch (meaning) {
    case CsiMeaning::mouse:
      pushMouse(events, csi);
      return;
    case CsiMeaning::primaryAttributes:
      pushReply(events, TerminalReply::Kind::primaryAttributes, csi.params);
      return;
    case CsiMeaning::modeReport:
      pushReply(events, TerminalReply::Kind::modeReport, csi.params);
      return;
    case CsiMeaning::windowReport:
      if (csi.param(0, 0) == 4) pushReply(events, TerminalReply::Kind::textAreaPixels, csi.params);
      if (csi.param(0, 0) == 6) pushReply(events, TerminalReply::Kind::cellPixels, csi.params);
      return;
  }
}

// A key of an ESC [ sequence without prefix or intermediates.
void pushCsiKey(std::deque<InputEvent>& events, const Csi& csi) {
  if (csi.final != '~') {
    const bool ctrl = ((csi.param(1, 1) - 1) & 4) != 0;
    pushKey(events, finalKey(csiFinals, csi.final), ctrl);
    return;
  }
  const int n = csi.param(0, 0);
  if (n > 0 && n < static_cast<int>(tildeKeys.size()) && tildeKeys[n] != 0)
    pushKey(events, special(tildeKeys[n]), false);
}

void pushCsi(std::deque<InputEvent>& events, const Csi& csi) {
  if (const CsiForm* form = formOf(csi))
    pushAnswer(events, form->meaning, csi);
  else if (csi.prefix == 0 && csi.intermediates.empty())
    pushCsiKey(events, csi);
}

// Where the ESC [ sequence at the front of `buffer` ends: at its final byte, or at a byte no
// sequence holds, where it was broken off; npos while it goes on.
struct CsiEnd {
  std::size_t at = std::string_view::npos;
  bool broken = false;
};

CsiEnd csiEnd(std::string_view buffer) {
  for (std::size_t i = 2; i < buffer.size(); ++i) {
    const auto c = static_cast<unsigned char>(buffer[i]);
    if (c >= 0x40 && c <= 0x7E) return {i, false};
    if (c < 0x20 || c > 0x3F) return {i, true};
  }
  return {};
}

// Linux console F1-F5: ESC [ [ A..E.
std::size_t decodeLinuxFunctionKey(std::string_view buffer, bool complete,
                                   std::deque<InputEvent>& events) {
  if (buffer.size() < 4) return complete ? buffer.size() : 0;
  const char c = buffer[3];
  if (c >= 'A' && c <= 'E')
    pushKey(events, special(static_cast<std::uint8_t>(scan::f1 + (c - 'A'))), false);
  return 4;
}

}  // namespace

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
  if (first == esc) return decodeEscape(complete);
  if (first < 0x80) {
    pushKey(events_, plainBytes[first], false);
    return 1;
  }
  const std::size_t length = utf8Length(first);
  if (buffer_.size() < length && !complete) return 0;
  std::size_t pos = 0;
  const char32_t decoded = decodeUtf8(buffer_, pos);
  if (const auto byte = unicodeToCp437(decoded)) pushKey(events_, character(*byte), false);
  return pos;
}

std::size_t InputDecoder::loneEscape(bool complete) {
  if (!complete) return 0;
  pushKey(events_, character(27), false);
  return 1;
}

std::size_t InputDecoder::decodeEscape(bool complete) {
  if (buffer_.size() < 2) return loneEscape(complete);
  switch (introducerOf(buffer_[1])) {
    case Introducer::csi:
      return decodeCsi(complete);
    case Introducer::ss3:
      if (buffer_.size() < 3) return loneEscape(complete);
      pushKey(events_, finalKey(ss3Finals, buffer_[2]), false);
      return 3;
    case Introducer::string:
      return decodeString(2, complete);
    case Introducer::none:
      break;
  }
  // Esc with Alt+key or a second Esc: the Esc stands alone, the rest is read anew.
  pushKey(events_, character(27), false);
  return 1;
}

std::size_t InputDecoder::decodeCsi(bool complete) {
  if (buffer_.size() >= 3 && buffer_[2] == '[')
    return decodeLinuxFunctionKey(buffer_, complete, events_);
  // A mouse report in the old encoding, ESC [ M and three bytes of any value: never asked for,
  // dropped whole, so that its bytes do not turn into keys.
  if (buffer_.size() >= 3 && buffer_[2] == 'M') {
    if (buffer_.size() >= oldMouseReportLength) return oldMouseReportLength;
    return complete ? buffer_.size() : 0;
  }
  const CsiEnd end = csiEnd(buffer_);
  if (end.broken) return end.at;  // drop what came so far
  if (end.at == std::string_view::npos) {
    if (complete || buffer_.size() > maxSequence) return buffer_.size();
    return 0;
  }
  pushCsi(events_, parseCsi(std::string_view(buffer_).substr(2, end.at - 2), buffer_[end.at]));
  return end.at + 1;
}

std::size_t InputDecoder::decodeString(std::size_t start, bool complete) {
  for (std::size_t i = start; i < buffer_.size(); ++i) {
    const char c = buffer_[i];
    std::size_t end = 0;
    if (c == '\a') end = i + 1;
    if (c == esc && i + 1 < buffer_.size() && buffer_[i + 1] == '\\') end = i + 2;
    if (c == esc && i + 1 < buffer_.size() && buffer_[i + 1] != '\\') return i;  // broken off
    if (end == 0) continue;
    if (buffer_[1] == '_' && buffer_.size() > start && buffer_[start] == 'G')
      pushReply(events_, TerminalReply::Kind::kittyGraphics, {},
                buffer_.substr(start + 1, i - start - 1));
    return end;
  }
  if (complete || buffer_.size() > maxSequence) return buffer_.size();
  return 0;
}

}  // namespace wayplan
