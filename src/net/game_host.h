// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the game asks of the window that shows it: drawing, sound, the boxes
// and questions, the title and the flash.

#include <QString>

namespace net {

class GameHost {
 public:
  virtual ~GameHost() = default;
  // Parses BanString into the board and draws it; false when the position
  // could not be read (the board and picture then stay as they were).
  virtual bool BanStart() = 0;
  virtual bool KomaHaiti() = 0;
  virtual void DrawTrayKoma() = 0;
  // Plays the move sound and returns when it has finished.
  virtual void PlayMoveSound() = 0;
  virtual void AppendKifu(const QString& line) = 0;
  // Copies the whole back surface onto the window.
  virtual void PresentBackSurface() = 0;
  virtual void InvalidateClient() = 0;
  virtual void SetWindowTitle(const QString& title) = 0;
  virtual void FlashWindow() = 0;
  // A modal box with an OK button; the thread's events go on while it is open.
  virtual void MessageBox(const QString& text) = 0;
  // A modal box asking for a line of text; empty when cancelled.
  virtual QString InputBox(const QString& prompt) = 0;
  // A modal question answered yes or no; true for yes.
  virtual bool AskYesNo(const QString& question) = 0;
};

}  // namespace net
