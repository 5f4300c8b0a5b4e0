// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a search has learnt about positions it has seen: bounds on their value
// at a depth, and the move that was best or cut off. Each entry keeps the
// whole position, so that two positions never share what one learnt; two
// entries to a slot, the deeper search kept when a third comes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/position.h"

namespace engine {

struct alignas(32) TableEntry {
  Bitboard player = 0;
  Bitboard opponent = 0;
  int16_t lower = 0;  // the value is at least this
  int16_t upper = 0;  // and at most this
  int8_t depth = -1;  // of the search that gave the bounds; -1: unused
  uint8_t move = kPass;
  uint8_t age = 0;
};

class TranspositionTable {
 public:
  // 2^bits entries, bits at least 1.
  explicit TranspositionTable(int bits);

  // The entry of `p`, or null.
  const TableEntry* Find(const Position& p) const;
  void Store(const Position& p, int depth, int lower, int upper, int move);
  // Starts reading the slot of `p` from memory, for a Find soon after.
  void Prefetch(const Position& p) const { __builtin_prefetch(&PairOf(p)); }
  // Marks every entry as stale, without the cost of clearing them: stale
  // entries are still found, but give way first.
  void NextSearch() { ++age_; }
  // Empties every entry: the table is as new.
  void Clear();

 private:
  // Two entries to a cache line, so that a probe reads one line.
  struct alignas(64) Pair {
    TableEntry entries[2];
  };

  Pair& PairOf(const Position& p);
  const Pair& PairOf(const Position& p) const;

  struct Free {
    void operator()(Pair* p) const { std::free(p); }
  };

  std::unique_ptr<Pair[], Free> pairs_;
  size_t count_;
  int shift_;
  uint8_t age_ = 0;
};

}  // namespace engine
