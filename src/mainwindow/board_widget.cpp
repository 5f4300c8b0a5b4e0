// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/board_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "mainwindow/board_view.h"

namespace mainwindow {

namespace {

std::optional<BoardKey> KeyOf(const QKeyEvent& e) {
  // The menus' shortcuts stay the menus'.
  if (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return {};
  switch (e.key()) {
    case Qt::Key_Left: return BoardKey::Left;
    case Qt::Key_Up: return BoardKey::Up;
    case Qt::Key_Right: return BoardKey::Right;
    case Qt::Key_Down: return BoardKey::Down;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: return BoardKey::Drop;
    default: return {};
  }
}

}  // namespace

std::optional<board::CellPoint> CellAt(const StoneMetrics& m, QPoint p) {
  if (p.x() < kBoardLeft || p.x() > m.BanW + kBoardLeft || p.y() < kBoardTop ||
      p.y() > m.BanH + kBoardTop || m.CellW <= 0 || m.CellH <= 0) {
    return {};
  }
  return board::CellPoint{(p.x() - kBoardLeft) / m.CellW, (p.y() - kBoardTop) / m.CellH};
}

BoardWidget::BoardWidget(QWidget* parent) : platform::ClientWindow(parent) {}

BoardWidget::~BoardWidget() = default;

void BoardWidget::Attach(BoardHost& host) { view_ = std::make_unique<BoardView>(*this, host); }

std::optional<board::CellPoint> BoardWidget::CellAt(QPoint p) const {
  if (metrics_ == nullptr) return {};
  return mainwindow::CellAt(*metrics_, p);
}

std::optional<QPoint> BoardWidget::AreaPoint(const QMouseEvent& e) const {
  const QPoint p = e.position().toPoint();
  if (!rect().contains(p) || childAt(p) != nullptr) return {};
  return p;
}

void BoardWidget::mousePressEvent(QMouseEvent* e) {
  platform::ClientWindow::mousePressEvent(e);
  const std::optional<QPoint> p = AreaPoint(*e);
  if (!p || e->button() != Qt::LeftButton) return;
  e->accept();
  if (input_.pressed) input_.pressed(*p);
}

void BoardWidget::mouseMoveEvent(QMouseEvent* e) {
  platform::ClientWindow::mouseMoveEvent(e);
  const std::optional<QPoint> p = AreaPoint(*e);
  if (!p) return;
  e->accept();
  if (input_.moved) input_.moved(*p);
}

void BoardWidget::mouseReleaseEvent(QMouseEvent* e) {
  platform::ClientWindow::mouseReleaseEvent(e);
  const std::optional<QPoint> p = AreaPoint(*e);
  if (!p || e->button() != Qt::LeftButton) return;
  e->accept();
  if (input_.released) input_.released(*p);
}

// The second press of a double click is no press of its own: the first
// click has done whatever it did, and its release comes after.
void BoardWidget::mouseDoubleClickEvent(QMouseEvent* e) { e->ignore(); }

void BoardWidget::keyPressEvent(QKeyEvent* e) {
  platform::ClientWindow::keyPressEvent(e);
  // A key a text box leaves unused (Enter, Up, Down) comes on to its parent,
  // this widget: it was typed into the box, not to the board.
  if (!hasFocus()) return;
  const std::optional<BoardKey> key = KeyOf(*e);
  if (!key) return;
  e->accept();
  if (input_.key) input_.key(*key);
}

void BoardWidget::SizeChanged() {
  if (input_.resized) input_.resized();
}

void BoardWidget::PaintRequested() {
  if (input_.painting) input_.painting();
}

}  // namespace mainwindow
