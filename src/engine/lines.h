// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The four lines through a square (its row, its column and its two
// diagonals) read as bytes and written back: a line's squares gathered one
// to a bit, in column order for the row and the diagonals and in row order
// for the column, so that a table of 256 entries can answer for any line.
// A short diagonal reads as zeros past its ends.

#include <array>
#include <cstdint>

#include "engine/bits.h"

namespace engine {

namespace lines {

constexpr Bitboard kColumnA = 0x0101010101010101ULL;

struct Diagonals {
  Bitboard diagonal = 0;      // a1-h8 direction (bit + 9)
  Bitboard antidiagonal = 0;  // h1-a8 direction (bit + 7)
};

constexpr std::array<Diagonals, 64> MakeDiagonals() {
  std::array<Diagonals, 64> lines{};
  for (int square = 0; square < 64; ++square) {
    const int x = square % 8, y = square / 8;
    for (int i = 0; i < 8; ++i) {
      const int dy = i - x;
      if (y + dy >= 0 && y + dy < 8) lines[square].diagonal |= Bit(8 * (y + dy) + i);
      if (y - dy >= 0 && y - dy < 8) lines[square].antidiagonal |= Bit(8 * (y - dy) + i);
    }
  }
  return lines;
}

inline constexpr std::array<Diagonals, 64> kDiagonals = MakeDiagonals();

// The stones of `b` on a diagonal (`b` already masked to it), one bit to a
// column: the byte sums gather them into the top byte without a carry.
constexpr int GatherDiagonal(Bitboard b) {
  return static_cast<int>((b * 0x0101010101010101ULL) >> 56);
}

// A byte of columns back onto the diagonal `mask`: the byte copied to every
// row, each row keeping its own square.
constexpr Bitboard ScatterDiagonal(int line, Bitboard mask) {
  return (static_cast<Bitboard>(line) * 0x0101010101010101ULL) & mask;
}

// A byte of rows back onto column x. Bit i lands on bit 8i by the term
// 2^(7i); the only other terms that meet are from bits 0 and 7, never both
// set here (a run that turns never reaches the end squares of its line).
constexpr Bitboard ScatterColumn(int line, int x) {
  return ((static_cast<Bitboard>(line) * 0x0002040810204081ULL) & kColumnA) << x;
}

}  // namespace lines

}  // namespace engine
