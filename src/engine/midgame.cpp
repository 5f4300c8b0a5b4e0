// SPDX-License-Identifier: GPL-3.0-or-later
// Negascout at the root and below it; the order of the moves, and the
// history of cutoffs that feeds it.
#include "engine/midgame.h"

#include <algorithm>

#include "engine/evaluation.h"

namespace engine {

namespace {

// From this depth on, the evaluation of each child joins the order: its
// cost is small beside the subtree it orders.
constexpr int kEvaluatedOrderDepth = 3;

// A move that cut off often weighs as much as a handful of replies fewer.
constexpr int kHistoryCap = 1 << 12;

struct OrderedMove {
  int square;
  int key;  // higher first
  // The child's two boards apart, not as a Position, whose members start
  // at zero: a list of moves would be cleared whole at every node.
  Bitboard child_player;
  Bitboard child_opponent;

  Position Child() const { return {child_player, child_opponent}; }
};

void SortByKey(OrderedMove* list, int count) {
  for (int i = 1; i < count; ++i) {
    const OrderedMove m = list[i];
    int j = i;
    for (; j > 0 && list[j - 1].key < m.key; --j) list[j] = list[j - 1];
    list[j] = m;
  }
}

}  // namespace

void MidgameSearch::RememberCutoff(int square, int depth) {
  history_[square] += depth * depth;
  // Halved now and then, so that it follows the game and never overflows.
  if (history_[square] > kHistoryCap) {
    for (int& h : history_) h /= 2;
  }
}

int MidgameSearch::OrderKey(const Position& child, int square, int depth, int table_move) const {
  if (square == table_move) return 1 << 30;
  const Bitboard replies = LegalMoves(child);
  int key = history_[square] - 200 * Popcount(replies) - 400 * CornerCount(replies);
  if (depth >= kEvaluatedOrderDepth) key -= 2 * evaluate_(child);
  return key;
}

void MidgameSearch::SearchRoot(const Position& p, int depth, int alpha, int beta,
                               bool exact_values, RootMove* moves, int count) {
  RootMove searched[kMaxMoves];
  std::copy(moves, moves + count, searched);
  int best = -kInfinity;
  for (int i = 0; i < count; ++i) {
    const Position child = Play(p, searched[i].square);
    int value;
    if (i == 0 || exact_values) {
      value = -Search(child, depth - 1, -beta, -alpha, false);
    } else {
      const int floor = std::max(alpha, best);
      value = -Search(child, depth - 1, -floor - 1, -floor, false);
      if (value > floor && value < beta) value = -Search(child, depth - 1, -beta, -floor, false);
    }
    if (control_.Stopped()) return;
    searched[i].value = value;
    best = std::max(best, value);
  }
  std::stable_sort(searched, searched + count,
                   [](const RootMove& a, const RootMove& b) { return a.value > b.value; });
  std::copy(searched, searched + count, moves);
  table_.Store(p, depth, moves[0].value, moves[0].value, moves[0].square);
}

int MidgameSearch::Search(const Position& p, int depth, int alpha, int beta, bool passed) {
  if (control_.Visit()) return 0;
  if (depth <= 0) return EmptyCount(p) == 0 ? FinalScore(p) * kDisc : evaluate_(p);

  int table_move = kPass;
  if (const TableEntry* entry = table_.Find(p)) {
    if (entry->depth >= depth) {
      if (entry->lower >= beta) return entry->lower;
      if (entry->upper <= alpha) return entry->upper;
      if (entry->lower == entry->upper) return entry->lower;
      alpha = std::max<int>(alpha, entry->lower);
      beta = std::min<int>(beta, entry->upper);
    }
    table_move = entry->move;
  }

  const Bitboard moves = LegalMoves(p);
  if (moves == 0) {
    if (passed) return FinalScore(p) * kDisc;
    return -Search(Pass(p), depth, -beta, -alpha, true);
  }

  OrderedMove list[kMaxMoves];
  int count = 0;
  for (Bitboard rest = moves; rest; rest &= rest - 1) {
    const int square = FirstSquare(rest);
    const Position child = Play(p, square);
    list[count++] = {square, OrderKey(child, square, depth, table_move), child.player, child.opponent};
  }
  SortByKey(list, count);

  const int alpha_in = alpha;
  int best = -kInfinity;
  int best_move = list[0].square;
  for (int i = 0; i < count; ++i) {
    int value;
    if (i == 0) {
      value = -Search(list[i].Child(), depth - 1, -beta, -alpha, false);
    } else {
      value = -Search(list[i].Child(), depth - 1, -alpha - 1, -alpha, false);
      if (value > alpha && value < beta) {
        value = -Search(list[i].Child(), depth - 1, -beta, -alpha, false);
      }
    }
    if (control_.Stopped()) return 0;
    if (value > best) {
      best = value;
      best_move = list[i].square;
      if (value > alpha) {
        alpha = value;
        if (alpha >= beta) {
          RememberCutoff(best_move, depth);
          break;
        }
      }
    }
  }
  table_.Store(p, depth, best > alpha_in ? best : -kInfinity, best < beta ? best : kInfinity,
               best_move);
  return best;
}

}  // namespace engine
