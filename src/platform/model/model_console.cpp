#include "platform/model/model_console.h"

#include "platform/program_end.h"

namespace wayplan {

namespace {
constexpr std::size_t lineBufferCapacity = 127;
}

void ModelConsole::changed() {
  ++machine_.text.version;
  backend_.present(machine_);
}

void ModelConsole::checkBreak() {
  if (backend_.breakPending()) throw ProgramEnd{backend_.breakCode(), {}};
}

void ModelConsole::setWindow(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > TextScreen::columns || y2 > TextScreen::rows || x1 > x2 || y1 > y2)
    return;
  TextScreen& t = machine_.text;
  t.windowLeft = x1;
  t.windowTop = y1;
  t.windowRight = x2;
  t.windowBottom = y2;
  t.cursorX = x1;
  t.cursorY = y1;
  changed();
}

void ModelConsole::clearWindow() {
  TextScreen& t = machine_.text;
  for (int y = t.windowTop; y <= t.windowBottom; ++y)
    for (int x = t.windowLeft; x <= t.windowRight; ++x)
      t.at(x, y) = Cell{' ', t.textColor, t.textBackground};
  t.cursorX = t.windowLeft;
  t.cursorY = t.windowTop;
  changed();
}

void ModelConsole::gotoXY(int column, int row) {
  TextScreen& t = machine_.text;
  const int x = t.windowLeft + column - 1;
  const int y = t.windowTop + row - 1;
  if (column < 1 || row < 1 || x > t.windowRight || y > t.windowBottom) return;
  t.cursorX = x;
  t.cursorY = y;
  changed();
}

int ModelConsole::whereX() const {
  return machine_.text.cursorX - machine_.text.windowLeft + 1;
}
int ModelConsole::whereY() const {
  return machine_.text.cursorY - machine_.text.windowTop + 1;
}

void ModelConsole::setTextColor(int color) {
  machine_.text.textColor = color & 15;
}
void ModelConsole::setTextBackground(int color) {
  machine_.text.textBackground = color & 7;
}

void ModelConsole::scrollWindowUp() {
  TextScreen& t = machine_.text;
  for (int y = t.windowTop; y < t.windowBottom; ++y)
    for (int x = t.windowLeft; x <= t.windowRight; ++x) t.at(x, y) = t.at(x, y + 1);
  for (int x = t.windowLeft; x <= t.windowRight; ++x)
    t.at(x, t.windowBottom) = Cell{' ', t.textColor, t.textBackground};
}

void ModelConsole::newLine() {
  TextScreen& t = machine_.text;
  t.cursorX = t.windowLeft;
  if (t.cursorY < t.windowBottom)
    ++t.cursorY;
  else
    scrollWindowUp();
}

void ModelConsole::write(std::string_view text) {
  checkBreak();
  TextScreen& t = machine_.text;
  for (char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    switch (byte) {
      case 7:
        ++t.bells;
        backend_.bell(machine_);
        break;
      case 8:
        if (t.cursorX > t.windowLeft) --t.cursorX;
        break;
      case 10:
        if (t.cursorY < t.windowBottom)
          ++t.cursorY;
        else
          scrollWindowUp();
        break;
      case 13:
        t.cursorX = t.windowLeft;
        break;
      default:
        t.at(t.cursorX, t.cursorY) = Cell{byte, t.textColor, t.textBackground};
        if (t.cursorX < t.windowRight)
          ++t.cursorX;
        else
          newLine();
        break;
    }
  }
  changed();
}

void ModelConsole::writeVerbatim(std::string_view text) {
  checkBreak();
  TextScreen& t = machine_.text;
  for (char c : text) {
    t.at(t.cursorX, t.cursorY) = Cell{static_cast<std::uint8_t>(c), t.textColor, t.textBackground};
    if (t.cursorX < t.windowRight)
      ++t.cursorX;
    else
      newLine();
  }
  changed();
}

void ModelConsole::writeLine() {
  checkBreak();
  newLine();
  changed();
}

int ModelConsole::readKey() {
  if (pendingScan_) {
    const int code = *pendingScan_;
    pendingScan_.reset();
    return code;
  }
  const KeyInput key = backend_.waitKey(machine_);
  switch (key.kind) {
    case KeyInput::Kind::breakKey:
      throw ProgramEnd{exitBreak, {}};
    case KeyInput::Kind::special:
      pendingScan_ = key.code;
      return 0;
    case KeyInput::Kind::character:
      break;
  }
  return key.code;
}

bool ModelConsole::keyPressed() {
  return pendingScan_.has_value() || backend_.keyWaiting(machine_);
}

std::string ModelConsole::readLine(std::size_t capacity) {
  std::string line;
  for (;;) {
    const int key = readKey();
    if (key == 0) {
      readKey();  // the scan code of a special key: no editing function of its own
      continue;
    }
    if (key == keyEnter) break;
    if (key == keyBackspace) {
      if (!line.empty()) {
        line.pop_back();
        write("\b \b");
      }
      continue;
    }
    if (key < 32 || line.size() >= lineBufferCapacity) continue;
    line.push_back(static_cast<char>(key));
    write(static_cast<char>(key));
  }
  writeLine();
  if (line.size() > capacity) line.resize(capacity);
  return line;
}

void ModelConsole::delay(int milliseconds) {
  checkBreak();
  backend_.pause(machine_, milliseconds);
  // A break or a signal during the pause ends the run here: after the pause of a stop nothing
  // else would notice it, and the stop's own exit code would hide it.
  checkBreak();
}

}  // namespace wayplan
