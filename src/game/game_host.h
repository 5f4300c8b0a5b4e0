// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the game asks of the window that shows it: drawing, sound, the boxes
// and questions, the title and the flash. The game reads and changes its
// position itself; the window is handed the position to draw.

#include <QString>

#include "board/position.h"

namespace game {

class GameHost {
 public:
  virtual ~GameHost() = default;
  // Draws the board of `position` into the picture; the window shows it
  // when the picture is next copied to it.
  virtual void DrawPosition(const board::Position& position) = 0;
  // The tray square with the stone of `myKoma`.
  virtual void DrawTrayKoma(const QString& myKoma) = 0;
  // Plays the move sound and returns when it has finished.
  virtual void PlayMoveSound() = 0;
  // Copies the whole picture onto the window.
  virtual void PresentBackSurface() = 0;
  virtual void InvalidateClient() = 0;
  virtual void SetWindowTitle(const QString& title) = 0;
  virtual void FlashWindow() = 0;
  // A modal box with an OK button; the thread's events go on while it is open.
  virtual void MessageBox(const QString& text) = 0;
  // A modal question answered yes or no; true for yes.
  virtual bool AskYesNo(const QString& question) = 0;
};

}  // namespace game
