// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exact solver's last four empty squares, by null window: each function
// answers whether the value is above `alpha` (then a lower bound, else an
// upper bound), given the empty squares themselves. No move generation, no
// list and no table here: at this depth each would cost more than the
// search it saves. The squares in an odd quadrant are tried first, since
// there the last move falls to whoever takes it. Inline, for the solver
// alone, and in the namespace of the solver's build that includes it
// (endgame.cpp), whose Flips and Popcount it calls.

#include <algorithm>
#include <array>

#include "engine/empty_list.h"
#include "engine/last_flips.h"
#include "engine/position.h"
#include "engine/search_control.h"

#ifndef ENGINE_ENDGAME_BUILD
#error "for endgame.cpp alone, which names the solver's build"
#endif

namespace engine {

namespace ENGINE_ENDGAME_BUILD {

namespace last_squares {

// Below every value: no move found yet.
inline constexpr int kNoScore = -65;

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
// (63 stones on the board, so never zero). The opponent's stones are all
// the others.
ENGINE_INLINE int SolveLast(Bitboard player, int square) {
  const int diff = 2 * Popcount(player) - 63;
  if (const int gain = LastMoveGain(player, square)) return diff + gain;
  return diff > 0 ? diff + 1 : diff - 1;
}

// Two empty squares, `a` and `b`: each side's two tries, no bookkeeping.
ENGINE_INLINE int SolveTwo(Bitboard player, Bitboard opponent, int alpha, int a, int b) {
  int best = kNoScore;
  if (const Bitboard flips = FlipsNear(player, opponent, a)) {
    best = -SolveLast(opponent ^ flips, b);
    if (best > alpha) return best;
  }
  if (const Bitboard flips = FlipsNear(player, opponent, b)) {
    return std::max(best, -SolveLast(opponent ^ flips, a));
  }
  if (best != kNoScore) return best;
  // The side to move passes.
  if (const Bitboard flips = FlipsNear(opponent, player, a)) {
    best = SolveLast(player ^ flips, b);
    if (best <= alpha) return best;
  }
  if (const Bitboard flips = FlipsNear(opponent, player, b)) {
    const int value = SolveLast(player ^ flips, a);
    return best == kNoScore ? value : std::min(best, value);
  }
  if (best != kNoScore) return best;
  return FinalScore({player, opponent});
}

// Three empty squares, in the order to try them.
inline int SolveThree(Bitboard player, Bitboard opponent, int alpha, int a, int b, int c,
                      bool passed) {
  int best = kNoScore;
  if (const Bitboard flips = FlipsNear(player, opponent, a)) {
    best = -SolveTwo(opponent ^ flips, player | flips | Bit(a), -alpha - 1, b, c);
    if (best > alpha) return best;
  }
  if (const Bitboard flips = FlipsNear(player, opponent, b)) {
    best = std::max(best, -SolveTwo(opponent ^ flips, player | flips | Bit(b), -alpha - 1, a, c));
    if (best > alpha) return best;
  }
  if (const Bitboard flips = FlipsNear(player, opponent, c)) {
    return std::max(best, -SolveTwo(opponent ^ flips, player | flips | Bit(c), -alpha - 1, a, b));
  }
  if (best != kNoScore) return best;
  if (passed) return FinalScore({player, opponent});
  return -SolveThree(opponent, player, -alpha - 1, a, b, c, true);
}

// Three empty squares, the one alone in its quadrant first when two share
// one: there the last move falls to whoever takes it.
ENGINE_INLINE int SolveThreeByParity(Bitboard player, Bitboard opponent, int alpha, int a, int b,
                                     int c, SearchControl& control) {
  control.Count();
  using empty_list::QuadrantBit;
  const int qa = QuadrantBit(a), qb = QuadrantBit(b), qc = QuadrantBit(c);
  if (qa == qb) {
    if (qa != qc) return SolveThree(player, opponent, alpha, c, a, b, false);
  } else if (qa == qc) {
    return SolveThree(player, opponent, alpha, b, a, c, false);
  }
  return SolveThree(player, opponent, alpha, a, b, c, false);
}

// Four empty squares, in the order to try them.
inline int SolveFour(Bitboard player, Bitboard opponent, int alpha, int a, int b, int c, int d,
                     SearchControl& control, bool passed = false) {
  int best = kNoScore;
  // Each square in turn, the other three left in their order; inlined, as
  // the compiler would otherwise call it four times a node.
  auto Try = [&](int square, int x, int y, int z) __attribute__((always_inline)) {
    const Bitboard flips = FlipsNear(player, opponent, square);
    if (!flips) return false;
    const int value = -SolveThreeByParity(opponent ^ flips, player | flips | Bit(square),
                                          -alpha - 1, x, y, z, control);
    best = std::max(best, value);
    return value > alpha;
  };
  if (Try(a, b, c, d) || Try(b, a, c, d) || Try(c, a, b, d) || Try(d, a, b, c)) return best;
  if (best != kNoScore) return best;
  if (passed) return FinalScore({player, opponent});
  return -SolveFour(opponent, player, -alpha - 1, a, b, c, d, control, true);
}

// Four empty squares, in their list's order: those in an odd quadrant
// first, which with four empty squares is the two alone in theirs when the
// other two share one, else no change.
inline int SolveFourByParity(Bitboard player, Bitboard opponent, int alpha, int parity,
                             const int (&empty)[4], SearchControl& control) {
  control.Count();
  int squares[4];
  int n = 0;
  for (int square : empty) {
    if (parity & empty_list::QuadrantBit(square)) squares[n++] = square;
  }
  if (n == 2) {
    for (int square : empty) {
      if (!(parity & empty_list::QuadrantBit(square))) squares[n++] = square;
    }
    return SolveFour(player, opponent, alpha, squares[0], squares[1], squares[2], squares[3],
                     control);
  }
  return SolveFour(player, opponent, alpha, empty[0], empty[1], empty[2], empty[3], control);
}

}  // namespace last_squares

}  // namespace ENGINE_ENDGAME_BUILD

}  // namespace engine
