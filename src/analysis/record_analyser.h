// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The analysis of a whole record on a thread of its own, with a searcher of
// its own, so that the window that asked for it goes on meanwhile. Each
// position's answer is handed to `progress` as soon as it is known, and
// `finished` comes once at the end, with whether every position was done;
// both are called on the analysis thread, so the caller hands them on to its
// own. Stop, or the destructor, raises the flag the search reads every few
// thousand nodes; the destructor then waits for the thread, and after it
// neither function is called again.

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "analysis/position_values.h"
#include "analysis/record_positions.h"

namespace analysis {

// The searcher's tables: 2^16 entries, 4 MB in all, search nine plies and
// solve sixteen empties as fast as tables sixteen times the size.
constexpr int kTableBits = 16;

class RecordAnalyser {
 public:
  struct Progress {
    int line = 0;                        // the position just analysed
    std::optional<PositionValue> value;  // nullopt: it has none
    int done = 0;                        // positions analysed so far
    int total = 0;
  };
  using ProgressFunction = std::function<void(const Progress&)>;
  using FinishedFunction = std::function<void(bool complete)>;

  RecordAnalyser(std::vector<RecordPosition> positions, const engine::Limit& limit,
                 ProgressFunction progress, FinishedFunction finished);
  ~RecordAnalyser();
  RecordAnalyser(const RecordAnalyser&) = delete;
  RecordAnalyser& operator=(const RecordAnalyser&) = delete;

  void Stop() { stop_ = true; }

 private:
  void Run();

  const std::vector<RecordPosition> positions_;
  const engine::Limit limit_;
  const ProgressFunction progress_;
  const FinishedFunction finished_;
  std::atomic<bool> stop_{false};
  std::thread thread_;  // last: it starts once everything it reads is in place
};

}  // namespace analysis
