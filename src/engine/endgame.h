// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exact solver: the final disc difference under perfect play from both
// sides, for the side to move.
//
// Principal variation search on the disc margin, almost all of it by null
// window. Far from the end the moves are tried fastest first (the move that
// leaves the opponent fewest replies, corners counting double), with the
// transposition table's move before them and a cutoff when the opponent's
// stable stones already decide; the last few empty squares are played
// straight from a list of the empty squares, odd regions first (a region of
// the board with an odd number of empty squares is where the last move
// falls), and the last four by code of their own.

#include "engine/empty_list.h"
#include "engine/search_control.h"
#include "engine/transposition_table.h"

namespace engine {

struct SolvedMove {
  int move = kPass;
  int value = 0;
};

class EndgameSolver {
 public:
  EndgameSolver(TranspositionTable& table, SearchControl& control)
      : table_(table), control_(control) {}

  // The best move and its exact value; when the control stops the search,
  // the result is not to be used.
  SolvedMove SolveRoot(const Position& p);
  // The exact value when it lies strictly between alpha and beta, else a
  // bound on the side it fell.
  int Solve(const Position& p, int alpha, int beta);

 private:
  struct Node;  // a position with what the search knows of it

  int Pvs(const Node& node, int alpha, int beta);
  // Null window: above `alpha` or not.
  int Nws(const Node& node, int alpha);
  int NwsSorted(const Node& node, int alpha, bool with_table);
  int NwsShallow(Bitboard player, Bitboard opponent, int alpha, int empties, int parity,
                 bool passed);
  int NwsLastFour(Bitboard player, Bitboard opponent, int alpha, int empties, int parity);

  TranspositionTable& table_;
  SearchControl& control_;
  EmptyList empty_;
};

}  // namespace engine
