// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The board area of the main window: the picture it keeps, and the player's
// hand on it. The left button's press, the pointer's moves and the release
// are handed on as points of the client area, the board's keys as what they
// ask for, and the area's size and paints as they come.
//
// Once attached to a host, the area keeps its picture in a BoardView, which
// hears these events itself.
//
// Points are given only while the pointer is over the board area itself and
// not over one of its child controls: the pointer is not captured.

#include <QPoint>
#include <functional>
#include <memory>
#include <optional>

#include "board/board.h"
#include "mainwindow/board_renderer.h"
#include "mainwindow/drag_state.h"
#include "platform/client_window.h"

namespace mainwindow {

// What a key on the board asks for: the cell cursor moved one cell, or the
// local stone dropped where it stands.
enum class BoardKey { Left, Up, Right, Down, Drop };

class BoardHost;
class BoardView;

// The cell under a point of the client area; none off the board.
std::optional<board::CellPoint> CellAt(const StoneMetrics& m, QPoint p);

// What the board's events ask of the window; an empty one is left out.
struct BoardInput {
  std::function<void(QPoint)> pressed;
  std::function<void(QPoint)> moved;
  std::function<void(QPoint)> released;
  std::function<void(BoardKey)> key;
  std::function<void()> resized;
  // Before a paint the toolkit asked for: the picture brought up to date.
  std::function<void()> painting;
};

class BoardWidget : public platform::ClientWindow {
 public:
  explicit BoardWidget(QWidget* parent = nullptr);
  ~BoardWidget() override;

  // From here on the area draws the picture `host` asks for, and its events
  // go to that drawing; a second call is not made.
  void Attach(BoardHost& host);
  // The picture and the hand on it, once attached.
  BoardView& View() { return *view_; }
  const BoardView& View() const { return *view_; }

  // The stones' measures the cells are read with; none: no cell anywhere.
  void SetMetrics(const StoneMetrics* metrics) { metrics_ = metrics; }
  // From here on the events go to `input`; an empty one leaves them unheard.
  void SetInput(BoardInput input) { input_ = std::move(input); }

  // The cell under a point of the client area; none off the board.
  std::optional<board::CellPoint> CellAt(QPoint p) const;
  // The stone drag on the board, as it stands.
  const DragState& Drag() const { return drag_; }
  DragState& Drag() { return drag_; }

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void SizeChanged() override;
  void PaintRequested() override;

 private:
  // The point of `e` when it lies on the area itself, not on a child control.
  std::optional<QPoint> AreaPoint(const QMouseEvent& e) const;

  const StoneMetrics* metrics_ = nullptr;
  BoardInput input_;
  DragState drag_;
  std::unique_ptr<BoardView> view_;
};

}  // namespace mainwindow
