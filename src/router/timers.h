// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The timers a port mapping waits with: how long it waits for a router to
// answer, and when it renews a lease. Behind an interface so that a test
// can run hours of leases on a clock of its own.

#include <chrono>
#include <functional>
#include <memory>

namespace router {

// One pending call on the UI thread; starting it again replaces the call
// set before.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void Start(std::chrono::milliseconds after, std::function<void()> due) = 0;
  virtual void Cancel() = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::unique_ptr<Timer> NewTimer() = 0;
};

// Timers on the event loop of the thread that makes them.
std::unique_ptr<Clock> EventLoopClock();

}  // namespace router
