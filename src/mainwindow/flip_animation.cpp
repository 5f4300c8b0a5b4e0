// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/flip_animation.h"

#include <cmath>
#include <utility>

#include "mainwindow/view_options.h"

namespace mainwindow {

namespace {

board::Board BoardOf(const BoardCells& cells) {
  board::Board board;
  for (size_t k = 0; k < cells.size(); ++k) board.Set(board::CellOf(static_cast<int>(k)), cells[k]);
  return board;
}

}  // namespace

std::bitset<64> TurnedCells(const BoardCells& before, const BoardCells& after) {
  std::bitset<64> turned;
  for (size_t k = 0; k < before.size(); ++k) {
    if (before[k] && after[k] && *before[k] != *after[k]) turned[k] = true;
  }
  return turned;
}

// The same judgement as the last move's mark makes of the two boards.
bool IsOneMove(const BoardCells& before, const BoardCells& after) {
  return PlacedStone(BoardOf(before), BoardOf(after), std::nullopt).has_value();
}

FlipAnimation::FlipAnimation(QObject* owner, std::function<void()> frameChanged)
    : frameChanged_(std::move(frameChanged)), timer_(new QTimer(owner)) {
  timer_->setObjectName(QStringLiteral("flipTimer"));
  timer_->setInterval(kFrameMs);
  QObject::connect(timer_, &QTimer::timeout, timer_, [this] { Step(); });
}

// Gone with the animation, not later with its owner: its steps reach the
// animation.
FlipAnimation::~FlipAnimation() { delete timer_; }

void FlipAnimation::Follow(const BoardCells& cells, bool animate) {
  if (shown_ == cells) return;
  Finish();
  if (animate && shown_ && IsOneMove(*shown_, cells)) {
    turning_ = TurnedCells(*shown_, cells);
    if (turning_.any()) {
      from_ = *shown_;
      step_ = 1;
      timer_->start();
    }
  }
  shown_ = cells;
}

void FlipAnimation::Finish() {
  timer_->stop();
  turning_.reset();
  step_ = 0;
}

void FlipAnimation::Step() {
  if (!Running()) return;
  if (++step_ >= kSteps) Finish();
  if (frameChanged_) frameChanged_();
}

// Half-way the stone stands on its edge and changes colour: before, the
// old stone narrows; after, the new one widens.
TurningStones FlipAnimation::Frame() const {
  TurningStones frame{};
  if (!Running() || !shown_) return frame;
  const double t = static_cast<double>(step_) / kSteps;
  const double share = std::abs(1.0 - 2.0 * t);
  for (size_t k = 0; k < frame.size(); ++k) {
    if (!turning_[k]) continue;
    const std::optional<board::Colour> colour = t < 0.5 ? from_[k] : (*shown_)[k];
    if (colour) frame[k] = TurningStone{*colour, share};
  }
  return frame;
}

}  // namespace mainwindow
