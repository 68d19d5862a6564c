#include "maps/id_entry.h"

#include <cstddef>

#include "maps/map_keys.h"
#include "values/fixed_text.h"

namespace wayplan::picking {

namespace {

constexpr std::size_t idEntryCapacity = 5;

// Three characters match the stored ident with its blanks, as at the split question.
const ScreenMark* markOf(const ScreenMarkList& marks, const Ident& typed) {
  if (typed.empty()) return nullptr;
  const Ident wanted = typed.padded();
  for (const ScreenMark& mark : marks)
    if (mark.ident == wanted) return &mark;
  return nullptr;
}

}  // namespace

const ScreenMark* readIdEntry(Overlay& overlay, Console& console, const ScreenMarkList& marks,
                              const TypedMarkSeen& typedMarkSeen) {
  Ident typed;
  const auto changed = [&] {
    overlay.showEntry(typed.view());
    if (typedMarkSeen) typedMarkSeen(markOf(marks, typed));
  };
  changed();
  for (;;) {
    const MapKey key = readMapKey(console);
    if (key.code == keyEscape || key.code == keyIdEntry) break;
    if (key.code == keyBackspace && !typed.empty()) {
      typed.pop_back();
      changed();
    } else if (key.code == keyEnter) {
      if (const ScreenMark* mark = markOf(marks, typed)) {
        overlay.closeEntry();
        return mark;
      }
      console.write(keyBell);
    } else if (key.code > ' ' && key.code < 127 && typed.size() < idEntryCapacity) {
      typed.push_back(upperAscii(static_cast<char>(key.code)));
      changed();
    }
  }
  overlay.closeEntry();
  return nullptr;
}

}  // namespace wayplan::picking
