// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/last_move.h"

#include "board/move_between.h"

namespace game {

std::optional<board::CellPoint> LastMoveTrail::Follow(const board::Grid& board) {
  for (size_t i = drawn_.size(); i-- > 0;) {
    if (drawn_[i].board != board) continue;
    drawn_.resize(i + 1);
    return drawn_[i].mark;
  }
  std::optional<board::CellPoint> mark;
  if (!drawn_.empty() && !board::SameCells(drawn_.back().board, board)) {
    mark = board::PlacedCell(drawn_.back().board, board);
  }
  if (!mark) drawn_.clear();
  drawn_.push_back({board, mark});
  return mark;
}

}  // namespace game
