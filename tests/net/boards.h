// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Boards the tests of two copies share: how the copies' boards must relate,
// the position after the opening move, and the move a scripted player makes.

#include <QString>
#include <optional>
#include <string>

#include "board/board.h"
#include "board/piece_names.h"
#include "board/position_text.h"
#include "board/rule.h"

namespace nettest {

// Each copy shows the other's board turned through 180 degrees.
inline bool TurnedHalfRound(const board::Board& seen, const board::Board& sent) {
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y)
      if (seen.ColourAt({x, y}) != sent.ColourAt({7 - x, 7 - y})) return false;
  return true;
}

// The initial position after black's move at column 5, row 3.
inline board::Board AfterFirstMove() {
  return *board::Play(board::Board::Initial(), board::Colour::Black, {5, 3});
}

// The cell where the stone flips the fewest, so that neither side runs out
// of stones early in a script.
inline std::optional<board::CellPoint> LegalMove(const board::Board& cells, board::Colour mover) {
  std::optional<board::CellPoint> best;
  int fewest = 64;
  for (const board::CellPoint cell : board::LegalMoves(cells, mover)) {
    const int flips = engine::Popcount(board::Flips(cells, mover, cell));
    if (flips < fewest) {
      fewest = flips;
      best = cell;
    }
  }
  return best;
}
inline std::optional<board::CellPoint> LegalMove(const board::Board& cells, const QString& koma) {
  const std::optional<board::Colour> mover = board::ColourOfPiece(koma.toStdString());
  if (!mover) return std::nullopt;
  return LegalMove(cells, *mover);
}

}  // namespace nettest
