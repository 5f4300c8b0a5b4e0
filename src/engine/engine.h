// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The engine as the game uses it: give it a position and a limit, get a move
// and its value. A Searcher owns its memory of positions (so two can search
// at once, on two threads) and is used by one thread at a time; its search
// stops when the limit is reached or another thread raises the stop flag,
// and then still answers with the best move it has.
//
// Values are the disc margin the side to move can expect at the end (its
// stones less the opponent's, empty squares to the winner): exact when the
// game was searched to the end, else the evaluation's estimate.

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/position.h"

namespace engine {

struct Limit {
  int depth = 60;             // plies of the depth-limited search
  double seconds = 0;         // time for the whole answer; 0: no limit
  uint64_t nodes = 0;         // node budget; 0: none (reproducible, unlike time)
  int exact_empties = 0;      // from this many empty squares down, solve exactly
  int noise = 0;              // up to this many discs of error on each move's value
  uint32_t seed = 1;          // for the noise
};

// Level 1 is a beginner that sees one ply and misjudges by several discs;
// each level above sees further and errs less; the highest searches up to
// three seconds and solves the last twenty empty squares exactly.
constexpr int kLowestLevel = 1;
constexpr int kHighestLevel = 6;
Limit LevelLimit(int level);  // clamped to the range

struct Result {
  int move = kPass;       // kPass when the side to move has no move
  int value = 0;          // in discs, for the side to move
  bool exact = false;     // the value is the result under perfect play
  int depth = 0;          // plies of the last finished search
  uint64_t nodes = 0;     // positions visited
  bool stopped = false;   // the clock, the node budget or the flag cut it short
};

class Searcher {
 public:
  // 2^table_bits entries of 32 bytes in each of the two tables.
  explicit Searcher(int table_bits = 20);
  ~Searcher();
  Searcher(const Searcher&) = delete;
  Searcher& operator=(const Searcher&) = delete;

  // The move to play. Deterministic for a given position, limit and the
  // searches made before it, when no time limit or flag cuts it short.
  Result Think(const Position& position, const Limit& limit,
               const std::atomic<bool>* stop = nullptr);
  // The exact value and a best move, for analysis: no limit but the flag.
  Result Solve(const Position& position, const std::atomic<bool>* stop = nullptr);
  // Forgets every search made before: the next answers as a new Searcher's.
  void Forget();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace engine
