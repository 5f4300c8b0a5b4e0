// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Timers on a clock the test moves itself, so that an hour's lease costs
// nothing and the moment of each renewal can be read exactly.

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "router/timers.h"

namespace fakes {

using std::chrono::milliseconds;

class LeaseClock : public router::Clock {
 public:
  std::unique_ptr<router::Timer> NewTimer() override {
    auto timer = std::make_unique<Pending>(*this);
    timers_.push_back(timer.get());
    return timer;
  }

  milliseconds Now() const { return now_; }
  // The earliest time a timer is set for, if one is.
  std::optional<milliseconds> NextDue() const {
    std::optional<milliseconds> next;
    for (auto* t : timers_) {
      if (t->due && (!next || t->at < *next)) next = t->at;
    }
    return next;
  }
  // Moves time on by `by`, firing in order each timer that runs out.
  void Advance(milliseconds by) {
    const milliseconds end = now_ + by;
    for (;;) {
      auto next = NextDue();
      if (!next || *next > end) break;
      now_ = *next;
      for (auto* t : timers_) {
        if (t->due && t->at == now_) {
          auto due = std::exchange(t->due, nullptr);
          due();
          break;
        }
      }
    }
    now_ = end;
  }

 private:
  struct Pending : router::Timer {
    explicit Pending(LeaseClock& c) : clock(c) {}
    ~Pending() override {
      clock.timers_.erase(std::find(clock.timers_.begin(), clock.timers_.end(), this));
    }
    void Start(milliseconds after, std::function<void()> f) override {
      at = clock.now_ + after;
      due = std::move(f);
    }
    void Cancel() override { due = nullptr; }
    LeaseClock& clock;
    milliseconds at{0};
    std::function<void()> due;
  };
  milliseconds now_{0};
  std::vector<Pending*> timers_;
};

}  // namespace fakes
