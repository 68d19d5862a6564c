#pragma once

#include <chrono>
#include <thread>

namespace wayplan::testing {

// Tries `condition` until it holds or `limit` has passed, `interval` apart; says whether it
// held. For what another thread, process or device does in its own time: a fixed pause is too
// short on a busy machine and too long on an idle one. The limit is for failing, never a figure.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10),
               std::chrono::milliseconds interval = std::chrono::milliseconds(1)) {
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= giveUp) return false;
    std::this_thread::sleep_for(interval);
  }
}

}  // namespace wayplan::testing
