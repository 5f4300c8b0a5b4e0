// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's one rule: a stone dropped on an empty cell closes, in each of the
// eight directions, a straight unbroken run of opponent stones against a stone
// of the mover's own; every closed run turns to the mover's colour.
//
// Directions are single digits, code = (dx + 2) + 3 * (dy + 1):
//   1 2 3
//   4 . 6
//   7 8 9

#include <cstdint>
#include <functional>
#include <string>

#include "position.h"

namespace board {

struct CellPoint {
  int32_t x = 0;
  int32_t y = 0;
};

class MoveRule {
 public:
  // `redraw` is run by ApplyFlips once BanString has been rebuilt and read
  // back into the cells (so that the grid and the string never disagree):
  // the game has the board drawn there. It may be empty.
  MoveRule(Position& position, std::function<void()> redraw);

  // Whether at least one run was closed and flipped. The target
  // must hold "Dummy"; it is never looked at.
  bool CheckMove(CellPoint target, const std::string& mover);
  // The check of CheckMove without its merge: FlipCells is emptied and then
  // holds the flips the drop would make; the board is not touched. True when
  // at least one run closes. The target must hold "Dummy".
  bool MarkFlips(CellPoint target, const std::string& mover);

  // The codes of the directions worth scanning, ascending, no separators.
  std::string FindDirections(CellPoint target, const std::string& mover) const;
  // Positive when the run in direction `code` closes (and is marked in
  // FlipCells), 0 otherwise.
  int32_t FlipLine(CellPoint target, int32_t code, const std::string& mover);
  void ClearFlips();
  void ApplyFlips();

  Grid FlipCells{};

 private:
  Position& position_;
  std::function<void()> redraw_;
};

}  // namespace board
