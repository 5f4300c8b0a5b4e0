// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The board the game holds and the position text it was last given. The
// text is kept even when it could not be read: the board then stays as it
// was, and drawing the position again tells once more that it could not be
// read rather than drawing a board the text does not describe.
//
// The board is empty until the text is first read, which the window's first
// paint does: before it no stone is on the board and none may be played.

#include <optional>
#include <string>
#include <utility>

#include "board/board.h"
#include "board/position_text.h"

namespace game {

struct HeldPosition {
  board::Board board;
  std::string text = board::kInitialPosition;

  // Makes `text` the position text and reads it onto the board: every change
  // of position goes through here. A text that is no position text leaves
  // the board as it was and gives false; a short one reaches only the cells
  // it names.
  bool Read(std::string newText) {
    text = std::move(newText);
    const std::optional<board::Board> read = board::ReadPosition(text, board);
    if (!read) return false;
    board = *read;
    return true;
  }
};

}  // namespace game
