// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the end of a game, the hints and the counts need to know of a
// position: where a colour may drop, whether it may drop at all, how many
// stones each colour has, and whether the game is over.
//
// A drop is legal exactly when the move check of a real drop would accept it
// (MoveRule, edge admissions included) on a cell that holds "Dummy", so the
// hints never show a cell the drop refuses, nor hide one it takes.

#include <string>
#include <vector>

#include "move_rule.h"
#include "position.h"

namespace board {

// The cells where `mover` may drop a stone, top row first and each row from
// left to right; the position is not changed.
std::vector<CellPoint> LegalMoves(const Position& position, const std::string& mover);

bool HasLegalMove(const Position& position, const std::string& mover);

struct StoneCounts {
  int black = 0;  // "bl1"
  int white = 0;  // "wh2"
};

StoneCounts CountStones(const Position& position);

// Neither colour has a legal move; a full board is one case of it.
bool IsGameOver(const Position& position);

}  // namespace board
