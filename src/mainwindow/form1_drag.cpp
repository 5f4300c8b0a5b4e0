// SPDX-License-Identifier: GPL-3.0-or-later
// Moving by dragging a stone from the tray square onto the board. While the
// button is held, a half-transparent stone follows the pointer; the release is
// judged at the last point the pointer was seen at.
#include <QApplication>

#include "mainwindow/form1.h"

#include "board/piece_names.h"

namespace mainwindow {

namespace {

constexpr platform::COLORREF kDragKey = platform::RGB(128, 64, 0);

}  // namespace

bool Form1::MayPickUp() const { return static_cast<bool>(game_->MayMove()); }

void Form1::OnLButtonDown(QPoint point) {
  DragInfo.MousePt = point;
  const StoneMetrics& m = Render.Metrics;
  const int x = DragInfo.MousePt.x(), y = DragInfo.MousePt.y();
  const bool inTray = m.TrayX < x && x < m.TrayX + m.KomaW && kBoardTop < y && y < m.KomaH + kBoardTop;
  const game::GameState& s = game_->State();
  if (inTray) DragInfo.DragKomaName = s.MyKoma;
  if (inTray && MayPickUp()) {
    // The clean copy the drag takes holds the stones as they stand.
    FinishFlips();
    DragInfo.Dragging = true;
  }
  // A press on a cell, outside a drag, may be the first half of a click there.
  pressCell_.reset();
  if (!DragInfo.Dragging) pressCell_ = BanHwnd->CellAt(DragInfo.MousePt);
}

void Form1::OnMouseMove(QPoint point) {
  BanHwnd->SetActiveWindow();
  if (!DragInfo.Dragging) return;
  DragInfo.MousePt = point;
  DragKoma(DragInfo.DragKomaName, DragInfo.MousePt);
}

void Form1::DragKoma(const QString& name, QPoint point) {
  if (point.x() == 0 || point.y() == 0) return;
  // The image is drawn in device pixels, centred on the pointer's device point.
  const DeviceGeometry m = Render.Device();
  const int left = RoundHalfEven(point.x() * m.Ratio - m.KomaW / 2.0);
  const int top = RoundHalfEven(point.y() * m.Ratio - m.KomaH / 2.0);
  platform::Surface& back = Back();
  platform::Surface& save = Render.Surfaces[SaveSurface];
  const int w = ClientRect.width(), h = ClientRect.height();
  if (!DragInfo.BackSaved) {
    // The stone will be drawn over the board, and the board put back from
    // the clean copy: the renderer no longer knows what stands there.
    Render.ForgetBoard();
    const QRect client = back.ToDevice(QRect(0, 0, w, h));
    platform::BitBlt(save, 0, 0, client.width(), client.height(), back.Pixels(), 0, 0);
    DragInfo.BackSaved = true;
    // From here on each follows what changes in the other.
    back.TakeChanges(&save);
    save.TakeChanges(&back);
    marksSaved_ = marksDrawn_;
    countsSaved_ = countsDrawn_;
  }
  RestoreCleanCopy();
  QImage& blend = Render.Surfaces[BlendSurface].Image();
  platform::BitBlt(blend, 0, m.KomaH, m.KomaW, m.KomaH, blend, 0, 0);
  platform::AlphaBlend128(blend, 0, m.KomaH, m.KomaW, m.KomaH, Render.Surfaces[SpriteStrip].Pixels(),
                          m.SpriteX[static_cast<size_t>(board::KomaIndex(name.toStdString()).value_or(0))], 0);
  platform::TransparentBlt(back, left, top, m.KomaW, m.KomaH, blend, 0, m.KomaH, kDragKey);
  if (BanHwnd != nullptr) BanHwnd->BlitToWindow(back, 0, 0, w, h, 0, 0);
}

// The whole picture as it was before the drag. Outside what changed in
// either surface since the clean copy was taken (the last drag image, a
// clock text drawn meanwhile) the two are equal already, so only that part
// is copied; every other pixel would be copied onto its own value.
void Form1::RestoreCleanCopy() {
  platform::Surface& back = Back();
  platform::Surface& save = Render.Surfaces[SaveSurface];
  const QRegion differs = back.TakeChanges(&save) | save.TakeChanges(&back);
  const QRect client = back.ToDevice(QRect(0, 0, ClientRect.width(), ClientRect.height()));
  for (const QRect& r : differs & client) {
    platform::BitBlt(back, r.x(), r.y(), r.width(), r.height(), save.Pixels(), r.x(), r.y());
  }
  // The restore's own changes are the clean copy's content: nothing to follow.
  back.TakeChanges(&save);
}

void Form1::DragCancel() {
  const int w = ClientRect.width(), h = ClientRect.height();
  if (DragInfo.BackSaved) RestoreCleanCopy();
  if (BanHwnd != nullptr) BanHwnd->BlitToWindow(Back(), 0, 0, w, h, 0, 0);
}

// A press that puts no stone down where the player meant one: a short beep,
// and the first time in a game a word in the message line on why, unless
// the player has typed something there that is not sent yet.
void Form1::RefuseDrop(game::Refusal why) {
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

game::MoveCheck Form1::DropOnCell(board::CellPoint c) {
  DragInfo.DropCell = c;
  return game_->PlayStone(c);
}

void Form1::OnLButtonUp(QPoint point) {
  const std::optional<board::CellPoint> pressed = pressCell_;
  pressCell_.reset();
  if (DragInfo.Dragging) {
    if (DragInfo.BackSaved) {
      RestoreCleanCopy();
      marksDrawn_ = marksSaved_;
      countsDrawn_ = countsSaved_;
    }
    // The drop is judged with the drag over, so that its marks are drawn.
    DragInfo.Dragging = false;
    bool moved = false;
    if (const std::optional<board::CellPoint> cell = BanHwnd->CellAt(DragInfo.MousePt)) {
      const game::MoveCheck played = DropOnCell(*cell);
      moved = static_cast<bool>(played);
      if (!moved) RefuseDrop(played.refusal);
    }
    if (!moved) {
      DragCancel();
      if (UpdateMarks()) PresentBackSurface();
    }
  } else if (pressed) {
    // A click: pressed and let go on the same cell, as a drag from the tray
    // to that cell would drop there.
    const std::optional<board::CellPoint> cell = BanHwnd->CellAt(point);
    if (cell && cell->x == pressed->x && cell->y == pressed->y) {
      const game::MoveCheck played = DropOnCell(*pressed);
      if (!played) RefuseDrop(played.refusal);
    }
  }
  DragInfo.BackSaved = false;
  DragInfo.Dragging = false;
}

}  // namespace mainwindow
