// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the analysis finds: each position's value and best move, and what
// each move of the record cost its player.
//
// Values are the engine's disc margins, turned to black's side (positive:
// black is ahead), so that one line through a game reads the same way at
// every move. The loss of a move is its player's value before it less that
// player's value after it; a move the search itself would play loses
// nothing, and the search's estimates, which can rate the position after a
// move above the one before it, give no gain.

#include <atomic>
#include <optional>
#include <vector>

#include "analysis/record_positions.h"
#include "engine/engine.h"

namespace analysis {

// Deep enough for a sound opinion in a few seconds a game; the last
// sixteen empty squares are solved exactly. No time limit, so that the same
// record always gets the same values.
engine::Limit AnalysisLimit();

struct PositionValue {
  int black = 0;               // the value, black's side
  bool exact = false;          // the result under perfect play
  int best = engine::kPass;    // kPass: a pass, or no move at all once the game is over
  bool gameOver = false;
};

// Nullopt for a line that is no board or whose side to move is unknown, or
// when the flag stopped the search before it had an answer.
std::optional<PositionValue> Analyse(engine::Searcher& searcher, const RecordPosition& p,
                                     const engine::Limit& limit,
                                     const std::atomic<bool>* stop = nullptr);

// A move or pass of the record and what it cost.
struct MoveLoss {
  int line = 0;       // the position it was played from; the next line is after it
  int loss = 0;       // discs, never below 0
  bool worst = false; // one of the moves that lost the most in its game
};

// A loss this small is within what the estimates err by, and never marked.
constexpr int kMarkedLoss = 4;
// The most moves of one game that are marked.
constexpr int kMarkedPerGame = 3;

// One entry for each step of the record whose two positions both have a
// value, in order; in each game of the record (RecordPosition::game) the moves of the
// kMarkedPerGame largest losses of at least kMarkedLoss are marked, the
// earlier one first among equals.
std::vector<MoveLoss> Losses(const std::vector<RecordPosition>& positions,
                             const std::vector<std::optional<PositionValue>>& values);

}  // namespace analysis
