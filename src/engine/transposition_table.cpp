// SPDX-License-Identifier: GPL-3.0-or-later
// The table's slots: a position's hash picks a pair of entries, one cache
// line; a store takes the entry of the same position, else the stale or the
// shallower of the two.
#include "engine/transposition_table.h"

#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace engine {

namespace {

// Tables of many megabytes are read at random: in pages of 2 MiB, where the
// system gives them, far fewer lookups miss the address cache.
constexpr size_t kHugePage = size_t{2} << 20;

}  // namespace

TranspositionTable::TranspositionTable(int bits)
    : count_(size_t{1} << (bits - 1)), shift_(64 - (bits - 1)) {
  const size_t bytes = count_ * sizeof(Pair);
  const size_t alignment = bytes >= kHugePage ? kHugePage : alignof(Pair);
  void* memory = std::aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment);
  if (!memory) throw std::bad_alloc();
#if defined(__linux__)
  if (alignment == kHugePage) madvise(memory, bytes, MADV_HUGEPAGE);
#endif
  pairs_.reset(static_cast<Pair*>(memory));
  for (size_t i = 0; i < count_; ++i) new (&pairs_[i]) Pair{};
}

const TranspositionTable::Pair& TranspositionTable::PairOf(const Position& p) const {
  uint64_t h = p.player * 0x9e3779b97f4a7c15ULL ^
               (p.opponent + 0x632be59bd9b4e019ULL) * 0xc2b2ae3d27d4eb4fULL;
  h ^= h >> 31;
  h *= 0xd6e8feb86659fd93ULL;
  return pairs_[static_cast<size_t>(h >> shift_)];
}

TranspositionTable::Pair& TranspositionTable::PairOf(const Position& p) {
  return const_cast<Pair&>(static_cast<const TranspositionTable*>(this)->PairOf(p));
}

const TableEntry* TranspositionTable::Find(const Position& p) const {
  for (const TableEntry& e : PairOf(p).entries) {
    if (e.player == p.player && e.opponent == p.opponent && e.depth >= 0) return &e;
  }
  return nullptr;
}

void TranspositionTable::Store(const Position& p, int depth, int lower, int upper, int move) {
  TableEntry* pair = PairOf(p).entries;
  TableEntry* slot = nullptr;
  for (int i = 0; i < 2 && !slot; ++i) {
    if (pair[i].player == p.player && pair[i].opponent == p.opponent) slot = &pair[i];
  }
  if (!slot) {
    // The stale or the shallower gives way.
    const bool first_stale = pair[0].age != age_;
    const bool second_stale = pair[1].age != age_;
    if (first_stale != second_stale) {
      slot = first_stale ? &pair[0] : &pair[1];
    } else {
      slot = pair[0].depth <= pair[1].depth ? &pair[0] : &pair[1];
    }
  } else if (slot->depth > depth && slot->age == age_) {
    return;  // a deeper search of this very position stands
  }
  *slot = {p.player, p.opponent, static_cast<int16_t>(lower), static_cast<int16_t>(upper),
           static_cast<int8_t>(depth), static_cast<uint8_t>(move), age_};
}

void TranspositionTable::Clear() {
  for (size_t i = 0; i < count_; ++i) pairs_[i] = Pair{};
  age_ = 0;
}

}  // namespace engine
