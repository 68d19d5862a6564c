#pragma once

#include <chrono>
#include <deque>
#include <functional>

#include "platform/model/backend.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/terminal_device.h"

namespace wayplan {

// What the terminal sends, sorted: the keys typed ahead (at most 64; Ctrl-C empties them and
// waits to be handed back as the break), the mouse reports (at most 256, kept while the mouse is
// on) and the terminal's replies, which go to whoever asked.
class TerminalInput {
 public:
  using ReplyTaker = std::function<void(const TerminalReply&)>;

  // Reads what the terminal sends within `timeoutMs` (-1: until something comes). A sequence
  // begun waits for its rest `escapeWaitMs` after its last byte in every loop, so a short wait
  // (the mouse loop's) never cuts it and a longer one wakes up in time to end it. True when the
  // suspend key came; it is taken out of the input.
  bool receive(TerminalDevice& device, int timeoutMs, int escapeWaitMs);
  // Sorts what has come into keys, mouse reports and replies, ending a sequence that has waited
  // `escapeWaitMs` for its rest.
  void sort(int escapeWaitMs, bool mouseOn, const ReplyTaker& reply);

  bool keyWaiting() const { return !keys_.empty(); }
  // The key typed first; only while keyWaiting().
  KeyInput nextKey();
  void dropKeys() { keys_.clear(); }
  // A Ctrl-C came and has not been handed back; takeBreak hands it back once.
  bool breakWaiting() const { return breakWaiting_; }
  bool takeBreak();
  std::deque<MouseReport>& mouseReports() { return mouseReports_; }

 private:
  // Milliseconds since the last bytes came.
  long long quiet() const;
  void takeMouse(const MouseReport& report, bool mouseOn);
  void takeKey(const KeyInput& key);

  InputDecoder decoder_;
  std::deque<KeyInput> keys_;
  std::deque<MouseReport> mouseReports_;
  std::chrono::steady_clock::time_point lastInput_{};  // when the last bytes came
  bool breakWaiting_ = false;
};

}  // namespace wayplan
