// SPDX-License-Identifier: GPL-3.0-or-later
#include "legal_moves.h"

namespace board {

namespace {

// Visits the legal drops of `mover` in normal order until `visit` returns
// false. The rule works on a copy, since even its check alone writes the
// scratch grid, and a copy keeps the caller's board out of its reach.
template <typename Visit>
void ForEachLegalMove(const Position& position, const std::string& mover, Visit visit) {
  Position copy = position;
  MoveRule rule(copy, [] {});
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      if (copy.At(x, y) != kEmpty) continue;
      const CellPoint target{x, y};
      if (rule.MarkFlips(target, mover) && !visit(target)) return;
    }
  }
}

}  // namespace

std::vector<CellPoint> LegalMoves(const Position& position, const std::string& mover) {
  std::vector<CellPoint> cells;
  ForEachLegalMove(position, mover, [&cells](CellPoint cell) {
    cells.push_back(cell);
    return true;
  });
  return cells;
}

bool HasLegalMove(const Position& position, const std::string& mover) {
  bool found = false;
  ForEachLegalMove(position, mover, [&found](CellPoint) {
    found = true;
    return false;
  });
  return found;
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
