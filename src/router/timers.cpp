// SPDX-License-Identifier: GPL-3.0-or-later
#include "router/timers.h"

#include <QTimer>

namespace router {
namespace {

class EventLoopTimer : public Timer {
 public:
  EventLoopTimer() {
    timer_.setSingleShot(true);
    // A lease of an hour is renewed at the half hour: a coarse timer's few
    // percent would be minutes.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto due = std::move(due_);
      if (due) due();
    });
  }
  void Start(std::chrono::milliseconds after, std::function<void()> due) override {
    due_ = std::move(due);
    timer_.start(after);
  }
  void Cancel() override {
    timer_.stop();
    due_ = nullptr;
  }

 private:
  QTimer timer_;
  std::function<void()> due_;
};

class EventLoop : public Clock {
 public:
  std::unique_ptr<Timer> NewTimer() override { return std::make_unique<EventLoopTimer>(); }
};

}  // namespace

std::unique_ptr<Clock> EventLoopClock() { return std::make_unique<EventLoop>(); }

}  // namespace router
