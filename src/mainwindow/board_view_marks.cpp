// SPDX-License-Identifier: GPL-3.0-or-later
// What is drawn over the board's stones: the marks of the 表示 menu, which
// the window names, and the cell cursor of the keyboard. Each is drawn over
// the board as the game stands whenever the picture is about to reach the
// window, so that whatever changed the board or the turn, the marks follow;
// with all of them off and no key used, nothing here touches the picture.
// And the stones of the last move turning over, frame by frame.
#include "mainwindow/board_view.h"

namespace mainwindow {

// Each frame is drawn over the board last drawn, and the marks again over
// the cells it drew; the last one leaves the board as it would have been
// drawn without turning, pixel for pixel.
void BoardView::ShowFlipFrame() {
  render_.SetTurning(flips_.Frame());
  if (!painted_ || !Back().HasImage() || drag_.Dragging || !flips_.Shown()) return;
  render_.DrawBoard(Back(), *flips_.Shown());
  marksDrawn_ = {};
  Present();
}

void BoardView::FinishFlips() {
  if (!flips_.Running()) return;
  flips_.Finish();
  ShowFlipFrame();
}

void BoardView::RedrawBoardFromCells() {
  render_.DrawBoard(Back(), CellsOf(host_.BoardNow()));
  marksDrawn_ = {};
}

bool BoardView::UpdateMarks() {
  // During a drag the clean copy taken at its start is what comes back; the
  // marks are put right when the stone is let go.
  if (!painted_ || !Back().HasImage() || !host_.BoardReady() || drag_.Dragging) return false;
  bool changed = false;
  BoardMarks wanted = host_.MenuMarks();
  if (cursorShown_) wanted.cursor = cursorCell_;
  if (wanted != marksDrawn_) {
    if (!marksDrawn_.Empty()) RedrawBoardFromCells();
    for (const board::CellPoint& cell : wanted.hints) render_.DrawHintDot(Back(), cell);
    if (wanted.bestMove) render_.DrawBestMoveMark(Back(), *wanted.bestMove);
    if (wanted.lastMove) render_.DrawLastMoveMark(Back(), *wanted.lastMove);
    if (wanted.cursor) render_.DrawCellCursor(Back(), *wanted.cursor);
    marksDrawn_ = wanted;
    changed = true;
  }
  const std::optional<board::StoneCounts> counts = host_.MenuCounts();
  const bool sameCounts = counts.has_value() == countsDrawn_.has_value() &&
                          (!counts || (counts->black == countsDrawn_->black &&
                                       counts->white == countsDrawn_->white));
  if (!sameCounts) {
    render_.DrawCounts(Back(), counts);
    countsDrawn_ = counts;
    changed = true;
  }
  if (render_.DrawSquareNames(Back(), host_.MenuSquareNames())) changed = true;
  return changed;
}

}  // namespace mainwindow
