// SPDX-License-Identifier: GPL-3.0-or-later
// The board area's picture: made at the first paint, drawn anew at another
// device pixel ratio, and copied onto the window.
#include "mainwindow/board_view.h"

#include "mainwindow/board_widget.h"

namespace mainwindow {

BoardView::BoardView(BoardWidget& area, BoardHost& host)
    : area_(&area), host_(host), drag_(area.Drag()), flips_(&area, [this] { ShowFlipFrame(); }) {
  area.SetMetrics(&render_.Metrics);
  Hook();
}

void BoardView::Hook() {
  BoardInput input;
  input.pressed = [this](QPoint p) { OnLButtonDown(p); };
  input.moved = [this](QPoint p) { OnMouseMove(p); };
  input.released = [this](QPoint p) { OnLButtonUp(p); };
  input.key = [this](BoardKey key) { OnKeyDown(key); };
  input.resized = [this] {
    if (painted_) OnSize();
  };
  input.painting = [this] { OnPaint(); };
  area_->SetInput(std::move(input));
}

void BoardView::Release() {
  if (area_ != nullptr) area_->SetInput({});
  area_ = nullptr;
  flips_.Finish();
  render_.ReleaseSurfaces();
}

void BoardView::OnSize() {
  drag_.Placement = area_->GetWindowPlacement();
  const QRect normal = drag_.Placement.normalPosition;
  area_->MoveWindow(normal.left(), normal.top(), clientRect_.width(),
                    clientRect_.height() + platform::kNonClientHeight, true);
}

void BoardView::OnPaint() {
  if (!painted_) {
    clientRect_ = area_->GetClientRect();
    painted_ = true;
    // Drawn at the screen's own resolution from here on.
    render_.SetRatio(area_->devicePixelRatioF());
    const QRect pixels = Back().ToDevice(clientRect_);
    Back().CreateImage(pixels.width(), pixels.height());
    area_->MoveWindow(0, 0, clientRect_.width(), clientRect_.height() + platform::kNonClientHeight,
                      true);
    render_.ClearClient(Back(), clientRect_, 10);
    // The tray's stone too, should the position be no position.
    render_.LoadSprites();
    host_.RedrawGame();
  } else if (area_->devicePixelRatioF() != render_.Ratio()) {
    // Moved to a screen of another resolution, which repaints the window.
    DrawAtRatio(area_->devicePixelRatioF());
  }
  UpdateMarks();
  area_->BlitToWindow(Back(), 0, 0, clientRect_.width(), clientRect_.height(), 0, 0);
}

void BoardView::DrawAtRatio(double ratio) {
  render_.SetRatio(ratio);
  const QRect pixels = Back().ToDevice(clientRect_);
  Back().CreateImage(pixels.width(), pixels.height());
  render_.ClearClient(Back(), clientRect_, 10);
  // The new picture holds no counts yet, whatever the old one showed.
  countsDrawn_.reset();
  render_.LoadSprites();
  // Read again, as every drawing of the board at a new size does: a text
  // the viewer left that is no position is told again, and nothing drawn.
  host_.RedrawGame();
  host_.RedrawClocks();
  // A drag in progress takes its clean copy afresh, at the new size.
  drag_.BackSaved = false;
}

void BoardView::DrawPosition(const board::Board& board) {
  render_.LoadSprites();
  const BoardCells cells = CellsOf(board);
  // Nothing turns under a stone being dragged: its clean copy would keep
  // the frame it was taken with.
  flips_.Follow(cells, host_.AnimatesFlips() && !drag_.Dragging);
  render_.SetTurning(flips_.Frame());
  render_.DrawBoard(Back(), cells);
  // The board is drawn afresh, without marks.
  marksDrawn_ = {};
}

void BoardView::DrawTrayKoma(board::Colour mine) { render_.DrawTrayKoma(mine); }

void BoardView::Present() {
  if (area_ == nullptr || !painted_) return;
  UpdateMarks();
  area_->BlitToWindow(Back(), 0, 0, clientRect_.width(), clientRect_.height(), 0, 0);
}

void BoardView::Follow() {
  if (UpdateMarks()) Present();
}

void BoardView::Invalidate() { Invalidate(clientRect_); }

void BoardView::Invalidate(const QRect& part) {
  if (area_ != nullptr) area_->InvalidateRect(part, true);
}

void BoardView::Flash() {
  if (area_ != nullptr) area_->FlashWindow(5, 500);
}

}  // namespace mainwindow
