// SPDX-License-Identifier: GPL-3.0-or-later
// The board's cells are turned into the engine's two bitboards and its move
// generation answers. That is the rule itself, not an approximation of it:
// MoveRule closes a run of cells that are neither the mover's nor empty
// against a cell of the mover's, and so do the bitboards with every cell
// that is not the mover's nor "Dummy" counted as the opponent's (a cell
// never parsed, whose name is empty, included).

#include "legal_moves.h"

#include "engine/moves.h"

namespace board {

namespace {

struct Sides {
  engine::Bitboard mover = 0;
  engine::Bitboard other = 0;
};

Sides SidesOf(const Position& position, const std::string& mover) {
  Sides sides;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const std::string& name = position.At(x, y);
      const engine::Bitboard bit = engine::Bit(8 * y + x);
      if (name == mover) {
        sides.mover |= bit;
      } else if (name != kEmpty) {
        sides.other |= bit;
      }
    }
  }
  return sides;
}

// Where `mover` may drop; no cell at all for a mover named as the empty cell,
// which closes no run.
engine::Bitboard MoveMask(const Position& position, const std::string& mover) {
  if (mover == kEmpty) return 0;
  const Sides sides = SidesOf(position, mover);
  return engine::LegalMoves(sides.mover, sides.other);
}

}  // namespace

std::vector<CellPoint> LegalMoves(const Position& position, const std::string& mover) {
  std::vector<CellPoint> cells;
  // Lowest bit first: top row first, each row left to right.
  for (engine::Bitboard rest = MoveMask(position, mover); rest; rest &= rest - 1) {
    const int square = engine::FirstSquare(rest);
    cells.push_back({square % 8, square / 8});
  }
  return cells;
}

bool HasLegalMove(const Position& position, const std::string& mover) {
  return MoveMask(position, mover) != 0;
}

StoneCounts CountStones(const Position& position) {
  StoneCounts counts;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (position.At(x, y) == kBlack) ++counts.black;
      if (position.At(x, y) == kWhite) ++counts.white;
    }
  }
  return counts;
}

bool IsGameOver(const Position& position) {
  return !HasLegalMove(position, kBlack) && !HasLegalMove(position, kWhite);
}

}  // namespace board
