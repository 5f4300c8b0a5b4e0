// SPDX-License-Identifier: GPL-3.0-or-later
#include "move_rule.h"

#include <utility>

namespace board {

namespace {

bool OnBoard(int32_t x, int32_t y) { return x >= 0 && x < 8 && y >= 0 && y < 8; }

int32_t CodeOf(int32_t dx, int32_t dy) { return (dx + 2) + 3 * (dy + 1); }

bool IsDirection(int32_t code) { return code >= 1 && code <= 9 && code != 5; }

}  // namespace

MoveRule::MoveRule(Position& position, std::function<void()> redraw)
    : position_(position), redraw_(std::move(redraw)) {}

bool MoveRule::CheckMove(CellPoint target, const std::string& mover) {
  // The merge comes after every direction is scanned, and it runs even when nothing closed, so a
  // refused drop still rebuilds the string and redraws.
  const bool result = MarkFlips(target, mover);
  ApplyFlips();
  return result;
}

bool MoveRule::MarkFlips(CellPoint target, const std::string& mover) {
  // Marks left from an earlier check would otherwise be merged along with this drop's.
  ClearFlips();
  const std::string directions = FindDirections(target, mover);
  bool result = false;
  for (auto it = directions.rbegin(); it != directions.rend(); ++it) {
    // No early exit, since each closing run must be marked; the scan order is free because marking
    // leaves the board alone.
    if (FlipLine(target, *it - '0', mover) > 0) result = true;
  }
  return result;
}

std::string MoveRule::FindDirections(CellPoint target,
                                     const std::string& mover) const {
  std::string directions;
  const int32_t x = target.x;
  const int32_t y = target.y;
  if (!OnBoard(x, y)) return directions;
  // A direction needs room for the opponent stone and a closing stone.
  for (int32_t dy = -1; dy <= 1; ++dy) {
    // At y = 6 the row below is the last one, leaving no cell for a closing stone.
    if ((dy == 1 && y > 5) || (dy == -1 && y < 2)) continue;
    for (int32_t dx = -1; dx <= 1; ++dx) {
      if ((dx == 1 && x > 5) || (dx == -1 && x < 2)) continue;
      if (dx == 0 && dy == 0) continue;
      const std::string& neighbour = position_.At(x + dx, y + dy);
      if (neighbour != mover && neighbour != kEmpty) {
        directions += static_cast<char>('0' + CodeOf(dx, dy));
      }
    }
  }
  return directions;
}

int32_t MoveRule::FlipLine(CellPoint target, int32_t code,
                           const std::string& mover) {
  if (!IsDirection(code) || !OnBoard(target.x, target.y)) return 0;
  // Undoes CodeOf: code 6 gives dx = 5 % 3 - 1 = 1 and dy = 5 / 3 - 1 = 0.
  const int32_t dx = ((code - 1) % 3) - 1;
  const int32_t dy = ((code - 1) / 3) - 1;
  int32_t cx = target.x + dx;
  int32_t cy = target.y + dy;
  while (OnBoard(cx, cy)) {
    const std::string& name = position_.At(cx, cy);
    if (name == kEmpty) return 0;
    // FindDirections lists only directions whose first cell is not the mover's, so at least one
    // stone lies between here and the target.
    if (name == mover) {
      const int32_t lastX = cx - dx;
      const int32_t lastY = cy - dy;
      // Back from the last stone of the run to the target, which the merge
      // then fills with the dropped stone.
      for (int32_t mx = lastX, my = lastY;; mx -= dx, my -= dy) {
        FlipCells[mx][my] = mover;
        if (mx == target.x && my == target.y) break;
      }
      // The coordinate that varies along the line is at least 1, as a closing stone lies beyond
      // the run. On the top row lastY would be 0 and read as not closed.
      return (code == 4 || code == 6) ? lastX : lastY;
    }
    cx += dx;
    cy += dy;
  }
  return 0;
}

void MoveRule::ClearFlips() {
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) FlipCells[x][y].clear();
  }
}

void MoveRule::ApplyFlips() {
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      // Empty text means unmarked, so the cell keeps its name.
      if (!FlipCells[x][y].empty()) position_.BanCells[x][y] = FlipCells[x][y];
    }
  }
  position_.Read(position_.BanDigits());
  if (redraw_) redraw_();
}

}  // namespace board
