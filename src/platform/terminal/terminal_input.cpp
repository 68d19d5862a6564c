// What the terminal sends, read and sorted.
#include "platform/terminal/terminal_input.h"

#include <string>

namespace wayplan {

namespace {

constexpr std::size_t maxQueuedMouseReports = 256;
// Keys typed ahead while the program does not read any (it polls the mouse, say).
constexpr std::size_t maxQueuedKeys = 64;

}  // namespace

long long TerminalInput::quiet() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now() - lastInput_).count();
}

bool TerminalInput::receive(TerminalDevice& device, int timeoutMs, int escapeWaitMs) {
  if (decoder_.partial()) {
    const auto left = escapeWaitMs - quiet();
    if (left > 0 && (timeoutMs < 0 || timeoutMs > left)) timeoutMs = static_cast<int>(left);
  }
  std::string bytes;
  device.waitInput(decoder_.partial() && quiet() >= escapeWaitMs ? 0 : timeoutMs, bytes);
  const int suspendKey = device.suspendKey();
  bool suspend = false;
  if (suspendKey >= 0 && bytes.find(static_cast<char>(suspendKey)) != std::string::npos) {
    std::erase(bytes, static_cast<char>(suspendKey));
    suspend = true;
  }
  if (!bytes.empty()) {
    decoder_.feed(bytes);
    lastInput_ = std::chrono::steady_clock::now();
  }
  return suspend;
}

void TerminalInput::sort(int escapeWaitMs, bool mouseOn, const ReplyTaker& reply) {
  if (decoder_.partial() && quiet() >= escapeWaitMs) decoder_.endOfBurst();
  while (decoder_.hasEvent()) {
    const InputEvent event = decoder_.nextEvent();
    switch (event.kind) {
      case InputEvent::Kind::mouse:
        takeMouse(event.mouse, mouseOn);
        break;
      case InputEvent::Kind::reply:
        reply(event.reply);
        break;
      case InputEvent::Kind::key:
        takeKey(event.key);
        break;
    }
  }
}

void TerminalInput::takeMouse(const MouseReport& report, bool mouseOn) {
  if (!mouseOn) return;
  if (mouseReports_.size() >= maxQueuedMouseReports) mouseReports_.pop_front();
  mouseReports_.push_back(report);
}

void TerminalInput::takeKey(const KeyInput& key) {
  if (key.kind == KeyInput::Kind::breakKey) {
    // Ctrl-Break empties the keyboard buffer.
    keys_.clear();
    breakWaiting_ = true;
    return;
  }
  if (keys_.size() < maxQueuedKeys) keys_.push_back(key);  // a full buffer drops
}

KeyInput TerminalInput::nextKey() {
  const KeyInput key = keys_.front();
  keys_.pop_front();
  return key;
}

bool TerminalInput::takeBreak() {
  if (!breakWaiting_) return false;
  breakWaiting_ = false;
  return true;
}

}  // namespace wayplan
