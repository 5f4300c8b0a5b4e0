// SPDX-License-Identifier: GPL-3.0-or-later
#include "move_between.h"

#include "legal_moves.h"

namespace board {

namespace {

// Every legal drop is played out on a copy and the result compared whole,
// so the answer is the rule's own and never a second reading of it.
std::optional<CellPoint> DropOf(const Position& before, const Position& after,
                                const std::string& colour) {
  for (const CellPoint cell : LegalMoves(before, colour)) {
    Position played = before;
    MoveRule rule(played, nullptr);
    if (rule.CheckMove(cell, colour) && played.BanCells == after.BanCells) return cell;
  }
  return std::nullopt;
}

}  // namespace

bool IsPass(const Position& before, const Position& after) {
  return before.BanCells == after.BanCells;
}

bool SameCells(const Grid& a, const Grid& b) {
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (a[x][y] != b[x][y]) return false;
    }
  }
  return true;
}

std::optional<Move> MoveBetween(const Position& before, const Position& after,
                                const std::optional<std::string>& colour) {
  if (IsPass(before, after)) return std::nullopt;
  for (const std::string& tried : {kBlack, kWhite}) {
    if (colour && *colour != tried) continue;
    if (const auto cell = DropOf(before, after, tried)) return Move{*cell, tried};
  }
  return std::nullopt;
}

std::optional<CellPoint> PlacedCell(const Grid& before, const Grid& after) {
  std::optional<CellPoint> placed;
  int added = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (before[x][y] == after[x][y]) continue;
      if (after[x][y] == kEmpty) return std::nullopt;
      if (before[x][y] == kEmpty) {
        ++added;
        placed = CellPoint{x, y};
      }
    }
  }
  if (added != 1) return std::nullopt;
  return placed;
}

}  // namespace board
