// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every search in progress shares: the nodes it has visited and when it
// must give up: a stop flag another thread may raise, a deadline, a node
// budget. The clock and the flag are read once every few thousand nodes,
// which keeps them off the search's path and still answers within a
// millisecond.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace engine {

class SearchControl {
 public:
  using Clock = std::chrono::steady_clock;

  // A deadline of Clock::time_point::max() and a budget of 0 mean none.
  SearchControl(const std::atomic<bool>* stop, Clock::time_point deadline, uint64_t node_budget)
      : stop_(stop), deadline_(deadline), node_budget_(node_budget) {}

  // Counts a node; true once the search must stop.
  bool Visit() {
    if (++nodes_ >= next_check_) {
      next_check_ = nodes_ + kCheckInterval;
      Check();
    }
    return stopped_;
  }
  // Counts a node without looking: for the solver's last few squares, whose
  // whole search is over long before anyone would notice.
  void Count() { ++nodes_; }
  bool Stopped() const { return stopped_; }
  uint64_t Nodes() const { return nodes_; }
  // Looks at once, as between two iterations.
  bool CheckNow() {
    Check();
    return stopped_;
  }

 private:
  void Check() {
    if ((stop_ && stop_->load(std::memory_order_relaxed)) ||
        (node_budget_ != 0 && nodes_ >= node_budget_) ||
        (deadline_ != Clock::time_point::max() && Clock::now() >= deadline_)) {
      stopped_ = true;
    }
  }

  static constexpr uint64_t kCheckInterval = 4096;

  const std::atomic<bool>* stop_;
  Clock::time_point deadline_;
  uint64_t node_budget_;
  uint64_t nodes_ = 0;
  uint64_t next_check_ = kCheckInterval;
  bool stopped_ = false;
};

}  // namespace engine
