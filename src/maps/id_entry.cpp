#include "maps/id_entry.h"

#include <cstddef>

#include "maps/map_keys.h"
#include "values/fixed_text.h"

namespace wayplan::picking {

namespace {

constexpr std::size_t idEntryCapacity = 5;

}  // namespace

const ScreenMark* readIdEntry(Overlay& overlay, Console& console, const ScreenMarkList& marks) {
  Ident typed;
  overlay.showEntry(typed.view());
  for (;;) {
    const MapKey key = readMapKey(console);
    if (key.code == keyEscape || key.code == keyIdEntry) break;
    if (key.code == keyBackspace && !typed.empty()) {
      typed.pop_back();
      overlay.showEntry(typed.view());
    } else if (key.code == keyEnter) {
      // Three characters match the stored ident with its blanks, as at the split question.
      const Ident wanted = typed.padded();
      for (const ScreenMark& mark : marks)
        if (mark.ident == wanted) {
          overlay.closeEntry();
          return &mark;
        }
      console.write(keyBell);
    } else if (key.code > ' ' && key.code < 127 && typed.size() < idEntryCapacity) {
      typed.push_back(upperAscii(static_cast<char>(key.code)));
      overlay.showEntry(typed.view());
    }
  }
  overlay.closeEntry();
  return nullptr;
}

}  // namespace wayplan::picking
