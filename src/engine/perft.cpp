// SPDX-License-Identifier: GPL-3.0-or-later
// Counts with bulk counting at the last ply: the leaves below a position one
// ply from the depth are its number of moves, with no move made.

#include "engine/perft.h"

namespace engine {

namespace {

uint64_t Count(const Position& p, int depth) {
  const Bitboard moves = LegalMoves(p);
  if (moves == 0) {
    const Position passed = Pass(p);
    if (LegalMoves(passed) == 0) return 0;
    return depth == 1 ? 1 : Count(passed, depth - 1);
  }
  if (depth == 1) return static_cast<uint64_t>(Popcount(moves));
  uint64_t leaves = 0;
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
