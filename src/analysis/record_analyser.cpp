// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/record_analyser.h"

namespace analysis {

RecordAnalyser::RecordAnalyser(std::vector<RecordPosition> positions, const engine::Limit& limit,
                               ProgressFunction progress, FinishedFunction finished)
    : positions_(std::move(positions)),
      limit_(limit),
      progress_(std::move(progress)),
      finished_(std::move(finished)),
      thread_([this] { Run(); }) {}

RecordAnalyser::~RecordAnalyser() {
  Stop();
  thread_.join();
}

// A fresh searcher for every record, used in the record's order, so that
// the same record always gets the same answers.
void RecordAnalyser::Run() {
  engine::Searcher searcher(kTableBits);
  const int total = static_cast<int>(positions_.size());
  int done = 0;
  for (const RecordPosition& p : positions_) {
    if (stop_) break;
    std::optional<PositionValue> value = Analyse(searcher, p, limit_, &stop_);
    if (stop_) break;
    ++done;
    if (progress_) progress_({done - 1, value, done, total});
  }
  if (finished_) finished_(done == total);
}

}  // namespace analysis
