// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A position as the engine sees it: the stones of the side to move and of the
// other side, nothing else. Whose colour is whose is the caller's to know; a
// move or a pass hands the turn over by swapping the two boards.
//
// Squares are numbered 0 to 63, a1 = 0, b1 = 1, ..., h8 = 63: column a to h
// left to right, row 1 to 8 top to bottom, as the game's board x + 8 * y.

#include "engine/bits.h"
#include "engine/moves.h"

namespace engine {

// The move of a side that has none: it passes.
constexpr int kPass = 64;

// More moves than any position has: one to an empty square at most.
constexpr int kMaxMoves = 60;

struct Position {
  Bitboard player = 0;    // the side to move
  Bitboard opponent = 0;  // the side that moved last

  friend bool operator==(const Position& a, const Position& b) {
    return a.player == b.player && a.opponent == b.opponent;
  }
  friend bool operator!=(const Position& a, const Position& b) { return !(a == b); }
};

// The game's starting position, black to move: black on d4 and e5, white on
// e4 and d5.
constexpr Position StartPosition() {
  return {Bit(27) | Bit(36), Bit(28) | Bit(35)};
}

inline Bitboard Empties(const Position& p) { return ~(p.player | p.opponent); }
inline int EmptyCount(const Position& p) { return 64 - Popcount(p.player | p.opponent); }
ENGINE_INLINE Bitboard LegalMoves(const Position& p) { return LegalMoves(p.player, p.opponent); }

// The position after the side to move plays `square`, which must be legal.
ENGINE_INLINE Position Play(const Position& p, int square) {
  const Bitboard flips = Flips(p.player, p.opponent, square);
  return {p.opponent ^ flips, p.player | flips | Bit(square)};
}

inline Position Pass(const Position& p) { return {p.opponent, p.player}; }

inline bool IsGameOver(const Position& p) {
  return LegalMoves(p) == 0 && LegalMoves(Pass(p)) == 0;
}

// The final disc difference for the side to move when the game ends here:
// the empty squares go to the winner.
inline int FinalScore(const Position& p) {
  const int mine = Popcount(p.player);
  const int theirs = Popcount(p.opponent);
  const int empties = 64 - mine - theirs;
  if (mine > theirs) return mine - theirs + empties;
  if (mine < theirs) return mine - theirs - empties;
  return 0;
}

}  // namespace engine
