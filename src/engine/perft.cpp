// SPDX-License-Identifier: GPL-3.0-or-later
// Counts with bulk counting at the last ply: the leaves below a position one
// ply from the depth are its number of moves, with no move made.

#include "engine/perft.h"

namespace engine {

namespace {

// The leaves one ply below `p`: its moves, or the pass when it has none and
// the game goes on.
ENGINE_INLINE uint64_t CountLastPly(const Position& p) {
  const Bitboard moves = LegalMoves(p);
  if (moves != 0) return static_cast<uint64_t>(Popcount(moves));
  return LegalMoves(Pass(p)) != 0 ? 1 : 0;
}

uint64_t Count(const Position& p, int depth) {
  const Bitboard moves = LegalMoves(p);
  if (moves == 0) {
    const Position passed = Pass(p);
    if (LegalMoves(passed) == 0) return 0;
    return depth == 1 ? 1 : Count(passed, depth - 1);
  }
  if (depth == 1) return static_cast<uint64_t>(Popcount(moves));
  uint64_t leaves = 0;
  // Two plies from the depth, the children are counted here, with no call
  // for each: that is where almost all the calls would be.
  if (depth == 2) {
    for (Bitboard rest = moves; rest != 0; rest &= rest - 1) {
      leaves += CountLastPly(Play(p, FirstSquare(rest)));
    }
    return leaves;
  }
  for (Bitboard rest = moves; rest != 0; rest &= rest - 1) {
    leaves += Count(Play(p, FirstSquare(rest)), depth - 1);
  }
  return leaves;
}

}  // namespace

uint64_t Perft(const Position& position, int depth) {
  if (depth <= 0) return 1;
  return Count(position, depth);
}

}  // namespace engine
