// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The picture of the board area and the player's hand on it: the renderer
// and its surfaces, the stone drag and the click, the cell cursor of the
// keyboard, the marks of the 表示 menu and the turning stones. What it shows
// it asks of its host, the window, through BoardHost; what the player does
// on it reaches the host as a drop on a cell.

#include <QRect>
#include <QString>
#include <optional>

#include "analysis/square_names.h"
#include "board/board.h"
#include "game/game.h"
#include "mainwindow/board_renderer.h"
#include "mainwindow/drag_state.h"
#include "mainwindow/flip_animation.h"
#include "mainwindow/view_options.h"

namespace mainwindow {

class BoardWidget;
enum class BoardKey;

// What the board area asks of the window it sits in.
class BoardHost {
 public:
  virtual ~BoardHost() = default;
  // The board the game has now, once it has read one.
  virtual const board::Board& BoardNow() const = 0;
  virtual bool BoardReady() const = 0;
  // The marks the 表示 menu asks for over the board as it stands, the
  // cursor aside; the stone counts and the naming of the edges likewise.
  virtual BoardMarks MenuMarks() = 0;
  virtual std::optional<board::StoneCounts> MenuCounts() = 0;
  virtual std::optional<analysis::Orientation> MenuSquareNames() = 0;
  // Whether a move's stones are shown turning over.
  virtual bool AnimatesFlips() const = 0;
  // The tray's stone, and whether the player may pick it up now.
  virtual board::Colour TrayColour() const = 0;
  virtual bool MayPickUp() const = 0;
  // The player puts the local stone on `cell`: the game's answer, and what
  // the player is told when it refuses.
  virtual game::MoveCheck DropOn(board::CellPoint cell) = 0;
  virtual void DropRefused(game::Refusal why) = 0;
  // The position and the tray drawn anew; the clocks, once they are shown.
  virtual void RedrawGame() = 0;
  virtual void RedrawClocks() = 0;
};

class BoardView {
 public:
  BoardView(BoardWidget& area, BoardHost& host);
  BoardView(const BoardView&) = delete;
  BoardView& operator=(const BoardView&) = delete;

  // The area's events no longer heard, the turning ended and the surfaces
  // released; nothing reaches the screen after it. Safe to call again.
  void Release();
  bool Released() const { return area_ == nullptr; }

  // The stones' measures, read from the stone image of that name.
  void LoadMetrics(const QString& stoneFile) { render_.LoadMetrics(stoneFile); }

  // What the game asked drawn: the board (turning from the last one when
  // it is one move on), the tray's stone.
  void DrawPosition(const board::Board& board);
  void DrawTrayKoma(board::Colour mine);
  // The marks brought in line, and the back surface onto the window.
  void Present();
  // Whatever changed, shown: the marks brought in line, and the picture onto
  // the window when they moved.
  void Follow();
  // The whole client area, or a part of it, painted again when the toolkit
  // comes to it.
  void Invalidate();
  void Invalidate(const QRect& part);
  void Flash();
  // The whole picture drawn anew for a screen of another device pixel ratio.
  void DrawAtRatio(double ratio);
  // The stones turning shown in their new colours at once.
  void FinishFlips();

  // Queries.
  const BoardRenderer& Renderer() const { return render_; }
  const StoneMetrics& Metrics() const { return render_.Metrics; }
  const platform::Surface& Back() const { return render_.Surfaces[BackSurface]; }
  // Writable: the clocks are drawn into it, and tests put pixels there.
  platform::Surface& Back() { return render_.Surfaces[BackSurface]; }
  QRect ClientRect() const { return clientRect_; }
  // Whether the area has had its first paint, which creates the picture.
  bool Painted() const { return painted_; }
  board::CellPoint CursorCell() const { return cursorCell_; }
  bool CursorShown() const { return cursorShown_; }
  const FlipAnimation& Flips() const { return flips_; }

 private:
  void Hook();
  // The toolkit's events, at points of the client area.
  void OnLButtonDown(QPoint point);
  void OnMouseMove(QPoint point);
  void OnLButtonUp(QPoint point);
  void OnKeyDown(BoardKey key);
  void OnSize();
  void OnPaint();
  // The pointer's stone drawn at a point.
  void DragKoma(board::Colour colour, QPoint point);
  void DragCancel();
  // Puts the clean copy taken at the start of the drag back into the back surface.
  void RestoreCleanCopy();
  // The drop on a cell, by drag, click or key; the refusal told.
  game::MoveCheck DropOnCell(board::CellPoint cell);
  // The marks and the cell cursor brought in line with the game; true when
  // the back surface changed.
  bool UpdateMarks();
  void RedrawBoardFromCells();
  // The turning stones' frame as it stands, drawn and shown at once.
  void ShowFlipFrame();

  BoardWidget* area_;
  BoardHost& host_;
  BoardRenderer render_;
  // The area's, which outlives this view.
  DragState& drag_;
  // The stones the last move turned over, while they are shown turning.
  FlipAnimation flips_;
  QRect clientRect_;
  bool painted_ = false;
  // The keyboard's cell on the board; shown once a key has moved it.
  board::CellPoint cursorCell_{3, 3};
  bool cursorShown_ = false;
  // What the back surface carries now: the marks on its board and the
  // counts beside it; and the same kept with the clean copy of a drag.
  BoardMarks marksDrawn_;
  std::optional<board::StoneCounts> countsDrawn_;
  BoardMarks marksSaved_;
  std::optional<board::StoneCounts> countsSaved_;
  // A press on a board cell, not on the tray: a click drops there.
  std::optional<board::CellPoint> pressCell_;
};

}  // namespace mainwindow
