#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/terminfo.h"
#include "support/harness.h"

namespace wayplan {
namespace {

namespace fs = std::filesystem;

constexpr int cursorAddress = 10;  // cup among the strings
constexpr int genericType = 6, hardCopy = 7;

void putShort(std::string& bytes, int value) {
  const auto v = static_cast<std::uint16_t>(value);
  bytes += static_cast<char>(v & 0xFF);
  bytes += static_cast<char>(v >> 8);
}

// A compiled entry named `name` with the booleans set, three numbers and strings 0 to
// `stringCount` - 1, of which those in `present` have a value.
std::string compiled(const std::string& name, std::vector<int> booleans, int stringCount,
                     std::vector<int> present, bool extended = false) {
  const int boolCount = 8;
  std::string strings, offsets;
  for (int i = 0; i < stringCount; ++i) {
    const bool has = std::find(present.begin(), present.end(), i) != present.end();
    putShort(offsets, has ? static_cast<int>(strings.size()) : -1);
    if (has) strings += std::string("\x1b[%i%p1%d;%p2%dH") + '\0';
  }
  std::string bytes;
  putShort(bytes, extended ? 01036 : 0432);
  putShort(bytes, static_cast<int>(name.size() + 1));
  putShort(bytes, boolCount);
  putShort(bytes, 3);
  putShort(bytes, stringCount);
  putShort(bytes, static_cast<int>(strings.size()));
  bytes += name + '\0';
  for (int i = 0; i < boolCount; ++i)
    bytes += std::find(booleans.begin(), booleans.end(), i) != booleans.end() ? '\1' : '\0';
  if (bytes.size() % 2 != 0) bytes += '\0';
  for (int i = 0; i < 3; ++i) {
    putShort(bytes, 80);
    if (extended) putShort(bytes, 0);
  }
  return bytes + offsets + strings;
}

TEST(Terminfo, CompiledEntriesTellWhetherTheCursorCanBeAddressed) {
  const struct {
    const char* name;
    std::string bytes;
    std::optional<TerminfoEntry> expected;
  } cases[] = {
      {"with cup", compiled("vt100", {}, 20, {1, cursorAddress}),
       TerminfoEntry{true, false, false}},
      {"without cup", compiled("glass", {}, 20, {1, 2}), TerminfoEntry{false, false, false}},
      {"numbers of 32 bits", compiled("kitty", {}, 20, {cursorAddress}, true),
       TerminfoEntry{true, false, false}},
      // An odd name length puts a pad byte before the numbers.
      {"odd length before the numbers", compiled("vt52x", {}, 11, {cursorAddress}),
       TerminfoEntry{true, false, false}},
      {"too few strings for cup", compiled("tty", {}, 5, {0, 1}),
       TerminfoEntry{false, false, false}},
      {"a printing terminal", compiled("lp", {hardCopy}, 20, {}),
       TerminfoEntry{false, true, false}},
      {"generic", compiled("dumb", {genericType}, 20, {}), TerminfoEntry{false, false, true}},
      {"cut short", compiled("vt100", {}, 20, {cursorAddress}).substr(0, 40), std::nullopt},
      {"not an entry", std::string("#!/bin/sh\necho hello\n"), std::nullopt},
      {"empty", std::string(), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<TerminfoEntry> entry = parseTerminfo(c.bytes);
    ASSERT_EQ(entry.has_value(), c.expected.has_value());
    if (!entry) continue;
    EXPECT_EQ(entry->cursorAddress, c.expected->cursorAddress);
    EXPECT_EQ(entry->hardCopy, c.expected->hardCopy);
    EXPECT_EQ(entry->genericType, c.expected->genericType);
  }
}

class TerminfoFolders : public ::testing::Test {
 protected:
  testing::TempDir dir;
  void install(const std::string& folder, const std::string& subfolder, const std::string& name,
               const std::string& bytes) {
    const fs::path path = dir.path() / folder / subfolder;
    fs::create_directories(path);
    std::ofstream(path / name, std::ios::binary) << bytes;
  }
  std::vector<std::string> folders(std::initializer_list<const char*> names) {
    std::vector<std::string> all;
    for (const char* name : names) all.push_back((dir.path() / name).string());
    return all;
  }
};

TEST_F(TerminfoFolders, AnEntryIsTakenFromTheFirstFolderThatHoldsIt) {
  install("own", "x", "xt", compiled("xt", {}, 20, {}));  // without cup: it hides the next
  install("system", "x", "xt", compiled("xt", {}, 20, {cursorAddress}));
  install("system", "76", "vt", compiled("vt", {}, 20, {cursorAddress}));  // 'v' in hexadecimal
  ASSERT_TRUE(findTerminfo("xt", folders({"own", "system"})));
  EXPECT_FALSE(findTerminfo("xt", folders({"own", "system"}))->cursorAddress);
  EXPECT_TRUE(findTerminfo("xt", folders({"missing", "system"}))->cursorAddress);
  ASSERT_TRUE(findTerminfo("vt", folders({"system"})));
  EXPECT_FALSE(findTerminfo("nothing", folders({"own", "system"})));
}

TEST_F(TerminfoFolders, TermsThatCannotShowTheProgramAreNamedWithTheReason) {
  install("ti", "g", "glass", compiled("glass", {}, 20, {1}));
  install("ti", "l", "lp", compiled("lp", {hardCopy}, 20, {}));
  install("ti", "u", "unknown", compiled("unknown", {genericType}, 20, {cursorAddress}));
  install("ti", "x", "xterm", compiled("xterm", {}, 20, {cursorAddress}));
  install("ti", "d", "dumb", compiled("dumb", {genericType}, 20, {}));
  const struct {
    const char* term;
    const char* reason;  // "" when the program can run
  } cases[] = {
      {nullptr, "TERM is not set, so the terminal type is unknown"},
      {"", "TERM is not set, so the terminal type is unknown"},
      {"dumb", "TERM is dumb, a terminal without cursor addressing"},
      {"glass", "TERM is glass, whose terminfo entry has no cursor addressing"},
      {"unknown", "TERM is unknown, whose terminfo entry has no cursor addressing"},
      {"lp", "TERM is lp, a printing terminal"},
      {"xterm", ""},
      // A terminal of its own whose entry the system lacks is given the benefit of the doubt.
      {"xterm-kitty", ""},
      {"../ti/x/xterm", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term ? c.term : "(unset)");
    EXPECT_EQ(missingCursorAddressing(c.term, folders({"ti"})), c.reason);
  }
}

// The system's own entries, as ncurses compiled them.
TEST(Terminfo, TheSystemsEntriesOfXtermAndDumb) {
  const std::vector<std::string> system = terminfoFolders();
  const std::optional<TerminfoEntry> xterm = findTerminfo("xterm", system);
  const std::optional<TerminfoEntry> dumb = findTerminfo("dumb", system);
  if (!xterm || !dumb) GTEST_SKIP() << "no terminfo entries of xterm and dumb";
  EXPECT_TRUE(xterm->cursorAddress);
  EXPECT_FALSE(xterm->genericType);
  EXPECT_FALSE(dumb->cursorAddress);
}

}  // namespace
}  // namespace wayplan
