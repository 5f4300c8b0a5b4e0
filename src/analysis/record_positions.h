// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The positions of a record as the engine sees them. A record holds whole
// boards, one a line, and nothing else: who was to move and what was played
// are read from each line and the next. A line with exactly one new stone,
// which the move rule played on the earlier board turns into the later one,
// is a move by that stone's colour; an unchanged board is a pass (the game
// records its own player's passes, never the opponent's, so one colour may
// also move twice running). Anything else, or a line that is no whole
// board, starts a new game.
//
// The side to move at a line is the colour that moved next from it; at the
// last line of a game, the colour that did not move last (or the other one
// when only that one can move). At a line with nothing before or after it,
// the initial position is black's, another board the side that alone can
// move, and a board where both can move is left unknown.

#include <string>
#include <vector>

#include "engine/position.h"

namespace analysis {

enum class Side { Black, White, Unknown };

enum class Step { Move, Pass, None };  // what leads to the next line

struct RecordPosition {
  bool board = false;  // the line is a whole board
  engine::Bitboard black = 0;
  engine::Bitboard white = 0;
  Side toMove = Side::Unknown;
  Step next = Step::None;
  int played = engine::kPass;  // the square of the next move; kPass otherwise
};

// One entry for each line, in order.
std::vector<RecordPosition> ReadRecord(const std::vector<std::string>& lines);

// The board with `toMove` as the side to move; Unknown is taken as black.
engine::Position EnginePosition(const RecordPosition& p);

Side Other(Side side);

}  // namespace analysis
