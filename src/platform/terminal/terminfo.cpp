// The compiled terminfo entries, read from their files: the program asks only whether the
// terminal can address the cursor, which needs no terminal library.
#include "platform/terminal/terminfo.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace wayplan {

namespace {

constexpr int legacyMagic = 0432;       // numbers of 16 bits
constexpr int extendedMagic = 01036;    // numbers of 32 bits
constexpr int genericTypeIndex = 6;     // gn among the booleans
constexpr int hardCopyIndex = 7;        // hc
constexpr int cursorAddressIndex = 10;  // cup among the strings
// Entries are a few kilobytes; a larger file is not one.
constexpr std::size_t maxEntryBytes = 1 << 20;

int shortAt(std::string_view bytes, std::size_t at) {
  const auto low = static_cast<unsigned char>(bytes[at]);
  const auto high = static_cast<unsigned char>(bytes[at + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
}

std::string readSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string bytes;
  char buffer[4096];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > maxEntryBytes) return {};
  }
  return bytes;
}

std::string hexDigits(unsigned char c) {
  static constexpr char hex[] = "0123456789abcdef";
  return {hex[c >> 4], hex[c & 15]};
}

void addSystemFolders(std::vector<std::string>& folders) {
  for (const char* folder : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"})
    folders.emplace_back(folder);
}

}  // namespace

std::optional<TerminfoEntry> parseTerminfo(std::string_view bytes) {
  constexpr std::size_t headerSize = 12;
  if (bytes.size() < headerSize) return std::nullopt;
  const int magic = shortAt(bytes, 0);
  if (magic != legacyMagic && magic != extendedMagic) return std::nullopt;
  const int namesSize = shortAt(bytes, 2), boolCount = shortAt(bytes, 4),
            numberCount = shortAt(bytes, 6), stringCount = shortAt(bytes, 8);
  if (namesSize < 0 || boolCount < 0 || numberCount < 0 || stringCount < 0) return std::nullopt;
  const std::size_t numberSize = magic == extendedMagic ? 4 : 2;
  std::size_t at = headerSize + static_cast<std::size_t>(namesSize);
  const std::size_t booleans = at;
  at += static_cast<std::size_t>(boolCount);
  if (at % 2 != 0) ++at;  // the numbers start on an even byte
  at += static_cast<std::size_t>(numberCount) * numberSize;
  const std::size_t offsets = at;
  at += static_cast<std::size_t>(stringCount) * 2;
  if (at > bytes.size()) return std::nullopt;
  TerminfoEntry entry;
  const auto flag = [&](int index) {
    return index < boolCount && bytes[booleans + static_cast<std::size_t>(index)] == 1;
  };
  entry.genericType = flag(genericTypeIndex);
  entry.hardCopy = flag(hardCopyIndex);
  // An absent string has the offset -1, a cancelled one -2.
  entry.cursorAddress =
      cursorAddressIndex < stringCount &&
      shortAt(bytes, offsets + static_cast<std::size_t>(cursorAddressIndex) * 2) >= 0;
  return entry;
}

std::vector<std::string> terminfoFolders() {
  std::vector<std::string> folders;
  if (const char* own = std::getenv("TERMINFO"); own && *own) folders.emplace_back(own);
  if (const char* home = std::getenv("HOME"); home && *home)
    folders.push_back(std::string(home) + "/.terminfo");
  bool system = false;
  if (const char* dirs = std::getenv("TERMINFO_DIRS"); dirs && *dirs) {
    const std::string_view list = dirs;
    std::size_t start = 0;
    for (;;) {
      const std::size_t colon = list.find(':', start);
      const std::string_view folder = list.substr(start, colon - start);
      if (folder.empty() && !system) {
        addSystemFolders(folders);
        system = true;
      } else if (!folder.empty()) {
        folders.emplace_back(folder);
      }
      if (colon == std::string_view::npos) break;
      start = colon + 1;
    }
  }
  if (!system) addSystemFolders(folders);
  return folders;
}

std::optional<TerminfoEntry> findTerminfo(std::string_view term,
                                          const std::vector<std::string>& folders) {
  if (term.empty() || term == "." || term == ".." || term.find('/') != std::string_view::npos)
    return std::nullopt;
  const auto first = static_cast<unsigned char>(term[0]);
  for (const std::string& folder : folders)
    for (const std::string& letter : {std::string(1, term[0]), hexDigits(first)}) {
      std::string path = folder;
      path += '/';
      path += letter;
      path += '/';
      path += term;
      const std::string bytes = readSmallFile(path);
      if (auto entry = parseTerminfo(bytes)) return entry;
    }
  return std::nullopt;
}

std::string missingCursorAddressing(const char* term, const std::vector<std::string>& folders) {
  if (term == nullptr || *term == '\0') return "TERM is not set, so the terminal type is unknown";
  const std::string name = term;
  if (name == "dumb") return "TERM is dumb, a terminal without cursor addressing";
  const std::optional<TerminfoEntry> entry = findTerminfo(name, folders);
  if (!entry) return {};
  if (entry->hardCopy) return "TERM is " + name + ", a printing terminal";
  if (!entry->cursorAddress || entry->genericType)
    return "TERM is " + name + ", whose terminfo entry has no cursor addressing";
  return {};
}

}  // namespace wayplan
