// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bit tricks on 64-bit boards, one bit a square: bit 8 * row + column, a1 the
// lowest bit, h1 bit 7, h8 the highest. Every helper is constexpr or inline,
// because the search calls them millions of times a second.

#include <cstdint>

namespace engine {

using Bitboard = uint64_t;

constexpr Bitboard kNotColumnA = 0xfefefefefefefefeULL;
constexpr Bitboard kNotColumnH = 0x7f7f7f7f7f7f7f7fULL;
constexpr Bitboard kCorners = 0x8100000000000081ULL;

constexpr Bitboard Bit(int square) { return Bitboard{1} << square; }

// Without -mpopcnt the compiler's builtin is a library call; the parallel sum
// is a dozen instructions inline, which is what a distribution build gets.
constexpr int Popcount(Bitboard b) {
#if defined(__POPCNT__)
  return __builtin_popcountll(b);
#else
  b = b - ((b >> 1) & 0x5555555555555555ULL);
  b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
  b = (b + (b >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
  return static_cast<int>((b * 0x0101010101010101ULL) >> 56);
#endif
}

// How many of the four corners `b` holds: the two of the top row added to
// the two of the bottom one shifted down onto them, each pair's sum in a
// field of its own. Half the work of the portable Popcount.
constexpr int CornerCount(Bitboard b) {
  const Bitboard corners = b & kCorners;
  const Bitboard sums = (corners & 0x81) + (corners >> 56);
  return static_cast<int>((sums & 3) + (sums >> 7));
}

// The lowest set square of a non-empty board.
inline int FirstSquare(Bitboard b) { return __builtin_ctzll(b); }

// Column x as a byte, row y at bit y: the multiplication moves the column's
// eight bits, one to a byte, into the top byte.
constexpr int ColumnByte(Bitboard b, int x) {
  return static_cast<int>((((b >> x) & 0x0101010101010101ULL) * 0x0102040810204080ULL) >> 56);
}

// The eight neighbours of every square of `b`, without wrapping round a row.
constexpr Bitboard Neighbours(Bitboard b) {
  const Bitboard sideways = ((b << 1) & kNotColumnA) | ((b >> 1) & kNotColumnH);
  const Bitboard row = b | sideways;
  return sideways | (row << 8) | (row >> 8);
}

}  // namespace engine
