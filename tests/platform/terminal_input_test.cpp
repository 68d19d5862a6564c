#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/input_decoder.h"

namespace wayplan {
namespace {

// Keys as text: "c65" a character, "s72" a special key, "B" the break.
std::string describe(const InputEvent& event) {
  switch (event.kind) {
    case InputEvent::Kind::mouse:
      return "m" + std::to_string(event.mouse.button) + (event.mouse.release ? "r" : "") +
             (event.mouse.motion ? "v" : "") + (event.mouse.wheel ? "w" : "") + "@" +
             std::to_string(event.mouse.x) + "," + std::to_string(event.mouse.y);
    case InputEvent::Kind::reply: {
      std::string text = "r" + std::to_string(static_cast<int>(event.reply.kind));
      for (int p : event.reply.params) text += ":" + std::to_string(p);
      if (!event.reply.text.empty()) text += "'" + event.reply.text;
      return text;
    }
    case InputEvent::Kind::key:
      break;
  }
  switch (event.key.kind) {
    case KeyInput::Kind::breakKey:
      return "B";
    case KeyInput::Kind::special:
      return "s" + std::to_string(event.key.code);
    case KeyInput::Kind::character:
      break;
  }
  return "c" + std::to_string(event.key.code);
}

std::string decodeAll(InputDecoder& decoder) {
  std::string text;
  while (decoder.hasEvent()) {
    if (!text.empty()) text += ' ';
    text += describe(decoder.nextEvent());
  }
  return text;
}

struct Case {
  const char* name;
  std::string bytes;
  const char* expected;
};

const Case cases[] = {
    {"arrows", "\x1b[A\x1b[B\x1b[D\x1b[C", "s72 s80 s75 s77"},
    {"arrows in application mode", "\x1bOA\x1bOB\x1bOD\x1bOC", "s72 s80 s75 s77"},
    {"ctrl arrows xterm", "\x1b[1;5D\x1b[1;5C", "s115 s116"},
    {"ctrl arrows rxvt", "\x1bOd\x1bOc", "s115 s116"},
    {"shift arrows are arrows", "\x1b[1;2A\x1b[1;2C", "s72 s77"},
    {"page keys", "\x1b[5~\x1b[6~", "s73 s81"},
    {"home and end, all spellings", "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
     "s71 s79 s71 s79 s71 s79 s71 s79"},
    {"F1-F4 as SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", "s59 s60 s61 s62"},
    {"F1-F5 VT220", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", "s59 s60 s61 s62 s63"},
    {"F6-F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", "s64 s65 s66 s67 s68"},
    {"F1-F5 Linux console", "\x1b[[A\x1b[[E", "s59 s63"},
    {"Enter as CR and LF", "\r\n", "c13 c13"},
    {"Backspace as DEL and BS", "\x7f\x08", "c8 c8"},
    {"Tab", "\t", "c9"},
    {"Ctrl-C is the break", "a\x03", "c97 B"},
    {"printable ASCII", "Az9#", "c65 c122 c57 c35"},
    {"UTF-8 mapped back to code page 437", "\xC3\xA9\xC3\xBC\xE2\x96\x88", "c130 c129 c219"},
    {"characters without a code page 437 byte are dropped",
     "\xE2\x82\xAC"
     "x",
     "c120"},
    {"unknown sequences leave no keys",
     "\x1b[200~\x1b[?1;2c"
     "\x1b[99z"
     "q",
     "r0:1:2 c113"},
    {"OSC and DCS strings are swallowed", "\x1b]11;rgb:0/0/0\x07\x1bP1$r0m\x1b\\k", "c107"},
    {"Esc then another sequence", "\x1b\x1b[A", "c27 s72"},
    {"Alt+key gives Esc and the key", "\x1bx", "c27 c120"},
    {"SGR mouse press, drag, release", "\x1b[<0;10;5M\x1b[<32;11;5M\x1b[<0;11;5m",
     "m0@10,5 m0v@11,5 m0r@11,5"},
    {"SGR mouse right button and wheel", "\x1b[<2;1;1M\x1b[<64;3;4M", "m2@1,1 m0w@3,4"},
    {"kitty graphics reply", "\x1b_Gi=31;OK\x1b\\", "r1'i=31;OK"},
    {"cell and text area sizes", "\x1b[6;16;8t\x1b[4;400;640t", "r3:6:16:8 r2:4:400:640"},
    {"mode report", "\x1b[?1016;2$y", "r4:1016:2"},
    {"a sequence cut by a control byte", "\x1b[1;\x03", "B"},
    // ESC [ M, then button, column and row as bytes from 32: a click in column 3, row 10.
    {"old-style mouse report is dropped", "\x1b[M #*q", "c113"},
    {"old-style reports of any byte value", "\x1b[M\xff\xff\xff\x1b[M \x7f\x80z", "c122"},
    {"old-style press and release", "\x1b[M @&\x1b[M#@&a", "c97"},
};

TEST(InputDecoder, DecodesTheUsualTerminalInput) {
  for (const Case& c : cases) {
    InputDecoder whole;
    whole.feed(c.bytes);
    whole.endOfBurst();
    EXPECT_EQ(decodeAll(whole), c.expected) << c.name;

    InputDecoder bytewise;  // a slow line splits sequences anywhere
    for (char byte : c.bytes) bytewise.feed(std::string_view(&byte, 1));
    bytewise.endOfBurst();
    EXPECT_EQ(decodeAll(bytewise), c.expected) << c.name << " (byte by byte)";
  }
}

TEST(InputDecoder, ALoneEscWaitsForTheEndOfTheBurst) {
  InputDecoder decoder;
  decoder.feed("\x1b");
  EXPECT_FALSE(decoder.hasEvent());
  EXPECT_TRUE(decoder.partial());
  decoder.endOfBurst();
  EXPECT_EQ(decodeAll(decoder), "c27");
  EXPECT_FALSE(decoder.partial());
}

TEST(InputDecoder, ACutOffSequenceIsDroppedNotTyped) {
  const std::string cut[] = {"\x1b[1;5", "\x1b[<0;10", "\x1b_Gi=1", "\xC3", "\x1b[M #"};
  for (const std::string& bytes : cut) {
    InputDecoder decoder;
    decoder.feed(bytes);
    EXPECT_FALSE(decoder.hasEvent()) << bytes.substr(1);
    decoder.endOfBurst();
    const std::string keys = decodeAll(decoder);
    EXPECT_TRUE(keys.empty() || keys == "c27") << bytes.substr(1) << ": " << keys;
    EXPECT_FALSE(decoder.partial());
  }
}

}  // namespace
}  // namespace wayplan
