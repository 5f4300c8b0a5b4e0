// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a move back from the boards before and after it: the game checks
// a received board against the one it holds, a new game is told by its first
// board, and the last-move mark and the flip animation are drawn from the
// boards shown one after another.

#include <optional>
#include <string>

#include "move_rule.h"
#include "position.h"

namespace board {

struct Move {
  CellPoint cell;
  std::string colour;  // kBlack or kWhite
};

// Nothing changed between the two boards: what a pass leaves.
bool IsPass(const Position& before, const Position& after);

// The 64 cells of the board agree; the grid's spare row and column are not
// part of it.
bool SameCells(const Grid& a, const Grid& b);

// The one legal drop that turns `before` into `after`: the drop MoveRule
// makes, flips and all, so a board the rule could not have produced gives
// nullopt, and so does an unchanged board (a pass is no drop). `colour`
// nullopt tries both colours, black first.
std::optional<Move> MoveBetween(const Position& before, const Position& after,
                                const std::optional<std::string>& colour);

// The cell that was empty and now holds a stone, when it is the only one
// and no stone was taken away; stones turned over besides are not checked
// against any rule. Nullopt for an unchanged board too. What the screen
// marks as the last stone placed, whichever way the board came to be.
std::optional<CellPoint> PlacedCell(const Grid& before, const Grid& after);

}  // namespace board
