// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The stones a move turns over, shown turning for a moment: each narrows to
// its edge in its old colour about its own centre and widens again in its
// new one, while the stone placed stands at once. The frames come from a
// timer of the window's own thread, so that nothing else the window does
// (the sound, the clocks, the peer's messages, a drag) ever waits for them;
// the last frame is the plain board.

#include <QTimer>
#include <bitset>
#include <functional>
#include <optional>

#include "mainwindow/board_renderer.h"

namespace mainwindow {

// The cells whose stone changed colour from `before` to `after`.
std::bitset<64> TurnedCells(const BoardCells& before, const BoardCells& after);

// Whether `after` is `before` with one stone placed and others only turned
// over: what a move does, and neither a new game nor a board put in place
// whole (a move taken back, a record opened).
bool IsOneMove(const BoardCells& before, const BoardCells& after);

class FlipAnimation {
 public:
  // Frames of a turn, the last of them the plain board, and the time each
  // stands: the first is drawn with the board itself.
  static constexpr int kSteps = 5;
  static constexpr int kFrameMs = 60;

  // `frameChanged` is called from the timer each time the frame moves on,
  // the last time with nothing turning any more. The timer is a child of
  // `owner` named "flipTimer", where tests find it as they find the clock's.
  FlipAnimation(QObject* owner, std::function<void()> frameChanged);
  ~FlipAnimation();
  FlipAnimation(const FlipAnimation&) = delete;
  FlipAnimation& operator=(const FlipAnimation&) = delete;

  // The board about to be drawn. Another board than the last one ends a
  // turn in progress at once; when `animate` and the change is one move,
  // the stones it turned over start turning.
  void Follow(const BoardCells& cells, bool animate);
  // Every stone in its new colour at once, the timer stopped; nothing when
  // nothing turns. Calls no `frameChanged`: the caller draws.
  void Finish();
  bool Running() const { return turning_.any(); }

  // What is drawn on each cell now: a stone turning, or nullopt where the
  // cell's own stone stands.
  TurningStones Frame() const;
  // The board last followed, as it stands once nothing turns; nullopt
  // before the first.
  const std::optional<BoardCells>& Shown() const { return shown_; }

 private:
  void Step();

  std::function<void()> frameChanged_;
  QTimer* timer_;
  std::optional<BoardCells> shown_;
  // The board before the move whose stones turn now, those stones, and
  // the frame they are at, from 1; none turn between moves.
  BoardCells from_{};
  std::bitset<64> turning_;
  int step_ = 0;
};

}  // namespace mainwindow
