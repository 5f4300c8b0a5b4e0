// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The number of stones a move on the last empty square turns, read from
// tables by line. With every other square taken, the four lines through the
// square are each fixed by where the mover's stones stand on it: the row as
// its byte, the column and both diagonals gathered into a byte by a
// multiplication. A short diagonal reads as zeros past its ends, which is
// no stone to close a run against, so no run ever closes there.

#include <array>
#include <cstdint>

#include "engine/bits.h"
#include "engine/lines.h"

namespace engine {

namespace last_flips {

// Stones turned on a line of eight whose square `at` is the empty one, the
// mover's stones at the set bits of `mine` and the opponent's elsewhere.
constexpr int CountOnLine(int at, int mine) {
  int count = 0;
  for (int step : {-1, 1}) {
    int run = 0;
    for (int i = at + step; i >= 0 && i < 8; i += step) {
      if (mine & (1 << i)) {
        count += run;
        break;
      }
      ++run;
    }
  }
  return count;
}

constexpr std::array<std::array<uint8_t, 256>, 8> MakeCounts() {
  std::array<std::array<uint8_t, 256>, 8> counts{};
  for (int at = 0; at < 8; ++at) {
    for (int mine = 0; mine < 256; ++mine) counts[at][mine] = CountOnLine(at, mine);
  }
  return counts;
}

inline constexpr std::array<std::array<uint8_t, 256>, 8> kCounts = MakeCounts();

}  // namespace last_flips

// How many stones `player` turns by moving on `square`, the only empty one;
// also how many the opponent would, given the opponent's stones as `player`.
ENGINE_INLINE int LastFlipCount(Bitboard player, int square) {
  using namespace last_flips;
  const int x = square & 7, y = square >> 3;
  const lines::Diagonals& d = lines::kDiagonals[square];
  return kCounts[x][(player >> (8 * y)) & 0xff] + kCounts[y][ColumnByte(player, x)] +
         kCounts[x][lines::GatherDiagonal(player & d.diagonal)] +
         kCounts[x][lines::GatherDiagonal(player & d.antidiagonal)];
}

}  // namespace engine
