// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Boards the tests of two copies share: how the copies' boards must relate,
// the position after the opening move, and the move a scripted player makes.

#include <QString>
#include <optional>
#include <string>

#include "board/move_rule.h"
#include "board/position.h"

namespace nettest {

// Each copy shows the other's board turned through 180 degrees.
inline bool TurnedHalfRound(const board::Grid& seen, const board::Grid& sent) {
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y)
      if (seen[x][y] != sent[7 - x][7 - y]) return false;
  return true;
}

// The initial position after black's move at column 5, row 3.
inline board::Position AfterFirstMove() {
  board::Position p;
  p.Read(board::kInitialPosition);
  board::MoveRule rule(p, {});
  rule.CheckMove({5, 3}, board::kBlack);
  return p;
}

inline int Count(const board::Grid& cells, const std::string& koma) {
  int n = 0;
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y) n += cells[x][y] == koma;
  return n;
}

// The cell where the stone flips the fewest, so that neither side runs out
// of stones early in a script.
inline std::optional<board::CellPoint> LegalMove(const board::Grid& cells, const QString& koma) {
  const std::string mover = koma.toStdString();
  std::optional<board::CellPoint> best;
  int fewest = 64;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (cells[x][y] != board::kEmpty) continue;
      board::Position scratch;
      scratch.BanCells = cells;
      board::MoveRule rule(scratch, {});
      if (!rule.CheckMove({x, y}, mover)) continue;
      const int flips = Count(scratch.BanCells, mover) - Count(cells, mover) - 1;
      if (flips < fewest) {
        fewest = flips;
        best = board::CellPoint{x, y};
      }
    }
  }
  return best;
}

}  // namespace nettest
