#pragma once

// A plain model of the scenery scan, position by position, as the oracle for the fast scanner:
// a zeroed 16384-byte buffer per block, the scan of positions 1 to 16352, and the next block 32
// bytes back after every full read.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "data/scan_core.h"

namespace wayplan::testing {

struct ModelEvent {
  enum Kind { navaid, ils, mark } kind;
  std::uint64_t offset = 0;  // tag offset in the file (records)
  std::uint64_t step = 0;    // marks only
  std::array<std::uint8_t, 29> bytes{};
  friend bool operator==(const ModelEvent&, const ModelEvent&) = default;
};

inline bool modelIdCharacter(std::uint8_t c) {
  return c == 32 || (c >= 48 && c <= 90);
}

// Scans `file` and appends its events; `steps` goes on across files.
inline void modelScan(const std::vector<std::uint8_t>& file, std::uint64_t& steps,
                      std::vector<ModelEvent>& events) {
  std::uint64_t filePosition = 0;
  for (;;) {
    std::array<std::uint8_t, 16384> buffer{};
    std::size_t got = 0;
    while (got < buffer.size() && filePosition + got < file.size()) {
      buffer[got] = file[filePosition + got];
      ++got;
    }
    std::size_t p = 1;
    while (p <= 16352) {
      ++steps;
      if (steps % 512 == 0) events.push_back({ModelEvent::mark, 0, steps, {}});
      const std::uint8_t* b = &buffer[p - 1];
      const bool idChars =
          modelIdCharacter(b[3]) && modelIdCharacter(b[4]) && modelIdCharacter(b[5]) && b[7] == ' ';
      std::size_t length = 0;
      ModelEvent::Kind kind = ModelEvent::mark;
      if (b[0] == 'P' && idChars && b[6] == ' ') {
        kind = ModelEvent::navaid;
        length = 23;
      } else if (b[0] == 'R' && idChars && modelIdCharacter(b[6])) {
        kind = ModelEvent::ils;
        length = 29;
      }
      if (length == 0) {
        ++p;
        continue;
      }
      ModelEvent event{kind, filePosition + p - 1, 0, {}};
      std::copy(b, b + length, event.bytes.begin());
      events.push_back(event);
      p += length;
    }
    if (got < buffer.size()) return;
    filePosition += got - 32;
  }
}

// The fast scanner's findings in the model's form.
class RecordingSink : public ScanSink {
 public:
  std::vector<ModelEvent> events;
  void found(const ScanBatch& batch) override {
    inScanOrder(
        batch, [this](const FoundRecord& r) { record(r); },
        [this](std::uint64_t step) {
          events.push_back({ModelEvent::mark, 0, step, {}});
        });
  }
  virtual void record(const FoundRecord& r) {
    ModelEvent event{
        r.kind == RecordKind::navaid ? ModelEvent::navaid : ModelEvent::ils, r.offset, 0, {}};
    std::copy(r.bytes, r.bytes + recordSize(r.kind), event.bytes.begin());
    events.push_back(event);
  }
};

}  // namespace wayplan::testing
