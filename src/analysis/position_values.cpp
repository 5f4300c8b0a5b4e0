// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/position_values.h"

#include <algorithm>

namespace analysis {

// Turns engine searches into values on black's side, then into the discs each recorded step cost
// its player. Analyse values one position; Losses compares each line's value with the next line's,
// so both its vectors must be indexed by the same record lines. MarkWorst then flags the costliest
// entries within each game's stretch of the result.
engine::Limit AnalysisLimit() {
  engine::Limit limit;
  limit.depth = 9;
  limit.exact_empties = 16;
  return limit;
}

std::optional<PositionValue> Analyse(engine::Searcher& searcher, const RecordPosition& p,
                                     const engine::Limit& limit,
                                     const std::atomic<bool>* stop) {
  // Unknown must be refused here, since EnginePosition would take it as black.
  if (!p.board || p.toMove == Side::Unknown) return std::nullopt;
  const engine::Position position = EnginePosition(p);
  PositionValue value;
  if (engine::IsGameOver(position)) {
    // Every square that could be played is played: the count is the value.
    value.black = engine::FinalScore(engine::Position{p.black, p.white});
    value.exact = true;
    value.gameOver = true;
    return value;
  }
  const engine::Result result = searcher.Think(position, limit, stop);
  // A search that stopped while the caller's flag is down keeps its value.
  if (result.stopped && stop != nullptr && stop->load()) return std::nullopt;
  // The search answers for the side to move: 6 with white to move becomes -6.
  value.black = p.toMove == Side::Black ? result.value : -result.value;
  value.exact = result.exact;
  value.best = result.move;
  return value;
}

namespace {

// Marks the largest losses among entries [first, last) of one game.
void MarkWorst(std::vector<MoveLoss>& losses, size_t first, size_t last) {
  std::vector<size_t> order;
  for (size_t i = first; i < last; ++i) {
    if (losses[i].loss >= kMarkedLoss) order.push_back(i);
  }
  // Indices go in ascending, so stability keeps the earlier of equals: losses 4, 9, 4, 6 mark the
  // 9, the 6 and the first 4.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return losses[a].loss > losses[b].loss; });
  if (order.size() > kMarkedPerGame) order.resize(kMarkedPerGame);
  for (size_t i : order) losses[i].worst = true;
}

}  // namespace

std::vector<MoveLoss> Losses(const std::vector<RecordPosition>& positions,
                             const std::vector<std::optional<PositionValue>>& values) {
  std::vector<MoveLoss> losses;
  size_t gameStart = 0;
  int game = -1;
  for (size_t i = 0; i + 1 < positions.size() && i + 1 < values.size(); ++i) {
    const RecordPosition& p = positions[i];
    if (p.game != game) {
      MarkWorst(losses, gameStart, losses.size());
      gameStart = losses.size();
      game = p.game;
    }
    // A move taken back was still played, and may have lost.
    if (p.next != Step::Move && p.next != Step::Pass) continue;
    if (!values[i] || !values[i + 1]) continue;
    const int before = values[i]->black;
    const int after = values[i + 1]->black;
    // Values are black's, so a rise from 2 to 8 costs white 6.
    const int drop = p.toMove == Side::White ? after - before : before - after;
    // A pass matches too when both sides of the comparison are kPass.
    const bool best = values[i]->best == p.played;
    losses.push_back({static_cast<int>(i), best ? 0 : std::max(drop, 0), false});
  }
  // No change of game follows the last one, so it is marked here.
  MarkWorst(losses, gameStart, losses.size());
  return losses;
}

}  // namespace analysis
