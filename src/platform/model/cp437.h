#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wayplan {

// The Unicode character that code page 437 shows for a byte; bytes 0-31 and 127 map to their
// visible glyphs, so no control byte from data reaches a terminal.
char32_t cp437ToUnicode(std::uint8_t byte);

// The code page 437 byte for a Unicode character, if it has one.
std::optional<std::uint8_t> unicodeToCp437(char32_t character);

void appendUtf8(std::string& out, char32_t character);

// Decodes one UTF-8 character at `pos`, advancing it; invalid bytes decode as U+FFFD.
char32_t decodeUtf8(std::string_view text, std::size_t& pos);

// A row of CP437 bytes as UTF-8 text.
std::string cp437ToUtf8(std::string_view bytes);

}  // namespace wayplan
