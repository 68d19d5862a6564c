#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wayplan {

// What a compiled terminfo entry says about moving the cursor.
struct TerminfoEntry {
  bool cursorAddress = false;  // cup: the cursor can be sent to any cell
  bool hardCopy = false;       // hc: a printing terminal
  bool genericType = false;    // gn: a generic line type, such as dumb
};

// Reads a compiled terminfo entry (the legacy format with 16-bit numbers or the extended one
// with 32-bit numbers); nothing when the bytes are not one.
std::optional<TerminfoEntry> parseTerminfo(std::string_view bytes);

// The folders a terminfo entry is looked for in, in the order of the terminfo library:
// $TERMINFO, ~/.terminfo, the folders of $TERMINFO_DIRS (an empty one stands for the system's),
// then the system's own.
std::vector<std::string> terminfoFolders();

// The entry of `term` from the first of `folders` that holds it (under its first letter, or that
// letter in hexadecimal), or nothing when none does or the name cannot be a file name.
std::optional<TerminfoEntry> findTerminfo(std::string_view term,
                                          const std::vector<std::string>& folders);

// Why a terminal of type `term` (nullptr: TERM is not set) cannot show the program, which moves
// the cursor to every cell, or "" when it can. A type the terminfo folders do not know counts as
// able: many terminals set a TERM of their own that the system has no entry for.
std::string missingCursorAddressing(const char* term, const std::vector<std::string>& folders);

}  // namespace wayplan
