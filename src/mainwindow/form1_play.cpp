// SPDX-License-Identifier: GPL-3.0-or-later
// Playing without the drag: the keyboard's cell cursor; and what the game
// tells has changed, shown.
#include <algorithm>

#include "mainwindow/form1.h"

namespace mainwindow {

void Form1::OnKeyDown(platform::ClientWindow* hwnd, uintptr_t key) {
  int dx = 0, dy = 0;
  switch (key) {
    case platform::VK_LEFT: dx = -1; break;
    case platform::VK_RIGHT: dx = 1; break;
    case platform::VK_UP: dy = -1; break;
    case platform::VK_DOWN: dy = 1; break;
    case platform::VK_RETURN:
    case platform::VK_SPACE:
      // A drop on a cursor not yet seen would land where the player cannot tell.
      if (CursorShown) {
        const game::MoveCheck played = DropOnCell(hwnd, CursorCell);
        if (played) return;
        RefuseDrop(played.refusal);
      }
      break;
    default:
      return;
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
