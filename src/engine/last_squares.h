// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exact solver's last three empty squares, and the parity of the board's
// quadrants that orders the squares up to six. No move generation and no
// table here: at this depth each would cost more than the search it orders.
// Inline, for the solver alone.

#include <algorithm>
#include <array>

#include "engine/last_flips.h"
#include "engine/position.h"

namespace engine {

namespace last_squares {

// Below every value: no move found yet.
inline constexpr int kNoScore = -65;

// The board's four quadrants, numbered by ((x >= 4) | (y >= 4) << 1); the
// parity of a position is a bit per quadrant with an odd number of empties.
constexpr int QuadrantOf(int square) { return ((square >> 2) & 1) | ((square >> 4) & 2); }

constexpr std::array<Bitboard, 16> MakeQuadrantSquares() {
  constexpr Bitboard kQuadrants[4] = {0x000000000f0f0f0fULL, 0x00000000f0f0f0f0ULL,
                                      0x0f0f0f0f00000000ULL, 0xf0f0f0f000000000ULL};
  std::array<Bitboard, 16> squares{};
  for (int parity = 0; parity < 16; ++parity) {
    for (int q = 0; q < 4; ++q) {
      if (parity & (1 << q)) squares[parity] |= kQuadrants[q];
    }
  }
  return squares;
}

inline constexpr std::array<Bitboard, 16> kOddSquares = MakeQuadrantSquares();

inline int ParityOf(Bitboard empty) {
  int parity = 0;
  for (; empty; empty &= empty - 1) parity ^= 1 << QuadrantOf(FirstSquare(empty));
  return parity;
}

inline Bitboard OddQuadrants(Bitboard empty) { return kOddSquares[ParityOf(empty)]; }

constexpr std::array<Bitboard, 64> MakeNeighbourhoods() {
  std::array<Bitboard, 64> around{};
  for (int square = 0; square < 64; ++square) around[square] = Neighbours(Bit(square));
  return around;
}

// A move flips a neighbour, so a square with no opponent stone around it is
// no move; the test is far cheaper than the flips.
inline constexpr std::array<Bitboard, 64> kNeighbourhood = MakeNeighbourhoods();

ENGINE_INLINE Bitboard FlipsNear(Bitboard player, Bitboard opponent, int square) {
  return (kNeighbourhood[square] & opponent) ? Flips(player, opponent, square) : 0;
}

// The last empty square: the side to move plays it if it can, else the
// other side does, else it goes to the winner. `diff` is the disc difference
// (63 stones on the board, so never zero).
ENGINE_INLINE int SolveLast(Bitboard player, Bitboard opponent, int square) {
  const int diff = 2 * Popcount(player) - 63;
  if (const int mine = LastFlipCount(player, square)) return diff + 2 * mine + 1;
  if (const int theirs = LastFlipCount(opponent, square)) return diff - 2 * theirs - 1;
  return diff > 0 ? diff + 1 : diff - 1;
}

// Two empty squares, `a` and `b`: each side's two tries, no bookkeeping.
inline int SolveTwo(Bitboard player, Bitboard opponent, int alpha, int beta, int a, int b) {
  int best = kNoScore;
  if (const Bitboard flips = FlipsNear(player, opponent, a)) {
    best = -SolveLast(opponent ^ flips, player | flips | Bit(a), b);
    if (best >= beta) return best;
  }
  if (const Bitboard flips = FlipsNear(player, opponent, b)) {
    best = std::max(best, -SolveLast(opponent ^ flips, player | flips | Bit(b), a));
  }
  if (best != kNoScore) return best;
  // The side to move passes.
  if (const Bitboard flips = FlipsNear(opponent, player, a)) {
    best = SolveLast(player ^ flips, opponent | flips | Bit(a), b);
    if (best <= alpha) return best;
  }
  if (const Bitboard flips = FlipsNear(opponent, player, b)) {
    const int value = SolveLast(player ^ flips, opponent | flips | Bit(b), a);
    best = best == kNoScore ? value : std::min(best, value);
  }
  if (best != kNoScore) return best;
  return FinalScore({player, opponent});
}

// Three empty squares; the one alone in its quadrant first, since there the
// last move falls to whoever takes it.
inline int SolveThree(Bitboard player, Bitboard opponent, int alpha, int beta, int parity,
               bool passed) {
  const Bitboard empty = ~(player | opponent);
  int squares[3];
  int n = 0;
  for (Bitboard group : {empty & kOddSquares[parity], empty & ~kOddSquares[parity]}) {
    for (; group; group &= group - 1) squares[n++] = FirstSquare(group);
  }
  int best = kNoScore;
  for (int i = 0; i < 3; ++i) {
    const int square = squares[i];
    const Bitboard flips = FlipsNear(player, opponent, square);
    if (flips == 0) continue;
    const int value = -SolveTwo(opponent ^ flips, player | flips | Bit(square), -beta, -alpha,
                                squares[i == 0 ? 1 : 0], squares[i == 2 ? 1 : 2]);
    if (value > best) {
      best = value;
      if (value > alpha) {
        alpha = value;
        if (alpha >= beta) return best;
      }
    }
  }
  if (best != kNoScore) return best;
  if (passed) return FinalScore({player, opponent});
  return -SolveThree(opponent, player, -beta, -alpha, parity, true);
}

}  // namespace last_squares

}  // namespace engine
