// SPDX-License-Identifier: GPL-3.0-or-later
// Playing without the drag: the keyboard's cell cursor; and what the game
// tells has changed, shown.
#include <algorithm>

#include "mainwindow/form1.h"

namespace mainwindow {

void Form1::OnKeyDown(BoardKey key) {
  int dx = 0, dy = 0;
  switch (key) {
    case BoardKey::Left: dx = -1; break;
    case BoardKey::Right: dx = 1; break;
    case BoardKey::Up: dy = -1; break;
    case BoardKey::Down: dy = 1; break;
    case BoardKey::Drop:
      // A drop on a cursor not yet seen would land where the player cannot tell.
      if (CursorShown) {
        const game::MoveCheck played = DropOnCell(CursorCell);
        if (played) return;
        RefuseDrop(played.refusal);
      }
      break;
  }
  // The first key shows the cursor where it stands; later ones move it.
  if (CursorShown) {
    CursorCell.x = std::clamp(CursorCell.x + dx, 0, 7);
    CursorCell.y = std::clamp(CursorCell.y + dy, 0, 7);
  }
  CursorShown = true;
  FollowGame();
}

void Form1::FollowGame() {
  if (UpdateMarks()) PresentBackSurface();
}

}  // namespace mainwindow
