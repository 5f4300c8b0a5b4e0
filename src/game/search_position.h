// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's board as the engine sees it: the stones of the side to move
// and of the other side, square x + 8y for the cell (x, y).

#include <optional>
#include <string>

#include "board/board.h"
#include "engine/position.h"

namespace game {

// `mover` to move.
engine::Position SearchPosition(const board::Board& board, board::Colour mover);
// The cell of an engine move; nullopt for a pass.
std::optional<board::CellPoint> CellOfMove(int move);

}  // namespace game
