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

// The squares of each diagonal through a square that are on the board, as
// its byte: the opponent's stones on a full line are the mover's
// complement, but a short diagonal's missing squares must read as no stone.
struct DiagonalBytes {
  uint8_t diagonal;
  uint8_t antidiagonal;
};

constexpr std::array<DiagonalBytes, 64> MakeDiagonalBytes() {
  std::array<DiagonalBytes, 64> bytes{};
  for (int square = 0; square < 64; ++square) {
    bytes[square].diagonal =
        static_cast<uint8_t>(lines::GatherDiagonal(lines::kDiagonals[square].diagonal));
    bytes[square].antidiagonal =
        static_cast<uint8_t>(lines::GatherDiagonal(lines::kDiagonals[square].antidiagonal));
  }
  return bytes;
}

inline constexpr std::array<DiagonalBytes, 64> kDiagonalBytes = MakeDiagonalBytes();

}  // namespace last_flips

// What the move on `square`, the only empty one, adds to the margin of
// `player`: the stones `player` turns twice and the square, when it turns
// any; else, less those the opponent turns twice and the square; else 0,
// neither side able to move there. The opponent's lines are read from the
// mover's, which the two counts share.
ENGINE_INLINE int LastMoveGain(Bitboard player, int square) {
  using namespace last_flips;
  const int x = square & 7, y = square >> 3;
  const lines::Diagonals& d = lines::kDiagonals[square];
  const int row = static_cast<int>((player >> (8 * y)) & 0xff);
  const int column = lines::GatherColumn(player, lines::kColumns[x]);
  const int diagonal = lines::GatherDiagonal(player & d.diagonal);
  const int antidiagonal = lines::GatherDiagonal(player & d.antidiagonal);
  const int mine =
      kCounts[x][row] + kCounts[y][column] + kCounts[x][diagonal] + kCounts[x][antidiagonal];
  if (mine) return 2 * mine + 1;
  const DiagonalBytes& on_board = kDiagonalBytes[square];
  const int theirs = kCounts[x][~row & 0xff] + kCounts[y][~column & 0xff] +
                     kCounts[x][~diagonal & on_board.diagonal] +
                     kCounts[x][~antidiagonal & on_board.antidiagonal];
  return theirs ? -2 * theirs - 1 : 0;
}

}  // namespace engine
