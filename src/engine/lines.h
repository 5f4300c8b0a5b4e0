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

// Column x gathered into a byte, row y at bit y, and scattered back, with
// no shift by x, which the compiler can only do through one register and a
// move into it: the shift folded into the mask and the multipliers instead.
// Gathering, a stone at 8i + x times the multiplier's 2^(56 - 7i - x) lands
// on 56 + i. Scattering, bit i times 2^(7i + x) lands on 8i + x; the only
// other terms that meet the column are from bits 0 and 7, never both set
// here (a run that turns never reaches the end squares of its line).
struct Column {
  Bitboard mask;
  Bitboard gather;
  Bitboard scatter;
};

constexpr std::array<Column, 8> MakeColumns() {
  std::array<Column, 8> columns{};
  for (int x = 0; x < 8; ++x) {
    columns[x] = {kColumnA << x, 0x0102040810204080ULL >> x, 0x0002040810204081ULL << x};
  }
  return columns;
}

inline constexpr std::array<Column, 8> kColumns = MakeColumns();

constexpr int GatherColumn(Bitboard b, const Column& column) {
  return static_cast<int>(((b & column.mask) * column.gather) >> 56);
}

constexpr Bitboard ScatterColumn(int line, const Column& column) {
  return (static_cast<Bitboard>(line) * column.scatter) & column.mask;
}

}  // namespace lines

}  // namespace engine
