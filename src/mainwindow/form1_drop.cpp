// SPDX-License-Identifier: GPL-3.0-or-later
// The player's drop on the board, by drag, click or key, as the window sees
// it: whether the tray's stone may be picked up, and what a refused drop
// tells the player.
#include <QApplication>

#include "mainwindow/form1.h"

namespace mainwindow {

bool Form1::MayPickUp() const { return static_cast<bool>(game_->MayMove()); }

// A press that puts no stone down where the player meant one: a short beep,
// and the first time in a game a word in the message line on why, unless
// the player has typed something there that is not sent yet.
void Form1::DropRefused(game::Refusal why) {
  if (options_.beep) {
    options_.beep();
  } else {
    QApplication::beep();
  }
  const game::GameState& s = game_->State();
  if (dropHintedIn_ == s.Games) return;
  if (Text2->isModified() && !Text2->text().isEmpty()) return;
  const char* text = why == game::Refusal::GameOver      ? "対局は終わっています。"
                     : why == game::Refusal::NotYourTurn ? "相手の番です。"
                                                         : "そこには打てません。";
  dropHintedIn_ = s.Games;
  Text2->setText(QString::fromUtf8(text));
}

}  // namespace mainwindow
