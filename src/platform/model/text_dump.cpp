#include "platform/model/text_dump.h"

#include "platform/model/cp437.h"

namespace wayplan {

std::string textDump(const TextScreen& screen) {
  std::string out;
  for (int y = 1; y <= TextScreen::rows; ++y) {
    for (int x = 1; x <= TextScreen::columns; ++x)
      appendUtf8(out, cp437ToUnicode(screen.at(x, y).ch));
    out.push_back('\n');
  }
  return out;
}

}  // namespace wayplan
