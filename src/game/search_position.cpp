// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/search_position.h"

namespace game {

// Hands the engine the mover's stones first, whichever colour that is, and turns its moves back
// into cells.
engine::Position SearchPosition(const board::Board& board, board::Colour mover) {
  return {board.Stones(mover), board.Stones(board::Opponent(mover))};
}

std::optional<board::CellPoint> CellOfMove(int move) {
  // Negative numbers give no cell either.
  if (move < 0 || move >= engine::kPass) return std::nullopt;
  return board::CellOf(move);
}

}  // namespace game
