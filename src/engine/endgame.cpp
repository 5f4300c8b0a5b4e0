// SPDX-License-Identifier: GPL-3.0-or-later
// The exact solver above the last three empty squares: up to six by parity
// order alone, and above that with the table, the stability cutoff and
// sorted moves.
#include "engine/endgame.h"

#include <algorithm>
#include <array>

#include "engine/evaluation.h"
#include "engine/last_squares.h"
#include "engine/stability.h"

namespace engine {

using namespace last_squares;

namespace {

// Below this many empty squares, the search goes without the table and
// without sorting: there the bookkeeping would cost more than it saves.
constexpr int kShallowEmpties = 6;
// Below this many, the table costs more (a miss in memory) than it saves.
constexpr int kTableEmpties = 8;
// From this many on, the moves are ordered by a shallow search of the
// evaluation as well as by the opponent's replies: there a better order
// saves far more than the search costs. Deeper still from the next marks.
constexpr int kSketchEmpties = 14;
constexpr int kSketchTwoPlies = 17;
constexpr int kSketchThreePlies = 21;
// From this many on, the children are looked up in the table before any is
// searched: a cutoff found there saves the whole search.
constexpr int kLookAheadEmpties = 13;


constexpr int kInfinity = 30000;

// The evaluation searched a few plies, plain alpha-beta: a guess at which
// moves are best, for the order alone.
int Sketch(const Position& p, int depth, int alpha, int beta) {
  if (depth == 0) return Evaluate(p);
  const Bitboard moves = LegalMoves(p);
  if (moves == 0) {
    if (LegalMoves(Pass(p)) == 0) return FinalScore(p) * kDisc;
    return -Sketch(Pass(p), depth - 1, -beta, -alpha);
  }
  int best = -kInfinity;
  for (Bitboard rest = moves; rest; rest &= rest - 1) {
    const int v = -Sketch(Play(p, FirstSquare(rest)), depth - 1, -beta, -alpha);
    if (v > best) {
      best = v;
      alpha = std::max(alpha, v);
      if (alpha >= beta) break;
    }
  }
  return best;
}

struct OrderedMove {
  int square;
  int cost;
  Position child;
};

}  // namespace

SolvedMove EndgameSolver::SolveRoot(const Position& p) {
  const Bitboard moves = LegalMoves(p);
  if (moves == 0) {
    if (LegalMoves(Pass(p)) == 0) return {kPass, FinalScore(p)};
    return {kPass, -Solve(Pass(p), -64, 64)};
  }
  SolvedMove best{kPass, kNoScore};
  int alpha = -64;
  // The table's move from an earlier search first, then fewest replies.
  OrderedMove list[kMaxMoves];
  int count = 0;
  const TableEntry* entry = table_.Find(p);
  for (Bitboard rest = moves; rest; rest &= rest - 1) {
    const int square = FirstSquare(rest);
    const Position child = Play(p, square);
    const int cost = entry && entry->move == square ? -1 : Popcount(LegalMoves(child));
    list[count++] = {square, cost, child};
  }
  std::stable_sort(list, list + count,
                   [](const OrderedMove& a, const OrderedMove& b) { return a.cost < b.cost; });
  for (int i = 0; i < count; ++i) {
    int value;
    if (i == 0) {
      value = -Solve(list[i].child, -64, 64);
    } else {
      value = -Solve(list[i].child, -alpha - 1, -alpha);
      if (value > alpha) value = -Solve(list[i].child, -64, -alpha);
    }
    if (control_.Stopped()) return best;
    if (value > best.value) best = {list[i].square, value};
    alpha = std::max(alpha, value);
  }
  table_.Store(p, EmptyCount(p), best.value, best.value, best.move);
  return best;
}

int EndgameSolver::Solve(const Position& p, int alpha, int beta) {
  const int empties = EmptyCount(p);
  if (empties <= kShallowEmpties) {
    const Bitboard empty = Empties(p);
    if (empties == 1) return SolveLast(p.player, p.opponent, FirstSquare(empty));
    if (empties == 2) {
      const int a = FirstSquare(empty);
      return SolveTwo(p.player, p.opponent, alpha, beta, a, FirstSquare(empty & (empty - 1)));
    }
    return SolveShallow(p.player, p.opponent, alpha, beta, empties, ParityOf(empty), false);
  }
  return SolveWithTable(p, alpha, beta, empties);
}

int EndgameSolver::SolveWithTable(const Position& p, int alpha, int beta, int empties) {
  if (control_.Visit()) return 0;
  const Bitboard occupied = p.player | p.opponent;

  // The opponent's stable stones are theirs at the end: the margin can be no
  // more than 64 less twice their number.
  // Only worth its cost where the side to move is winning, which is where
  // the opponent has stable stones enough to matter.
  if (alpha >= 0) {
    const int ceiling = 64 - 2 * Popcount(StableStones(p.opponent, occupied));
    if (ceiling <= alpha) return ceiling;
    beta = std::min(beta, ceiling);
  }

  int first_move = kPass;
  const TableEntry* entry = empties >= kTableEmpties ? table_.Find(p) : nullptr;
  if (entry) {
    if (entry->lower >= beta) return entry->lower;
    if (entry->upper <= alpha) return entry->upper;
    alpha = std::max<int>(alpha, entry->lower);
    beta = std::min<int>(beta, entry->upper);
    if (alpha >= beta) return alpha;
    first_move = entry->move;
  }

  const Bitboard moves = LegalMoves(p);
  if (moves == 0) {
    const Position passed = Pass(p);
    if (LegalMoves(passed) == 0) return FinalScore(p);
    return -SolveWithTable(passed, -beta, -alpha, empties);
  }

  OrderedMove list[kMaxMoves];
  int count = 0;
  const Bitboard odd = OddQuadrants(~occupied);
  for (Bitboard rest = moves; rest; rest &= rest - 1) {
    const int square = FirstSquare(rest);
    const Position child = Play(p, square);
    if (empties > kTableEmpties) table_.Prefetch(child);
    int cost;
    if (square == first_move) {
      cost = -1000;
    } else {
      const Bitboard replies = LegalMoves(child);
      cost = 16 * (Popcount(replies) + Popcount(replies & kCorners)) - ((odd >> square) & 1) * 4;
      if (empties >= kSketchEmpties) {
        const int plies = empties >= kSketchThreePlies ? 3 : empties >= kSketchTwoPlies ? 2 : 1;
        cost = 8 * cost + Sketch(child, plies, -kInfinity, kInfinity);
      }
    }
    list[count++] = {square, cost, child};
  }
  // A child the table already knows to be lost for the opponent by enough
  // settles this position before any search.
  if (empties >= kLookAheadEmpties) {
    for (int i = 0; i < count; ++i) {
      if (const TableEntry* known = table_.Find(list[i].child)) {
        if (-known->upper >= beta) return -known->upper;
      }
    }
  }
  const int alpha_in = alpha;
  int best = kNoScore;
  int best_move = kPass;
  for (int i = 0; i < count; ++i) {
    // The cheapest of the rest, picked when it is needed: most nodes here cut
    // off on their first move, and a sort of all would be wasted on them.
    int cheapest = i;
    for (int j = i + 1; j < count; ++j) {
      if (list[j].cost < list[cheapest].cost) cheapest = j;
    }
    std::swap(list[i], list[cheapest]);
    int value;
    if (i == 0) {
      value = -Solve(list[i].child, -beta, -alpha);
    } else {
      value = -Solve(list[i].child, -alpha - 1, -alpha);
      if (value > alpha && value < beta) value = -Solve(list[i].child, -beta, -alpha);
    }
    if (control_.Stopped()) return 0;
    if (value > best) {
      best = value;
      best_move = list[i].square;
      if (value > alpha) {
        alpha = value;
        if (alpha >= beta) break;
      }
    }
  }
  const int lower = best > alpha_in ? best : -64;
  const int upper = best < beta ? best : 64;
  if (empties >= kTableEmpties) table_.Store(p, empties, lower, upper, best_move);
  return best;
}

int EndgameSolver::SolveShallow(Bitboard player, Bitboard opponent, int alpha, int beta,
                                int empties, int parity, bool passed) {
  if (control_.Visit()) return 0;
  if (empties == 3) return SolveThree(player, opponent, alpha, beta, parity, passed);
  const Bitboard empty = ~(player | opponent);
  const Bitboard odd = kOddSquares[parity];
  int best = kNoScore;
  for (Bitboard group : {empty & odd, empty & ~odd}) {
    for (; group; group &= group - 1) {
      const int square = FirstSquare(group);
      const Bitboard flips = FlipsNear(player, opponent, square);
      if (flips == 0) continue;
      const int value = -SolveShallow(opponent ^ flips, player | flips | Bit(square), -beta,
                                      -alpha, empties - 1, parity ^ (1 << QuadrantOf(square)),
                                      false);
      if (value > best) {
        best = value;
        if (value > alpha) {
          alpha = value;
          if (alpha >= beta) return best;
        }
      }
    }
  }
  if (best != kNoScore) return best;
  if (passed) return FinalScore({player, opponent});
  return -SolveShallow(opponent, player, -beta, -alpha, empties, parity, true);
}

}  // namespace engine
