// SPDX-License-Identifier: GPL-3.0-or-later
// Moving by dragging a stone from the tray square onto the board. While the
// button is held, a half-transparent stone follows the pointer; the release is
// judged at the last point the pointer was seen at. A click on a cell and a
// key on the cell cursor drop there as well.
#include <algorithm>

#include "mainwindow/board_view.h"
#include "mainwindow/board_widget.h"


namespace mainwindow {

namespace {

constexpr platform::COLORREF kDragKey = platform::RGB(128, 64, 0);

}  // namespace

void BoardView::OnLButtonDown(QPoint point) {
  drag_.MousePt = point;
  const StoneMetrics& m = render_.Metrics;
  const int x = drag_.MousePt.x(), y = drag_.MousePt.y();
  const bool inTray = m.TrayX < x && x < m.TrayX + m.KomaW && kBoardTop < y && y < m.KomaH + kBoardTop;
  if (inTray) drag_.DragColour = host_.TrayColour();
  if (inTray && host_.MayPickUp()) {
    // The clean copy the drag takes holds the stones as they stand.
    FinishFlips();
    drag_.Dragging = true;
  }
  // A press on a cell, outside a drag, may be the first half of a click there.
  pressCell_.reset();
  if (!drag_.Dragging) pressCell_ = area_->CellAt(drag_.MousePt);
}

void BoardView::OnMouseMove(QPoint point) {
  area_->SetActiveWindow();
  if (!drag_.Dragging) return;
  drag_.MousePt = point;
  DragKoma(drag_.DragColour.value_or(board::Colour::Black), drag_.MousePt);
}

void BoardView::DragKoma(board::Colour colour, QPoint point) {
  if (point.x() == 0 || point.y() == 0) return;
  // The image is drawn in device pixels, centred on the pointer's device point.
  const DeviceGeometry m = render_.Device();
  const int left = RoundHalfEven(point.x() * m.Ratio - m.KomaW / 2.0);
  const int top = RoundHalfEven(point.y() * m.Ratio - m.KomaH / 2.0);
  platform::Surface& back = Back();
  platform::Surface& save = render_.Surfaces[SaveSurface];
  const int w = clientRect_.width(), h = clientRect_.height();
  if (!drag_.BackSaved) {
    // The stone will be drawn over the board, and the board put back from
    // the clean copy: the renderer no longer knows what stands there.
    render_.ForgetBoard();
    const QRect client = back.ToDevice(QRect(0, 0, w, h));
    platform::BitBlt(save, 0, 0, client.width(), client.height(), back.Pixels(), 0, 0);
    drag_.BackSaved = true;
    // From here on each follows what changes in the other.
    back.TakeChanges(&save);
    save.TakeChanges(&back);
    marksSaved_ = marksDrawn_;
    countsSaved_ = countsDrawn_;
  }
  RestoreCleanCopy();
  QImage& blend = render_.Surfaces[BlendSurface].Image();
  platform::BitBlt(blend, 0, m.KomaH, m.KomaW, m.KomaH, blend, 0, 0);
  platform::AlphaBlend128(blend, 0, m.KomaH, m.KomaW, m.KomaH, render_.Surfaces[SpriteStrip].Pixels(),
                          m.SpriteX[SpriteOf(colour)], 0);
  platform::TransparentBlt(back, left, top, m.KomaW, m.KomaH, blend, 0, m.KomaH, kDragKey);
  if (area_ != nullptr) area_->BlitToWindow(back, 0, 0, w, h, 0, 0);
}

// The whole picture as it was before the drag. Outside what changed in
// either surface since the clean copy was taken (the last drag image, a
// clock text drawn meanwhile) the two are equal already, so only that part
// is copied; every other pixel would be copied onto its own value.
void BoardView::RestoreCleanCopy() {
  platform::Surface& back = Back();
  platform::Surface& save = render_.Surfaces[SaveSurface];
  const QRegion differs = back.TakeChanges(&save) | save.TakeChanges(&back);
  const QRect client = back.ToDevice(QRect(0, 0, clientRect_.width(), clientRect_.height()));
  for (const QRect& r : differs & client) {
    platform::BitBlt(back, r.x(), r.y(), r.width(), r.height(), save.Pixels(), r.x(), r.y());
  }
  // The restore's own changes are the clean copy's content: nothing to follow.
  back.TakeChanges(&save);
}

void BoardView::DragCancel() {
  const int w = clientRect_.width(), h = clientRect_.height();
  if (drag_.BackSaved) RestoreCleanCopy();
  if (area_ != nullptr) area_->BlitToWindow(Back(), 0, 0, w, h, 0, 0);
}

game::MoveCheck BoardView::DropOnCell(board::CellPoint c) {
  drag_.DropCell = c;
  const game::MoveCheck played = host_.DropOn(c);
  if (!played) host_.DropRefused(played.refusal);
  return played;
}

void BoardView::OnLButtonUp(QPoint point) {
  const std::optional<board::CellPoint> pressed = pressCell_;
  pressCell_.reset();
  if (drag_.Dragging) {
    if (drag_.BackSaved) {
      RestoreCleanCopy();
      marksDrawn_ = marksSaved_;
      countsDrawn_ = countsSaved_;
    }
    // The drop is judged with the drag over, so that its marks are drawn.
    drag_.Dragging = false;
    bool moved = false;
    if (const std::optional<board::CellPoint> cell = area_->CellAt(drag_.MousePt)) {
      moved = static_cast<bool>(DropOnCell(*cell));
    }
    if (!moved) {
      DragCancel();
      if (UpdateMarks()) Present();
    }
  } else if (pressed) {
    // A click: pressed and let go on the same cell, as a drag from the tray
    // to that cell would drop there.
    const std::optional<board::CellPoint> cell = area_->CellAt(point);
    if (cell && cell->x == pressed->x && cell->y == pressed->y) DropOnCell(*pressed);
  }
  drag_.BackSaved = false;
  drag_.Dragging = false;
}

void BoardView::OnKeyDown(BoardKey key) {
  int dx = 0, dy = 0;
  switch (key) {
    case BoardKey::Left: dx = -1; break;
    case BoardKey::Right: dx = 1; break;
    case BoardKey::Up: dy = -1; break;
    case BoardKey::Down: dy = 1; break;
    case BoardKey::Drop:
      // A drop on a cursor not yet seen would land where the player cannot tell.
      if (cursorShown_ && DropOnCell(cursorCell_)) return;
      break;
  }
  // The first key shows the cursor where it stands; later ones move it.
  if (cursorShown_) {
    cursorCell_.x = std::clamp(cursorCell_.x + dx, 0, 7);
    cursorCell_.y = std::clamp(cursorCell_.y + dy, 0, 7);
  }
  cursorShown_ = true;
  Follow();
}

}  // namespace mainwindow
