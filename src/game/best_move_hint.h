// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// 最善手: the engine's best move for the player to move, from a short search
// on a thread of its own. The search follows the board asked about: one for
// a board no longer asked about is cancelled, and the cell is known once the
// answer for that board has come back.

#include <functional>
#include <optional>

#include "board/board.h"
#include "engine/position.h"
#include "game/background_search.h"

namespace game {

class BestMoveHint {
 public:
  // `arrived` is called from the event loop when the best move of the
  // board asked about last has come back.
  explicit BestMoveHint(std::function<void()> arrived) : arrived_(std::move(arrived)) {}

  // The best move of `board` when it is known; a search for it started when
  // none is running for it yet. Nothing asked cancels the search running.
  std::optional<board::CellPoint> Follow(const std::optional<engine::Position>& board);

 private:
  std::function<void()> arrived_;
  BackgroundSearch search_{18};
  std::optional<engine::Position> asked_;
  // The board whose answer came back, and its best move.
  std::optional<engine::Position> for_;
  std::optional<board::CellPoint> cell_;
};

}  // namespace game
