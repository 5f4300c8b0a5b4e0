// SPDX-License-Identifier: GPL-3.0-or-later
// The 表示 menu and what it asks drawn over the picture: the cells where the
// local stone may go, the engine's best move, the last stone placed, the
// stone counts. The board area draws them whenever the picture is about to
// reach the window.
#include <QSettings>

#include "mainwindow/form1.h"

namespace mainwindow {

void Form1::ConnectViewMenu() {
  const auto follow = [this](QAction* item, bool ViewOptions::*option) {
    connect(item, &QAction::toggled, this, [this, option](bool on) {
      View.*option = on;
      SaveView();
      client_->View().Follow();
    });
  };
  follow(mnuHints, &ViewOptions::hints);
  follow(mnuCounts, &ViewOptions::counts);
  follow(mnuLastMove, &ViewOptions::lastMove);
  follow(mnuSound, &ViewOptions::sound);
  follow(mnuBestMove, &ViewOptions::bestMove);
  follow(mnuSquareNames, &ViewOptions::squareNames);
  follow(mnuFlips, &ViewOptions::flips);
  connect(mnuFlips, &QAction::toggled, this, [this](bool on) {
    if (!on) client_->View().FinishFlips();
  });
}

void Form1::SaveView() {
  if (settings_) View.Save(*settings_);
}

BoardMarks Form1::MenuMarks() {
  // The best move the game knows for the board as it stands.
  const std::optional<board::CellPoint> hint = game_->FollowHint(View.bestMove);
  BoardMarks marks;
  if (View.hints && viewerSide_) {
    // The viewer's position is no one's turn here: its dots are those of
    // the side the record has to move there, none where it cannot tell.
    if (*viewerSide_ != analysis::Side::Unknown) {
      const board::Colour colour =
          *viewerSide_ == analysis::Side::Black ? board::Colour::Black : board::Colour::White;
      marks.hints = board::LegalMoves(game_->Ban().board, colour);
    }
  } else if (View.hints) {
    marks.hints = game_->MovesToTake();
  }
  if (View.lastMove) marks.lastMove = game_->LastMove();
  marks.bestMove = hint;
  return marks;
}

std::optional<board::StoneCounts> Form1::MenuCounts() {
  if (!View.counts) return std::nullopt;
  return board::CountStones(game_->Ban().board);
}

}  // namespace mainwindow
