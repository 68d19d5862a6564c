#pragma once

#include "platform/console.h"

namespace wayplan::picking {

inline constexpr int keyEscape = 27;
inline constexpr int keyIdEntry = '/';

// A key of the design map: a character, or 0 with the scan code of a special key.
struct MapKey {
  int code = 0;
  int scanCode = 0;
};

inline MapKey readMapKey(Console& console) {
  MapKey key{console.readKey(), 0};
  if (key.code == 0) key.scanCode = console.readKey();
  return key;
}

inline bool isCursorKey(const MapKey& key) {
  return key.code == 0 && (key.scanCode == scan::right || key.scanCode == scan::left ||
                           key.scanCode == scan::down || key.scanCode == scan::up);
}

}  // namespace wayplan::picking
