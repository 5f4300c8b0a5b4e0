// SPDX-License-Identifier: GPL-3.0-or-later
// The 表示 menu and what it draws over the picture: the cells where the
// local stone may go, the engine's best move, the last stone placed, the
// stone counts; and the cell cursor of the keyboard. Each is drawn over the
// board as the game stands whenever the picture is about to reach the
// window, so that whatever changed the board or the turn, the marks follow;
// with all of them off and no key used, nothing here touches the picture.
#include <QSettings>

#include "mainwindow/form1.h"

namespace mainwindow {

void Form1::ConnectViewMenu() {
  const auto follow = [this](QAction* item, bool ViewOptions::*option) {
    connect(item, &QAction::toggled, this, [this, option](bool on) {
      View.*option = on;
      SaveView();
      if (UpdateMarks()) PresentBackSurface();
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
    if (!on) FinishFlips();
  });
}

// Each frame is drawn over the board last drawn, and the marks again over
// the cells it drew; the last one leaves the board as it would have been
// drawn without turning, pixel for pixel.
void Form1::ShowFlipFrame() {
  Render.SetTurning(Flips.Frame());
  if (!Painted || !Back().HasImage() || DragInfo.Dragging || !Flips.Shown()) return;
  Render.DrawBoard(Back(), *Flips.Shown());
  marksDrawn_ = {};
  PresentBackSurface();
}

void Form1::FinishFlips() {
  if (!Flips.Running()) return;
  Flips.Finish();
  ShowFlipFrame();
}

void Form1::SaveView() {
  if (settings_) View.Save(*settings_);
}

BoardMarks Form1::WantedMarks(const std::optional<board::CellPoint>& hint) const {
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
  if (CursorShown) marks.cursor = CursorCell;
  marks.bestMove = hint;
  return marks;
}

void Form1::RedrawBoardFromCells() {
  Render.DrawBoard(Back(), CellsOf(game_->Ban().board));
  marksDrawn_ = {};
}

bool Form1::UpdateMarks() {
  // During a drag the clean copy taken at its start is what comes back; the
  // marks are put right when the stone is let go.
  if (!Painted || !Back().HasImage() || !game_->State().BanReady || DragInfo.Dragging) {
    return false;
  }
  bool changed = false;
  const BoardMarks wanted = WantedMarks(game_->FollowHint(View.bestMove));
  if (wanted != marksDrawn_) {
    if (!marksDrawn_.Empty()) RedrawBoardFromCells();
    for (const board::CellPoint& cell : wanted.hints) Render.DrawHintDot(Back(), cell);
    if (wanted.bestMove) Render.DrawBestMoveMark(Back(), *wanted.bestMove);
    if (wanted.lastMove) Render.DrawLastMoveMark(Back(), *wanted.lastMove);
    if (wanted.cursor) Render.DrawCellCursor(Back(), *wanted.cursor);
    marksDrawn_ = wanted;
    changed = true;
  }
  std::optional<board::StoneCounts> counts;
  if (View.counts) counts = board::CountStones(game_->Ban().board);
  const bool sameCounts = counts.has_value() == countsDrawn_.has_value() &&
                          (!counts || (counts->black == countsDrawn_->black &&
                                       counts->white == countsDrawn_->white));
  if (!sameCounts) {
    Render.DrawCounts(Back(), counts);
    countsDrawn_ = counts;
    changed = true;
  }
  if (Render.DrawSquareNames(Back(), WantedSquareNames())) changed = true;
  return changed;
}

}  // namespace mainwindow
