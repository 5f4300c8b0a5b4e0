// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A stone put on a game's board by the rule alone, without the move being
// sent or counted: how a test sets up a board one drop on from the one shown.

#include <string>

#include "board/piece_names.h"
#include "board/position_text.h"
#include "board/rule.h"
#include "game/game_parts.h"

namespace fakes {

// False, and nothing drawn, when the rule refuses the drop.
inline bool DropOnBoard(game::Parts& parts, board::CellPoint cell, const std::string& koma) {
  const std::optional<board::Colour> colour = board::ColourOfPiece(koma);
  const std::optional<board::Board> played =
      colour ? board::Play(parts.Ban.board, *colour, cell) : std::nullopt;
  if (!played) return false;
  parts.Ban.Read(board::WriteDigits(*played));
  game::DrawBoard(parts.Context);
  return true;
}

}  // namespace fakes
