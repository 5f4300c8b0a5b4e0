// SPDX-License-Identifier: GPL-3.0-or-later
// The exact solver's layers: the root and the principal variation; sorted
// moves with the table far from the end, sorted moves without it nearer;
// the parity order of the empty list for the last few; the last four.
//
// Compiled twice: as it stands, for any x86-64, and by endgame_avx2.cpp for
// processors with AVX2, each build in a namespace of its own
// (ENGINE_ENDGAME_BUILD) whose move generation the code finds by name
// before the engine's.
#include "engine/endgame.h"

#include <algorithm>
#include <array>

#include "engine/stability.h"

#ifndef ENGINE_ENDGAME_BUILD
#define ENGINE_ENDGAME_BUILD endgame_portable
namespace engine::endgame_portable {
// None of its own: the engine's move generation.
struct Moves {};
}  // namespace engine::endgame_portable
#endif

#include "engine/last_squares.h"

namespace engine {

namespace ENGINE_ENDGAME_BUILD {

using namespace last_squares;

// The solver proper, one in each build: engine::EndgameSolver keeps what
// outlives a solve and hands each solve to one of these. The move
// generation is members (Moves), so that a call finds it before the
// engine's functions that a Position argument brings in.
class EndgameSolver : Moves {
 public:
  EndgameSolver(TranspositionTable& table, SearchControl& control, MidgameSearch& sketch)
      : table_(table), control_(control), sketch_(sketch) {}

  SolvedMove SolveRoot(const Position& p, int guess);
  int Solve(const Position& p, int alpha, int beta);

 private:
  struct Node;  // a position with what the search knows of it
  struct OrderedMove;

  // The moves of `node` with their costs, the lowest to be tried first.
  int ListMoves(const Node& node, int first_move, OrderedMove* list);

  // The root's moves in the window (lo, hi); the best of them and its value,
  // a bound when outside the window. The best found is moved to the front.
  SolvedMove SearchRoot(const Node& root, int lo, int hi, OrderedMove* list, int count);
  int Pvs(const Node& node, int alpha, int beta);
  // Null window: above `alpha` or not.
  int Nws(const Node& node, int alpha);
  int NwsSorted(const Node& node, int alpha, bool with_table);
  int NwsShallow(Bitboard player, Bitboard opponent, int alpha, int empties, int parity,
                 bool passed);
  int NwsLastFour(Bitboard player, Bitboard opponent, int alpha, int empties, int parity);

  TranspositionTable& table_;
  SearchControl& control_;
  MidgameSearch& sketch_;
  EmptyList empty_;
};

struct EndgameSolver::Node {
  Position position;
  Bitboard moves;  // of the side to move
  int empties;
  int parity;
};

namespace {

// Up to this many empty squares, the moves come from the empty list in
// parity order, with no move generation and no sort: there the bookkeeping
// would cost more than it saves.
constexpr int kShallowEmpties = 6;
// From this many on, the table: below, a lookup (a miss in memory) costs
// more than it saves. Its slot is read ahead when the parent lists the
// moves, so that the miss is under way while the siblings before it are
// searched.
constexpr int kTableEmpties = 8;
// From this many on, the moves are ordered by a depth-limited search of the
// evaluation as well as by the opponent's replies: there a better order
// saves far more than the search costs. The evaluation alone up to the
// second mark, and one ply more for each empty square past it. The search
// is on the pattern evaluation, which was fitted to solved positions of the
// size its leaves have, and is trusted more against the count of replies
// than the hand-written one was (one reply fewer is worth
// 16 * kSketchReplyWeight hundredths of a disc of it), by node counts on
// FFO 40-44 and tests/engine/own-endgames.txt, each solved from an empty
// table. Deeper from 17 empty squares instead of 16 visits 2 % fewer nodes
// on our own set but 10 % more on the five; each position moves by more
// than that between neighbouring settings.
constexpr int kSketchEmpties = 14;
constexpr int kSketchDeeper = 16;
constexpr int kSketchReplyWeight = 16;
// From this many on, the children are looked up in the table before any is
// searched: a cutoff found there saves the whole search.
constexpr int kLookAheadEmpties = 10;

// Nearer the end, the count of the opponent's replies is weighed against
// what else a move does (hundredths of it): each empty square next to the
// mover's stones, where the opponent may later move, costs a quarter; each
// stable stone of the mover's in a corner or on an edge beside its own
// corner saves half. By node counts on tests/engine/own-endgames.txt.
constexpr int kFrontierWeight = 4;
constexpr int kAnchorWeight = 8;

// The first window is below the estimate: a test that fails high needs a
// proof for one root move, one that fails low for every root move, and
// the estimate is as often too low as too high. Then each window holds one
// value (every margin is even), stepping from the bound the last gave;
// after a few misses the steps widen, for an estimate far off.
constexpr int kBelowEstimate = 4;
constexpr int kNarrowSteps = 3;

}  // namespace

struct EndgameSolver::OrderedMove {
  int square;
  int cost;
  // The child's two boards apart, not as a Position, whose members start
  // at zero: a list of moves would be cleared whole at every node, though
  // only the first few entries are ever filled.
  Bitboard child_player;
  Bitboard child_opponent;
  Bitboard replies;

