#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace torvanel::common {

// A map from 32-bit record ids to values that never move: a value stays at
// its address, through every later insertion and a move of the map, until
// the map is destroyed. Nothing is ever erased.
//
// The values live in a deque, in insertion order. An open-addressing table
// of pointers to them finds them by id: a power-of-two number of slots, the
// home slot from the high bits of the id times 2^32 / phi, collisions in the
// following slots (wrapping), never more than half the slots used. A slot is
// empty when its pointer is null.
template <class T>
class IdMap {
 public:
  IdMap() = default;
  IdMap(IdMap&&) = default;
  IdMap& operator=(IdMap&&) = default;
  // A copy's table would point into the original's values.
  IdMap(const IdMap&) = delete;
  IdMap& operator=(const IdMap&) = delete;

  size_t size() const { return values_.size(); }
  bool empty() const { return values_.empty(); }

  // The value of `id`, or nullptr when it has none.
  T* find(uint32_t id) { return slots_.empty() ? nullptr : slots_[probe(id)].value; }
  const T* find(uint32_t id) const {
    return slots_.empty() ? nullptr : slots_[probe(id)].value;
  }

  // Makes `id`'s value from `args` unless it has one already. Returns the
  // value of `id` and whether it was made now; an existing value is left as
  // it was and `args` are not used.
  template <class... Args>
  std::pair<T*, bool> try_emplace(uint32_t id, Args&&... args) {
    if (2 * (values_.size() + 1) > slots_.size()) grow();
    Slot& slot = slots_[probe(id)];
    if (slot.value != nullptr) return {slot.value, false};
    T& value = values_.emplace_back(std::forward<Args>(args)...);
    slot = {id, &value};
    return {&value, true};
  }

 private:
  struct Slot {
    uint32_t id = 0;
    T* value = nullptr;
  };

  static constexpr uint32_t kFibonacci = 0x9E3779B9u;  // 2^32 / phi, odd
  static constexpr int kFirstBits = 4;

  // The slot that holds `id`, or the empty slot where it would go. The
  // table always has an empty slot, so the walk ends.
  size_t probe(uint32_t id) const {
    const size_t mask = slots_.size() - 1;
    size_t i = (id * kFibonacci) >> shift_;
    while (slots_[i].value != nullptr && slots_[i].id != id) i = (i + 1) & mask;
    return i;
  }

  // Doubles the slots and puts every value back in its new place.
  void grow() {
    const int bits = slots_.empty() ? kFirstBits : 32 - shift_ + 1;
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(size_t{1} << bits));
    shift_ = 32 - bits;
    for (const Slot& slot : old) {
      if (slot.value != nullptr) slots_[probe(slot.id)] = slot;
    }
  }

  std::deque<T> values_;
  std::vector<Slot> slots_;
  int shift_ = 32;
};

}  // namespace torvanel::common
