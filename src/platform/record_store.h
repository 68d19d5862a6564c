#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <new>

namespace wayplan {

// One bounded store for every list record, so that "Not enough Memory" and the free-bytes figure
// of the maps are real: each record is charged in whole 16-byte units, and a request beyond the
// budget yields no record.
class RecordStore {
 public:
  // Far beyond any scenery: the real limit is the machine's memory.
  static constexpr std::size_t defaultBudget = std::size_t{64} << 20;
  // The budget of the old DOS machine, which tests and replay scripts set to reach the memory
  // stops with small worlds.
  static constexpr std::size_t classicBudget = 655360;
  static constexpr std::size_t unit = 16;

  explicit RecordStore(std::size_t budget = defaultBudget) : budget_(budget) {}
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  static std::size_t charge(std::size_t bytes) { return (bytes + unit - 1) / unit * unit; }

  bool take(std::size_t bytes) {
    const std::size_t cost = charge(bytes);
    if (cost > budget_ - used_) return false;
    used_ += cost;
    return true;
  }
  void give(std::size_t bytes) { used_ -= charge(bytes); }

  std::size_t freeBytes() const { return budget_ - used_; }
  std::size_t usedBytes() const { return used_; }
  std::size_t budget() const { return budget_; }

 private:
  std::size_t budget_;
  std::size_t used_ = 0;
};

// Thrown by a list allocation beyond the budget; `appendRecord` turns it into "no record".
struct StoreExhausted : std::bad_alloc {
  const char* what() const noexcept override { return "record store exhausted"; }
};

// Allocator that charges every list node to a RecordStore.
template <class T>
class RecordAllocator {
 public:
  using value_type = T;

  explicit RecordAllocator(RecordStore& store) : store_(&store) {}
  template <class U>
  RecordAllocator(const RecordAllocator<U>& other) : store_(other.store()) {}  // NOLINT

  T* allocate(std::size_t n) {
    if (!store_->take(n * sizeof(T))) throw StoreExhausted();
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) {
    ::operator delete(p);
    store_->give(n * sizeof(T));
  }

  RecordStore* store() const { return store_; }

  template <class U>
  friend bool operator==(const RecordAllocator& a, const RecordAllocator<U>& b) {
    return a.store() == b.store();
  }

 private:
  RecordStore* store_;
};

// A list of records in the store: records keep their identity while they are spliced between
// lists of the same store, and the order is the order in which they were appended.
template <class T>
using RecordList = std::list<T, RecordAllocator<T>>;

template <class T>
RecordList<T> makeRecordList(RecordStore& store) {
  return RecordList<T>(RecordAllocator<T>(store));
}

// Appends at the tail; false (and the list unchanged) when the store has no room.
template <class T>
bool appendRecord(RecordList<T>& list, const T& record) {
  try {
    list.push_back(record);
    return true;
  } catch (const StoreExhausted&) {
    return false;
  }
}

}  // namespace wayplan