  Position Child() const { return {child_player, child_opponent}; }
};

namespace {

// The cheapest of the moves from `i` on, brought to `i` when it is needed:
// most nodes cut off on their first move, and a sort of all would be wasted
// on them.
template <typename Move>
void PickNext(Move* list, int i, int count) {
  int cheapest = i;
  for (int j = i + 1; j < count; ++j) {
    if (list[j].cost < list[cheapest].cost) cheapest = j;
  }
  std::swap(list[i], list[cheapest]);
}

// Stones that no move can turn: corners, and edge stones beside a corner
// of the same colour (on the edge, the corner closes one side, and the
// lines across the edge end at the stone).
int AnchoredStones(Bitboard mine) {
  constexpr Bitboard kEdges = 0xff818181818181ffULL;
  const Bitboard corners = mine & kCorners;
  return Popcount(corners) + Popcount(Neighbours(corners) & mine & kEdges);
}

// The opponent's stable stones are theirs at the end: the margin can be no
// more than 64 less twice their number. Every stone of theirs would have to
// be stable for that to reach `alpha` when their count is short of it, and
// then the stable stones are not worth finding.
bool StabilityCeiling(const Position& p, int alpha, int* ceiling) {
  if (64 - 2 * Popcount(p.opponent) > alpha) return false;
  *ceiling = 64 - 2 * Popcount(StableStones(p.opponent, p.player | p.opponent));
  return *ceiling <= alpha;
}

}  // namespace

int EndgameSolver::ListMoves(const Node& node, int first_move, OrderedMove* list) {
  int count = 0;
  for (Bitboard rest = node.moves; rest; rest &= rest - 1) {
    const int square = FirstSquare(rest);
    const Position child = Play(node.position, square);
    if (node.empties > kTableEmpties) table_.Prefetch(child);
    const Bitboard replies = LegalMoves(child);
    int cost;
    if (square == first_move) {
      cost = -(1 << 20);
    } else {
      const bool odd = node.parity & empty_list::QuadrantBit(square);
      cost = 16 * (Popcount(replies) + CornerCount(replies)) - (odd ? 4 : 0);
      if (node.empties >= kSketchEmpties) {
        const int plies = std::max(0, node.empties - kSketchDeeper);
        cost = kSketchReplyWeight * cost + sketch_.Search(child, plies, -kInfinity, kInfinity, false);
      } else {
        const Bitboard frontier = Neighbours(child.opponent) & ~(child.player | child.opponent);
        cost += kFrontierWeight * Popcount(frontier) - kAnchorWeight * AnchoredStones(child.opponent);
      }
    }
    list[count++] = {square, cost, child.player, child.opponent, replies};
  }
  return count;
}

SolvedMove EndgameSolver::SolveRoot(const Position& p, int guess) {
  const Bitboard empty = Empties(p);
  empty_.Reset(empty);
  const Node root{p, LegalMoves(p), EmptyCount(p), ParityOf(empty)};
  if (root.moves == 0) {
    const Bitboard replies = LegalMoves(Pass(p));
    if (replies == 0) return {kPass, FinalScore(p)};
    return {kPass, -Pvs({Pass(p), replies, root.empties, root.parity}, -64, 64)};
  }
  const TableEntry* entry = table_.Find(p);
  OrderedMove list[kMaxMoves];
  const int count = ListMoves(root, entry ? entry->move : kPass, list);
  std::stable_sort(list, list + count,
                   [](const OrderedMove& a, const OrderedMove& b) { return a.cost < b.cost; });
  // Every final margin is even (the empty squares go to the winner), so the
  // window (v - 1, v + 1) decides whether the value is v.
  const int start = std::clamp(guess - kBelowEstimate, -64, 64);
  const int even_start = start + (start & 1);
  int lo = std::max(even_start - 1, -64), hi = std::min(even_start + 1, 64);
  int misses = 0;
  for (;;) {
    const SolvedMove best = SearchRoot(root, lo, hi, list, count);
    if (control_.Stopped()) return best;
    const int width = misses < kNarrowSteps ? 2 : 2 << (misses - kNarrowSteps + 1);
    if (best.value <= lo && lo > -64) {
      hi = best.value + 1;
      lo = std::max(hi - width, -64);
    } else if (best.value >= hi && hi < 64) {
      lo = best.value - 1;
      hi = std::min(lo + width, 64);
    } else {
      table_.Store(p, root.empties, best.value, best.value, best.move);
      return best;
    }
    ++misses;
  }
}

SolvedMove EndgameSolver::SearchRoot(const Node& root, int lo, int hi, OrderedMove* list,
                                     int count) {
  SolvedMove best{kPass, kNoScore};
  int alpha = lo;
  for (int i = 0; i < count; ++i) {
    const int square = list[i].square;
    const Node child{list[i].Child(), list[i].replies, root.empties - 1,
                     root.parity ^ empty_list::QuadrantBit(square)};
    empty_.Remove(square);
    int value;
    if (i == 0) {
      value = -Pvs(child, -hi, -alpha);
    } else {
      value = -Nws(child, -alpha - 1);
      if (value > alpha && value < hi) value = -Pvs(child, -hi, -alpha);
    }
    empty_.Restore(square);
    if (control_.Stopped()) return best;
    if (value > best.value) {
      best = {square, value};
      // The next window starts from the best move found so far.
      std::rotate(list, list + i, list + i + 1);
      if (value > alpha) {
        alpha = value;
        if (alpha >= hi) break;
      }
    }
  }
  return best;
}

int EndgameSolver::Solve(const Position& p, int alpha, int beta) {
  const Bitboard empty = Empties(p);
  empty_.Reset(empty);
  return Pvs({p, LegalMoves(p), EmptyCount(p), ParityOf(empty)}, alpha, beta);
}

int EndgameSolver::Pvs(const Node& node, int alpha, int beta) {
  if (control_.Visit()) return 0;
  const Position& p = node.position;
  if (node.moves == 0) {
    const Bitboard replies = LegalMoves(Pass(p));
    if (replies == 0) return FinalScore(p);
    return -Pvs({Pass(p), replies, node.empties, node.parity}, -beta, -alpha);
  }
  if (alpha >= 0) {
    int ceiling;
    if (StabilityCeiling(p, alpha, &ceiling)) return ceiling;
  }
  int first_move = kPass;
  const bool with_table = node.empties >= kTableEmpties;
  if (with_table) {
    if (const TableEntry* entry = table_.Find(p)) {
      if (entry->lower >= beta) return entry->lower;
      if (entry->upper <= alpha) return entry->upper;
      alpha = std::max<int>(alpha, entry->lower);
      beta = std::min<int>(beta, entry->upper);
      if (alpha >= beta) return alpha;
      first_move = entry->move;
    }
  }
  OrderedMove list[kMaxMoves];
  const int count = ListMoves(node, first_move, list);
  const int alpha_in = alpha;
  int best = kNoScore;
  int best_move = kPass;
  for (int i = 0; i < count; ++i) {
    PickNext(list, i, count);
    const int square = list[i].square;
    const Node child{list[i].Child(), list[i].replies, node.empties - 1,
                     node.parity ^ empty_list::QuadrantBit(square)};
    empty_.Remove(square);
    int value;
    if (i == 0) {
      value = -Pvs(child, -beta, -alpha);
    } else {
      value = -Nws(child, -alpha - 1);
      if (value > alpha && value < beta) value = -Pvs(child, -beta, -alpha);
    }
    empty_.Restore(square);
    if (control_.Stopped()) return 0;
    if (value > best) {
      best = value;
      best_move = square;
      if (value > alpha) {
        alpha = value;
        if (alpha >= beta) break;
      }
    }
  }
  if (with_table) {
    table_.Store(p, node.empties, best > alpha_in ? best : -64, best < beta ? best : 64,
                 best_move);
  }
  return best;
}

int EndgameSolver::Nws(const Node& node, int alpha) {
  if (node.empties > kShallowEmpties) {
    return NwsSorted(node, alpha, node.empties >= kTableEmpties);
  }
  if (node.empties > 4) {
    return NwsShallow(node.position.player, node.position.opponent, alpha, node.empties,
                      node.parity, false);
  }
  return NwsLastFour(node.position.player, node.position.opponent, alpha, node.empties,
                     node.parity);
}

int EndgameSolver::NwsSorted(const Node& node, int alpha, bool with_table) {
  if (control_.Visit()) return 0;
  const Position& p = node.position;
  if (node.moves == 0) {
    const Bitboard replies = LegalMoves(Pass(p));
    if (replies == 0) return FinalScore(p);
    return -NwsSorted({Pass(p), replies, node.empties, node.parity}, -alpha - 1, with_table);
  }
  if (alpha >= 0) {
    int ceiling;
    if (StabilityCeiling(p, alpha, &ceiling)) return ceiling;
  }
  int first_move = kPass;
  if (with_table) {
    if (const TableEntry* entry = table_.Find(p)) {
      if (entry->lower > alpha) return entry->lower;
      if (entry->upper <= alpha) return entry->upper;
      first_move = entry->move;
    }
  }
  OrderedMove list[kMaxMoves];
  const int count = ListMoves(node, first_move, list);
  // A child the table already knows to be lost for the opponent by enough
  // settles this position before any search.
  if (node.empties >= kLookAheadEmpties) {
    for (int i = 0; i < count; ++i) {
      if (const TableEntry* known = table_.Find(list[i].Child())) {
        if (-known->upper > alpha) return -known->upper;
      }
    }
  }
  int best = kNoScore;
  int best_move = kPass;
  for (int i = 0; i < count; ++i) {
    PickNext(list, i, count);
    const int square = list[i].square;
    const Node child{list[i].Child(), list[i].replies, node.empties - 1,
                     node.parity ^ empty_list::QuadrantBit(square)};
    empty_.Remove(square);
    const int value = -Nws(child, -alpha - 1);
    empty_.Restore(square);
    if (control_.Stopped()) return 0;
    if (value > best) {
      best = value;
      best_move = square;
      if (value > alpha) break;
    }
  }
  if (with_table) {
    table_.Store(p, node.empties, best > alpha ? best : -64, best > alpha ? 64 : best,
                 best_move);
  }
  return best;
}

int EndgameSolver::NwsShallow(Bitboard player, Bitboard opponent, int alpha, int empties,
                              int parity, bool passed) {
  if (control_.Visit()) return 0;
  int best = kNoScore;
  // True when the move on `square` refutes the window.
  auto Try = [&](int square, int quadrant) __attribute__((always_inline)) {
    const Bitboard flips = FlipsNear(player, opponent, square);
    if (flips == 0) return false;
    empty_.Remove(square);
    const Bitboard next_player = opponent ^ flips;
    const Bitboard next_opponent = player | flips | Bit(square);
    const int value =
        empties - 1 > 4
            ? -NwsShallow(next_player, next_opponent, -alpha - 1, empties - 1, parity ^ quadrant,
                          false)
            : -NwsLastFour(next_player, next_opponent, -alpha - 1, empties - 1, parity ^ quadrant);
    empty_.Restore(square);
    best = std::max(best, value);
    return value > alpha;
  };
  // Odd quadrants first, then the rest: one walk of the list, the rest kept
  // aside in its order on the way.
  int even[kShallowEmpties];
  int evens = 0;
  for (int square = empty_.First(); square != EmptyList::kEnd; square = empty_.Next(square)) {
    const int quadrant = empty_list::QuadrantBit(square);
    if (!(parity & quadrant)) {
      even[evens++] = square;
    } else if (Try(square, quadrant)) {
      return best;
    }
  }
  for (int i = 0; i < evens; ++i) {
    if (Try(even[i], empty_list::QuadrantBit(even[i]))) return best;
  }
  if (best != kNoScore) return best;
  if (passed) return FinalScore({player, opponent});
  return -NwsShallow(opponent, player, -alpha - 1, empties, parity, true);
}

int EndgameSolver::NwsLastFour(Bitboard player, Bitboard opponent, int alpha, int empties,
                               int parity) {
  int squares[4];
  int n = 0;
  for (int square = empty_.First(); n < empties; square = empty_.Next(square)) {
    squares[n++] = square;
  }
  switch (empties) {
    case 4: return SolveFourByParity(player, opponent, alpha, parity, squares, control_);
    case 3:
      return SolveThreeByParity(player, opponent, alpha, squares[0], squares[1], squares[2],
                                control_);
    case 2: return SolveTwo(player, opponent, alpha, squares[0], squares[1]);
    case 1: return SolveLast(player, squares[0]);
    default: return FinalScore({player, opponent});
  }
}

SolvedMove SolveRoot(TranspositionTable& table, SearchControl& control, MidgameSearch& sketch,
                     const Position& p, int guess) {
  return EndgameSolver(table, control, sketch).SolveRoot(p, guess);
}

int Solve(TranspositionTable& table, SearchControl& control, MidgameSearch& sketch,
          const Position& p, int alpha, int beta) {
  return EndgameSolver(table, control, sketch).Solve(p, alpha, beta);
}

}  // namespace ENGINE_ENDGAME_BUILD

}  // namespace engine
