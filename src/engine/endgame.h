// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exact solver: the final disc difference under perfect play from both
// sides, for the side to move.
//
// Principal variation search on the disc margin, almost all of it by null
// window. Far from the end the moves are tried fastest first (the move that
// leaves the opponent fewest replies, corners counting double, and fewest
// empty squares beside the mover's stones, most stones that cannot turn),
// furthest from it by a short search of the evaluation, with the
// transposition table's move before them and a cutoff when the opponent's
// stable stones already decide; the last few empty squares are played
// straight from a list of the empty squares, odd regions first (a region of
// the board with an odd number of empty squares is where the last move
// falls), and the last four by code of their own.

#include <array>
#include <memory>

#include "engine/empty_list.h"
#include "engine/midgame.h"
#include "engine/search_control.h"
#include "engine/transposition_table.h"

namespace engine {

struct SolvedMove {
  int move = kPass;
  int value = 0;
};

class EndgameSolver {
 public:
  // Far from the end the moves are ordered by a depth-limited search of the
  // evaluation, which keeps what it learns in `sketch_table` and `history`
  // (the searcher's memory of its midgame searches); without them, the
  // solver makes small ones of its own.
  EndgameSolver(TranspositionTable& table, SearchControl& control,
                TranspositionTable& sketch_table, std::array<int, 64>& history);
  EndgameSolver(TranspositionTable& table, SearchControl& control);

  // The best move and its exact value, searched first in a window of one
  // value a little below `guess` (an estimate of the value in discs); when
  // the control stops the search, the result is not to be used.
  SolvedMove SolveRoot(const Position& p, int guess = 0);
  // An estimate of the value in hundredths of a disc, for `guess`: a short
  // search of the evaluation that orders the solver's moves.
  int Estimate(const Position& p);
  // The exact value when it lies strictly between alpha and beta, else a
  // bound on the side it fell.
  int Solve(const Position& p, int alpha, int beta);

 private:
  TranspositionTable& table_;
  SearchControl& control_;
  std::unique_ptr<TranspositionTable> own_sketch_table_;
  std::array<int, 64> own_history_{};
  MidgameSearch sketch_;
};

// The solver's two builds, the same code (endgame.cpp) in a namespace each:
// for any x86-64, and for processors with AVX2 (see solver_variant.h).
// EndgameSolver hands each solve to one of them.
namespace endgame_portable {
SolvedMove SolveRoot(TranspositionTable& table, SearchControl& control, MidgameSearch& sketch,
                     const Position& p, int guess);
int Solve(TranspositionTable& table, SearchControl& control, MidgameSearch& sketch,
          const Position& p, int alpha, int beta);
}  // namespace endgame_portable
namespace endgame_avx2 {
SolvedMove SolveRoot(TranspositionTable& table, SearchControl& control, MidgameSearch& sketch,
                     const Position& p, int guess);
int Solve(TranspositionTable& table, SearchControl& control, MidgameSearch& sketch,
          const Position& p, int alpha, int beta);
}  // namespace endgame_avx2

}  // namespace engine
