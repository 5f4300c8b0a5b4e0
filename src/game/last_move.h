// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The last move through the boards drawn one after another. A board is a
// move from the one before (the stone placed is the last move), a pass (the
// last move stays), a board drawn before in the same game, which a takeback
// goes back to (the last move it had comes back with it, none at the
// start), or a board put in place whole (none, and the boards before it are
// forgotten). A game's boards never repeat but for a pass, since each move
// adds a stone, so the boards kept are at most one a move.

#include <optional>
#include <vector>

#include "board/board.h"

namespace game {

class LastMoveTrail {
 public:
  // `board` drawn next: the cell of the last stone placed on it, if any.
  std::optional<board::CellPoint> Follow(const board::Board& board);

 private:
  struct Drawn {
    board::Board board;
    std::optional<board::CellPoint> mark;
  };
  std::vector<Drawn> drawn_;
};

}  // namespace game
