// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/last_move.h"

#include "board/move_between.h"

namespace game {

// Searches the kept boards, newest first, for the one drawn; if it is not among them, compares it
// with the newest to find the stone placed.
std::optional<board::CellPoint> LastMoveTrail::Follow(const board::Board& board) {
  for (size_t i = drawn_.size(); i-- > 0;) {
    if (drawn_[i].board != board) continue;
    // With boards A, B, C kept, A drawn again drops B and C.
    drawn_.resize(i + 1);
    return drawn_[i].mark;
  }
  std::optional<board::CellPoint> mark;
  if (!drawn_.empty() && !board::IsPass(drawn_.back().board, board)) {
    const std::optional<board::Move> placed = board::MoveBetween(
        drawn_.back().board, board, std::nullopt, board::Reading::Placement);
    if (placed) mark = placed->cell;
  }
  if (!mark) drawn_.clear();
  drawn_.push_back({board, mark});
  return mark;
}

}  // namespace game
