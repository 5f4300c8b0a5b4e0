// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the 表示 menu turns on and off, kept from one run to the next. With
// every drawing item off, the picture is the plain board.

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "board/board.h"

class QSettings;

namespace mainwindow {

struct ViewOptions {
  bool hints = false;     // 打てる所を表示
  bool counts = false;    // 石数を表示
  bool lastMove = false;  // 最後の手を表示
  bool sound = true;      // 駒音
  bool squareNames = false;  // 座標を表示: the squares' names along the board's edges
  bool flips = false;        // 石を返す動き: the stones a move turns over shown turning
  // 最善手を表示: off at every start, and never kept, so that it is never
  // on by surprise.
  bool bestMove = false;

  // Empty `file`: the desktop's usual place for the player's settings.
  static std::unique_ptr<QSettings> OpenSettings(const QString& file);
  static ViewOptions Load(QSettings& settings);
  void Save(QSettings& settings) const;
};

// What is drawn over the board's cells besides the stones.
struct BoardMarks {
  std::vector<board::CellPoint> hints;
  std::optional<board::CellPoint> lastMove;
  std::optional<board::CellPoint> cursor;
  std::optional<board::CellPoint> bestMove;

  bool Empty() const { return hints.empty() && !lastMove && !cursor && !bestMove; }
  bool operator==(const BoardMarks& o) const;
  bool operator!=(const BoardMarks& o) const { return !(*this == o); }
};

bool SameCell(const std::optional<board::CellPoint>& a, const std::optional<board::CellPoint>& b);

// The cell of the stone placed between two boards: exactly one cell that was
// empty and now holds a stone. `kept` when nothing changed (a pass), nullopt
// for anything else (a new game, a board put in place whole).
std::optional<board::CellPoint> PlacedStone(const board::Board& before, const board::Board& after,
                                            std::optional<board::CellPoint> kept);

}  // namespace mainwindow
