// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The depth-limited search: negascout (principal variation search) on the
// evaluation, with a transposition table and moves ordered by the table's
// move, then a history of moves that cut off, then how few replies they
// leave (and, deeper in the tree, how the evaluation likes them). A pass
// costs no depth; two in a row end the game, which is then scored exactly.

#include <array>
#include <cstdint>

#include "engine/evaluation.h"
#include "engine/search_control.h"
#include "engine/transposition_table.h"

namespace engine {

// Beyond every value a search gives, the exact scores of ended games
// (kDisc times the margin) included: the bounds of a window open all the way.
inline constexpr int kInfinity = 30000;

struct RootMove {
  int square = kPass;
  int value = 0;  // hundredths of a disc, from the last search of it
};

class MidgameSearch {
 public:
  // `history` counts, by square, the cutoffs of the searches so far; it
  // outlives one search, as the table does. The solver's ordering may
  // search on an evaluation of its own.
  using Evaluator = int (*)(const Position&);
  MidgameSearch(TranspositionTable& table, SearchControl& control, std::array<int, 64>& history,
                Evaluator evaluate = Evaluate)
      : table_(table), control_(control), history_(history), evaluate_(evaluate) {}

  // Searches every root move to `depth` plies and sorts them best first by
  // value. With `exact_values`, each root move gets its own full window, so
  // that every value is true and not only the best (noise needs them all);
  // else the moves after the first are only proved worse. The moves come in
  // the order to try them, the last iteration's best first; when the search
  // is stopped, they are left as they came.
  void SearchRoot(const Position& p, int depth, int alpha, int beta, bool exact_values,
                  RootMove* moves, int count);
  int Search(const Position& p, int depth, int alpha, int beta, bool passed);

 private:
  void RememberCutoff(int square, int depth);
  int OrderKey(const Position& child, int square, int depth, int table_move) const;

  TranspositionTable& table_;
  SearchControl& control_;
  std::array<int, 64>& history_;
  Evaluator evaluate_;
};

}  // namespace engine
