// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Positions for the cross-checks, from a seeded generator so that a failure
// comes back on every run: games played at random from the start (what the
// game meets) and boards filled at random (what no game reaches, with runs
// and edges of every shape).

#include <random>
#include <vector>

#include "engine/position.h"

namespace engine_test {

// One of the moves at random, or the pass when there is none; the game must
// not be over.
inline engine::Position PlayRandomMove(std::mt19937& random, const engine::Position& p) {
  engine::Bitboard moves = engine::LegalMoves(p);
  if (moves == 0) return engine::Pass(p);
  for (int skip = static_cast<int>(random() % engine::Popcount(moves)); skip > 0; --skip) {
    moves &= moves - 1;
  }
  return engine::Play(p, engine::FirstSquare(moves));
}

// A game of `plies` random moves and passes from the start; shorter when the
// game ends first.
inline engine::Position RandomGame(std::mt19937& random, int plies) {
  engine::Position p = engine::StartPosition();
  for (int ply = 0; ply < plies && !engine::IsGameOver(p); ++ply) p = PlayRandomMove(random, p);
  return p;
}

// A random game played on until `empties` squares are left, or its end.
inline engine::Position RandomEnding(std::mt19937& random, int empties) {
  engine::Position p = engine::StartPosition();
  while (engine::EmptyCount(p) > empties && !engine::IsGameOver(p)) p = PlayRandomMove(random, p);
  return p;
}

// Each square empty, the mover's or the opponent's, one chance in three.
inline engine::Position RandomFill(std::mt19937& random) {
  engine::Position p;
  for (int square = 0; square < 64; ++square) {
    const unsigned kind = random() % 3;
    if (kind == 1) p.player |= engine::Bit(square);
    if (kind == 2) p.opponent |= engine::Bit(square);
  }
  return p;
}

inline std::vector<engine::Position> MixedPositions(unsigned seed, int count) {
  std::mt19937 random(seed);
  std::vector<engine::Position> positions;
  for (int i = 0; i < count; ++i) {
    positions.push_back(i % 2 ? RandomFill(random) : RandomGame(random, static_cast<int>(random() % 60)));
  }
  return positions;
}

}  // namespace engine_test
