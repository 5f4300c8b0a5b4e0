// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the game tells the window that shows it and asks of it: the board and
// the player's stone as they change, the sound of a move, the boxes and
// questions, the title and the call for attention. The game reads and
// changes its position itself; the window is handed the position to show.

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
  // The board shown is now `position`; it is seen at the next ShowBoard.
  virtual void BoardChanged(const board::Board& position) = 0;
  // The local player now plays with the stone of `myKoma` (none when it
  // names no stone), as the tray shows.
  virtual void OwnStoneChanged(board::Colour mine) = 0;
  // A stone has gone down on the board, the local player's or the
  // opponent's, and the board it went down on has been told: the move
  // sound, returning when it has finished.
  virtual void StonePlaced() = 0;
  // What has changed of the board so far is to be seen now.
  virtual void ShowBoard() = 0;
  // Everything shown has changed at once (a new game, a position taken from
  // the peer): all of it is shown anew when the window next can.
  virtual void RedrawAll() = 0;
  virtual void SetWindowTitle(const QString& title) = 0;
  // The opponent has moved: the player, who may be looking elsewhere, is
  // called to the game.
  virtual void Alert() = 0;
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
