// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The empty squares of the position being solved, in a list linked both ways
// that a move takes its square out of and puts back into, best squares
// first: near the end a search tries every empty square rather than
// generating moves, and walking a short list in a fixed good order is
// cheaper than any sort. A square comes out and goes back in the opposite
// order, as a depth-first search makes its moves, so that each goes back
// where it was.
//
// Also the parity of the board's quadrants: a bit for each with an odd
// number of empty squares, where the last move of the quadrant falls to
// whoever moves first there.

#include <array>
#include <cstdint>

#include "engine/bits.h"

namespace engine {

namespace empty_list {

// The quadrants numbered by ((x >= 4) | (y >= 4) << 1), as a bit each.
constexpr std::array<uint8_t, 64> MakeQuadrantBits() {
  std::array<uint8_t, 64> bits{};
  for (int square = 0; square < 64; ++square) {
    bits[square] = static_cast<uint8_t>(1 << (((square >> 2) & 1) | ((square >> 4) & 2)));
  }
  return bits;
}

inline constexpr std::array<uint8_t, 64> kQuadrantBits = MakeQuadrantBits();

// From the table: the last squares ask for it a few times a node, and one
// load is cheaper than the shifts.
constexpr int QuadrantBit(int square) { return kQuadrantBits[square]; }

// Lower is tried first: corners, then the edge squares two and three from
// a corner, the squares round the centre, the rest of the inner ring, and
// last the squares beside a corner, which give the corner away.
constexpr int Rank(int square) {
  const int x = square % 8, y = square / 8;
  const int i = x < 4 ? x : 7 - x, j = y < 4 ? y : 7 - y;
  const int near = i < j ? i : j, far = i < j ? j : i;
  if (near == 0 && far == 0) return 0;
  if (near == 0 && far == 2) return 1;
  if (near == 0 && far == 3) return 2;
  if (near >= 2) return 3;
  if (near == 1 && far >= 2) return 4;
  if (near == 0 && far == 1) return 5;
  return 6;  // diagonally beside a corner
}

constexpr std::array<uint8_t, 64> MakeOrder() {
  std::array<uint8_t, 64> order{};
  int n = 0;
  for (int rank = 0; rank <= 6; ++rank) {
    for (int square = 0; square < 64; ++square) {
      if (Rank(square) == rank) order[n++] = static_cast<uint8_t>(square);
    }
  }
  return order;
}

inline constexpr std::array<uint8_t, 64> kOrder = MakeOrder();

}  // namespace empty_list

inline int ParityOf(Bitboard empty) {
  int parity = 0;
  for (; empty; empty &= empty - 1) parity ^= empty_list::QuadrantBit(FirstSquare(empty));
  return parity;
}

class EmptyList {
 public:
  // Past the last square.
  static constexpr int kEnd = 64;

  void Reset(Bitboard empty) {
    int last = kEnd;
    for (int square : empty_list::kOrder) {
      if (!((empty >> square) & 1)) continue;
      next_[last] = static_cast<uint8_t>(square);
      previous_[square] = static_cast<uint8_t>(last);
      last = square;
    }
    next_[last] = kEnd;
    previous_[kEnd] = static_cast<uint8_t>(last);
  }

  int First() const { return next_[kEnd]; }
  int Next(int square) const { return next_[square]; }

  void Remove(int square) {
    next_[previous_[square]] = next_[square];
    previous_[next_[square]] = previous_[square];
  }
  // `square` must be the last one removed and not yet restored.
  void Restore(int square) {
    next_[previous_[square]] = static_cast<uint8_t>(square);
    previous_[next_[square]] = static_cast<uint8_t>(square);
  }

 private:
  std::array<uint8_t, 65> next_{};
  std::array<uint8_t, 65> previous_{};
};

}  // namespace engine
