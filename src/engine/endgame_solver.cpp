// SPDX-License-Identifier: GPL-3.0-or-later
// What outlives one solve, and the choice of the solver's build for each.
#include "engine/endgame.h"

#include "engine/pattern_evaluation.h"
#include "engine/solver_variant.h"

namespace engine {

namespace {

// A small table for a solver that is given none: a few thousand positions
// near the root are all it sees.
constexpr int kOwnSketchTableBits = 12;

// By node counts on FFO 40-44 and tests/engine/own-endgames.txt: 7 and 10
// plies did worse on both, 9 better on our own set and worse on the five.
constexpr int kEstimateDepth = 8;

}  // namespace

EndgameSolver::EndgameSolver(TranspositionTable& table, SearchControl& control,
                             TranspositionTable& sketch_table, std::array<int, 64>& history)
    : table_(table), control_(control), sketch_(sketch_table, control, history, PatternEvaluate) {}

EndgameSolver::EndgameSolver(TranspositionTable& table, SearchControl& control)
    : table_(table),
      control_(control),
      own_sketch_table_(std::make_unique<TranspositionTable>(kOwnSketchTableBits)),
      sketch_(*own_sketch_table_, control, own_history_, PatternEvaluate) {}

SolvedMove EndgameSolver::SolveRoot(const Position& p, int guess) {
#if defined(ENGINE_AVX2_SOLVER)
  if (Avx2SolverEnabled()) return endgame_avx2::SolveRoot(table_, control_, sketch_, p, guess);
#endif
  return endgame_portable::SolveRoot(table_, control_, sketch_, p, guess);
}

int EndgameSolver::Estimate(const Position& p) {
  return sketch_.Search(p, kEstimateDepth, -kInfinity, kInfinity, false);
}

int EndgameSolver::Solve(const Position& p, int alpha, int beta) {
#if defined(ENGINE_AVX2_SOLVER)
  if (Avx2SolverEnabled()) return endgame_avx2::Solve(table_, control_, sketch_, p, alpha, beta);
#endif
  return endgame_portable::Solve(table_, control_, sketch_, p, alpha, beta);
}

}  // namespace engine
