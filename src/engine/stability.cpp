// SPDX-License-Identifier: GPL-3.0-or-later
// The stable stones by line: which lines are full (rows and columns by
// folding their bits together, diagonals by spreading the empty squares
// along them), then the stable set grown from the edges until it stops.
#include "engine/stability.h"

namespace engine {

namespace {

constexpr Bitboard kColumnsAH = 0x8181818181818181ULL;
constexpr Bitboard kRows18 = 0xff000000000000ffULL;
constexpr Bitboard kEdges = kColumnsAH | kRows18;

// Marks every square whose diagonal holds an empty square: the marks spread
// from the empty squares along the diagonal, never across a side edge.
Bitboard DiagonalsWithEmpty(Bitboard empty, int s, Bitboard up_mask, Bitboard down_mask) {
  for (int i = 0; i < 7; ++i) empty |= ((empty << s) & up_mask) | ((empty >> s) & down_mask);
  return empty;
}

struct Full {
  Bitboard row, column, diagonal9, diagonal7;
};

Full FullAlongEachLine(Bitboard occupied) {
  Bitboard rows = occupied;
  rows &= rows >> 4;
  rows &= rows >> 2;
  rows &= rows >> 1;
  Bitboard columns = occupied;
  columns &= columns >> 32;
  columns &= columns >> 16;
  columns &= columns >> 8;
  const Bitboard empty = ~occupied;
  return {(rows & 0x0101010101010101ULL) * 0xff, (columns & 0xff) * 0x0101010101010101ULL,
          ~DiagonalsWithEmpty(empty, 9, kNotColumnA, kNotColumnH),
          ~DiagonalsWithEmpty(empty, 7, kNotColumnH, kNotColumnA)};
}

}  // namespace

Bitboard FullLines(Bitboard occupied) {
  const Full full = FullAlongEachLine(occupied);
  return full.row & full.column & full.diagonal9 & full.diagonal7;
}

Bitboard StableStones(Bitboard owner, Bitboard occupied) {
  const Full full = FullAlongEachLine(occupied);
  const Bitboard row = full.row | kColumnsAH;
  const Bitboard column = full.column | kRows18;
  const Bitboard diagonal9 = full.diagonal9 | kEdges;
  const Bitboard diagonal7 = full.diagonal7 | kEdges;
  Bitboard stable = 0;
  for (;;) {
    const Bitboard grown =
        stable | (owner & (row | ((stable << 1) & kNotColumnA) | ((stable >> 1) & kNotColumnH)) &
                  (column | (stable << 8) | (stable >> 8)) &
                  (diagonal9 | ((stable << 9) & kNotColumnA) | ((stable >> 9) & kNotColumnH)) &
                  (diagonal7 | ((stable << 7) & kNotColumnH) | ((stable >> 7) & kNotColumnA)));
    if (grown == stable) return stable;
    stable = grown;
  }
}

}  // namespace engine
