// SPDX-License-Identifier: GPL-3.0-or-later
// Think runs the depth-limited search deeper and deeper until the limit, and
// from the level's number of empty squares down hands the position to the
// exact solver, keeping the deepest finished answer for when the limit comes
// first. Noise (the lower levels' mistakes) is added to every root move's
// value before the choice, from a generator seeded by the limit's seed and
// the position, so that the same call gives the same move.

#include "engine/engine.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <random>

#include "engine/endgame.h"
#include "engine/evaluation.h"
#include "engine/midgame.h"

namespace engine {

namespace {

// Before solving, a short search finds a move to fall back on if the solve
// is cut short.
constexpr int kDepthBeforeSolving = 6;

// A new iteration takes a few times as long as the one before: with more
// than this part of the time gone, it would not finish.
constexpr double kPartOfTimeToStartAnother = 0.4;

// The first window of each iteration: the last iteration's value give or take
// this much; a value outside it is searched again with the whole window.
constexpr int kAspiration = 2 * kDisc;

int ToDiscs(int value) {
  const int rounded = value >= 0 ? (value + kDisc / 2) / kDisc : -((-value + kDisc / 2) / kDisc);
  return std::clamp(rounded, -64, 64);
}

}  // namespace

struct Searcher::State {
  explicit State(int bits) : midgame_table(bits), endgame_table(bits) {}
  TranspositionTable midgame_table;
  TranspositionTable endgame_table;
  std::array<int, 64> history{};
};

Searcher::Searcher(int table_bits) : state_(std::make_unique<State>(table_bits)) {}
Searcher::~Searcher() = default;

void Searcher::Forget() {
  state_->midgame_table.Clear();
  state_->endgame_table.Clear();
  state_->history.fill(0);
}

Limit LevelLimit(int level) {
  switch (std::clamp(level, kLowestLevel, kHighestLevel)) {
    case 1: return {1, 0, 0, 0, 6, 1};
    case 2: return {2, 0, 0, 4, 3, 1};
    case 3: return {3, 0, 0, 8, 1, 1};
    case 4: return {5, 0, 0, 12, 0, 1};
    case 5: return {8, 1.0, 0, 16, 0, 1};
    default: return {60, 3.0, 0, 20, 0, 1};
  }
}

Result Searcher::Think(const Position& position, const Limit& limit,
                       const std::atomic<bool>* stop) {
  const auto start = SearchControl::Clock::now();
  const auto deadline =
      limit.seconds > 0
          ? start + std::chrono::duration_cast<SearchControl::Clock::duration>(
                        std::chrono::duration<double>(limit.seconds))
          : SearchControl::Clock::time_point::max();
  SearchControl control(stop, deadline, limit.nodes);
  state_->midgame_table.NextSearch();
  state_->endgame_table.NextSearch();

  Result result;
  const Bitboard moves = LegalMoves(position);
  if (moves == 0) {
    if (LegalMoves(Pass(position)) == 0) {
      result.value = FinalScore(position);
      result.exact = true;
      return result;
    }
    result = Think(Pass(position), limit, stop);
    result.move = kPass;
    result.value = -result.value;
    return result;
  }

  RootMove list[kMaxMoves];
  int count = 0;
  for (Bitboard rest = moves; rest; rest &= rest - 1) {
    const int square = FirstSquare(rest);
    list[count++] = {square, -Evaluate(Play(position, square))};
  }
  std::stable_sort(list, list + count,
                   [](const RootMove& a, const RootMove& b) { return a.value > b.value; });
  result.move = list[0].square;
  int value = list[0].value;

  const int empties = EmptyCount(position);
  const bool solving = empties <= limit.exact_empties;
  const bool noisy = limit.noise > 0 && !solving;
  const int last_depth =
      std::min({std::max(limit.depth, 1), empties, solving ? kDepthBeforeSolving : 64});
  MidgameSearch midgame(state_->midgame_table, control, state_->history);
  for (int depth = 1; depth <= last_depth; ++depth) {
    int alpha = -kInfinity, beta = kInfinity;
    if (depth > 2 && !noisy) alpha = value - kAspiration, beta = value + kAspiration;
    midgame.SearchRoot(position, depth, alpha, beta, noisy, list, count);
    if (!control.Stopped() && (list[0].value <= alpha || list[0].value >= beta)) {
      midgame.SearchRoot(position, depth, -kInfinity, kInfinity, noisy, list, count);
    }
    if (control.Stopped()) break;
    result.move = list[0].square;
    value = list[0].value;
    result.depth = depth;
    // With no empty square left unsearched, every leaf was the game's end.
    if (depth == empties) result.exact = true;
    const double spent = std::chrono::duration<double>(SearchControl::Clock::now() - start).count();
    if (limit.seconds > 0 && spent > kPartOfTimeToStartAnother * limit.seconds) break;
    // The flag and the clock are read every few thousand nodes, which a short
    // iteration may not reach: here they are read before another begins.
    if (control.CheckNow()) break;
  }

  if (solving && !result.exact && !control.CheckNow()) {
    EndgameSolver solver(state_->endgame_table, control, state_->midgame_table, state_->history);
    const SolvedMove solved = solver.SolveRoot(position, ToDiscs(solver.Estimate(position)));
    if (!control.Stopped()) {
      result.move = solved.move;
      value = solved.value * kDisc;
      result.exact = true;
      result.depth = empties;
    }
  }

  if (noisy && !result.exact) {
    std::mt19937 generator(limit.seed ^ static_cast<uint32_t>(position.player * 0x9e3779b97f4a7c15ULL >> 32) ^
                           static_cast<uint32_t>(position.opponent * 0xc2b2ae3d27d4eb4fULL >> 32));
    std::uniform_int_distribution<int> error(-limit.noise * kDisc, limit.noise * kDisc);
    int chosen = 0, chosen_seen = -kInfinity * 2;
    for (int i = 0; i < count; ++i) {
      const int seen = list[i].value + error(generator);
      if (seen > chosen_seen) chosen = i, chosen_seen = seen;
    }
    result.move = list[chosen].square;
    value = list[chosen].value;
  }

  result.value = result.exact ? value / kDisc : ToDiscs(value);
  result.nodes = control.Nodes();
  result.stopped = control.Stopped();
  return result;
}

Result Searcher::Solve(const Position& position, const std::atomic<bool>* stop) {
  Limit limit;
  limit.exact_empties = 64;
  return Think(position, limit, stop);
}

}  // namespace engine
