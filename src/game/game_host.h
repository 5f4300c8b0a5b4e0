// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the game asks of the window that shows it: drawing, sound, the boxes
// and questions, the title and the flash. The game reads and changes its
// position itself; the window is handed the position to draw.

#include <QString>
#include <functional>

#include "board/board.h"

namespace game {

// The questions a message of the peer's may raise, one of each open at a time.
enum class PeerQuestion {
  NewGame,     // the peer's player asks for a new game
  ChooseGame,  // two games in progress: the peer's, or this copy's own?
};

class GameHost {
 public:
  virtual ~GameHost() = default;
  // Draws the board of `position` into the picture; the window shows it
  // when the picture is next copied to it.
  virtual void DrawPosition(const board::Board& board) = 0;
  // The tray square with the stone of `myKoma`.
  virtual void DrawTrayKoma(const QString& myKoma) = 0;
  // A stone has gone down on the board shown, the local player's or the
  // opponent's, and the board has been drawn: the move sound, returning
  // when it has finished.
  virtual void StonePlaced() = 0;
  // Copies the whole picture onto the window.
  virtual void PresentBackSurface() = 0;
  virtual void InvalidateClient() = 0;
  virtual void SetWindowTitle(const QString& title) = 0;
  virtual void FlashWindow() = 0;
  // A modal box with an OK button; the thread's events go on while it is open.
  virtual void MessageBox(const QString& text) = 0;
  // A modal question answered yes or no; true for yes. Only for what the
  // local player has just asked for: it runs the events nested while open.
  virtual bool AskYesNo(const QString& question) = 0;
  // A question the peer raised, shown without waiting for it: the receive
  // path goes on, and `answered` is called once, later, with true for yes,
  // unless CloseQuestion of its kind comes first. The game opens one of a
  // kind at a time and closes it itself when its time is up.
  virtual void Ask(PeerQuestion kind, const QString& question,
                   std::function<void(bool yes)> answered) = 0;
  // The open question of `kind` goes away unanswered; nothing when none is.
  virtual void CloseQuestion(PeerQuestion kind) = 0;
};

}  // namespace game
