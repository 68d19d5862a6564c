#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/terminal/terminal_probes.h"

namespace wayplan {
namespace {

TEST(TerminalReplies, CellSizesAreTakenOnlyWithinBounds) {
  const struct {
    const char* name;
    std::string bytes;  // replies in the order they come
    int cellWidth, cellHeight;
  } cases[] = {
      {"cell size", "\x1b[6;18;9t", 9, 18},
      {"text area over the grid", "\x1b[4;450;720t", 9, 18},
      {"cell size wins over the text area", "\x1b[6;16;8t\x1b[4;450;720t", 8, 16},
      {"a later cell size replaces", "\x1b[6;16;8t\x1b[6;20;10t", 10, 20},
      {"huge cell", "\x1b[6;200000;65536t", 0, 0},
      {"1000 x 1000 pixel cell", "\x1b[6;1000;1000t", 0, 0},
      {"largest cell taken", "\x1b[6;512;512t", 512, 512},
      {"zero cell", "\x1b[6;0;0t", 0, 0},
      {"one side zero", "\x1b[6;18;0t", 0, 0},
      {"digits past any int", "\x1b[6;99999999999999999999;4294967296t", 0, 0},
      {"huge text area", "\x1b[4;999999;999999t", 0, 0},
      {"text area smaller than the grid", "\x1b[4;10;10t", 0, 0},
      {"text area, one side below a cell", "\x1b[4;10;720t", 0, 0},
      {"absurd reply keeps a good one", "\x1b[6;16;8t\x1b[6;70000;70000t\x1b[6;0;0t", 8, 16},
      {"missing parameters", "\x1b[6t\x1b[4t", 0, 0},
  };
  for (const auto& c : cases) {
    TerminalCapabilities caps;
    InputDecoder decoder;
    decoder.feed(c.bytes);
    while (decoder.hasEvent()) {
      const InputEvent event = decoder.nextEvent();
      if (event.kind == InputEvent::Kind::reply) noteReply(caps, event.reply, 80, 25);
    }
    EXPECT_EQ(caps.cellWidth, c.cellWidth) << c.name;
    EXPECT_EQ(caps.cellHeight, c.cellHeight) << c.name;
  }
}

TEST(TerminalReplies, NegativeLookingSizesAreNoSizeReplies) {
  // A minus is an intermediate byte: the sequence is no window report at all.
  InputDecoder decoder;
  decoder.feed("\x1b[6;-16;-8t\x1b[4;-1;-1t");
  EXPECT_FALSE(decoder.hasEvent());
}

TEST(TerminalReplies, TheCellSizeFromTheWindowIsBoundedToo) {
  const struct {
    const char* name;
    int pixelWidth, pixelHeight, columns, rows;
    int cellWidth, cellHeight;
  } cases[] = {
      {"window of 720 x 450", 720, 450, 80, 25, 9, 18},
      {"no pixels", 0, 0, 80, 25, 0, 0},
      {"65535 pixels over one cell", 65535, 65535, 1, 1, 0, 0},
      {"fewer pixels than cells", 40, 20, 80, 25, 0, 0},
      {"no cells", 720, 450, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    TerminalCapabilities caps;
    cellSizeFromWindow(caps, c.pixelWidth, c.pixelHeight, c.columns, c.rows);
    EXPECT_EQ(caps.cellWidth, c.cellWidth) << c.name;
    EXPECT_EQ(caps.cellHeight, c.cellHeight) << c.name;
  }
}

TEST(TerminalQueries, TheGraphicsQueryGoesOnlyWhereItCanBeAnswered) {
  const struct {
    const char* name;
    GraphicsChoice choice;
    Multiplexer multiplexer;
    bool linuxConsole;
    bool asked;
  } cases[] = {
      {"automatic in a terminal", GraphicsChoice::automatic, Multiplexer::none, false, true},
      {"text chosen", GraphicsChoice::text, Multiplexer::none, false, false},
      {"kitty chosen: nothing to find out", GraphicsChoice::kitty, Multiplexer::none, false, false},
      {"sixel chosen", GraphicsChoice::sixel, Multiplexer::none, false, false},
      {"under tmux", GraphicsChoice::automatic, Multiplexer::tmux, false, false},
      {"under screen", GraphicsChoice::automatic, Multiplexer::screen, false, false},
      {"the Linux console", GraphicsChoice::automatic, Multiplexer::none, true, false},
  };
  for (const auto& c : cases) {
    const std::string queries =
        capabilityQueries(askGraphics(c.choice, c.multiplexer, c.linuxConsole));
    EXPECT_EQ(queries.find("\x1b_") != std::string::npos, c.asked) << c.name;
    EXPECT_TRUE(queries.ends_with("\x1b[c")) << c.name << ": the attributes come last";
  }
}

TEST(TerminalQueries, ThroughTmuxASequenceGoesInAPassthroughWithItsEscapesDoubled) {
  const std::string apc = "\x1b_Ga=d,d=A\x1b\\";
  EXPECT_EQ(forTerminal(apc, Multiplexer::none), apc);
  EXPECT_EQ(forTerminal(apc, Multiplexer::screen), apc);
  EXPECT_EQ(forTerminal(apc, Multiplexer::tmux), "\x1bPtmux;\x1b\x1b_Ga=d,d=A\x1b\x1b\\\x1b\\");
}

TEST(TerminalQueries, TmuxAndScreenAreKnownFromTheEnvironment) {
  const struct {
    const char* name;
    const char* tmux;  // nullptr: unset
    const char* term;
    Multiplexer multiplexer;
    bool linuxConsole;
  } cases[] = {
      {"xterm", nullptr, "xterm-256color", Multiplexer::none, false},
      {"tmux with its default TERM", "/tmp/tmux-1000/default,1,0", "screen", Multiplexer::tmux,
       false},
      {"tmux-256color without TMUX", nullptr, "tmux-256color", Multiplexer::tmux, false},
      {"screen", nullptr, "screen.xterm-256color", Multiplexer::screen, false},
      {"empty TMUX", "", "xterm", Multiplexer::none, false},
      {"Linux console", nullptr, "linux", Multiplexer::none, true},
      {"no TERM", nullptr, nullptr, Multiplexer::none, false},
  };
  const char* savedTmux = std::getenv("TMUX");
  const char* savedTerm = std::getenv("TERM");
  const std::string tmuxBefore = savedTmux ? savedTmux : "";
  const std::string termBefore = savedTerm ? savedTerm : "";
  for (const auto& c : cases) {
    if (c.tmux)
      setenv("TMUX", c.tmux, 1);
    else
      unsetenv("TMUX");
    if (c.term)
      setenv("TERM", c.term, 1);
    else
      unsetenv("TERM");
    const EnvironmentChoices choices = terminalChoicesFromEnvironment();
    EXPECT_EQ(choices.multiplexer, c.multiplexer) << c.name;
    EXPECT_EQ(choices.linuxConsole, c.linuxConsole) << c.name;
  }
  if (savedTmux)
    setenv("TMUX", tmuxBefore.c_str(), 1);
  else
    unsetenv("TMUX");
  if (savedTerm)
    setenv("TERM", termBefore.c_str(), 1);
  else
    unsetenv("TERM");
}

}  // namespace
}  // namespace wayplan
