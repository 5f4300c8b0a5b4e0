// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/best_move_hint.h"

#include "game/search_position.h"

namespace game {

namespace {

// Short enough to come before the player has looked for long; the last
// sixteen empty squares are solved exactly.
engine::Limit HintLimit() {
  engine::Limit limit;
  limit.depth = 10;
  limit.seconds = 1.0;
  limit.exact_empties = 16;
  return limit;
}

}  // namespace

std::optional<board::CellPoint> BestMoveHint::Follow(const std::optional<engine::Position>& board) {
  if (!board) {
    search_.Cancel();
    asked_.reset();
    return std::nullopt;
  }
  if (for_ == *board) return cell_;
  if (asked_ == *board && search_.Running()) return std::nullopt;
  const engine::Position position = *board;
  asked_ = position;
  search_.Start(position, HintLimit(), [this, position](const engine::Result& result) {
    for_ = position;
    cell_ = CellOfMove(result.move);
    if (arrived_) arrived_();
  });
  return std::nullopt;
}

}  // namespace game
