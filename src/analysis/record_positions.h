// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The positions of a record as the engine sees them, and the games they make.
// A record holds whole boards, one a line, and nothing else: who was to move
// and what was played are read from each line and the next. Everything that
// reads a record (the exports, the viewer's analysis) reads it here, so that
// all of them cut it into the same games.
//
// A line with exactly one new stone, which the move rule played on the
// earlier board turns into the later one, is a move by that stone's colour;
// an unchanged board is a pass (the game records its own player's passes,
// never the opponent's, so one colour may also move twice running).
//
// The game only ever appends to the record: a takeback against the computer
// writes the position it goes back to after the one taken back, and going
// back to the start writes the initial position. So a line that equals an
// earlier position of the game going on (its initial position included, also
// when the game's first line is already one move from it: a new game writes
// nothing until its first move) takes the game back there, and what follows
// replaces the moves after it. A new game writes first its first move (or
// the initial position, taken over from a peer), and cannot be told from a
// takeback to there; once neither side can move, such a line starts a new
// game that shares those first moves, so that a finished game is never cut
// short. (Deeper positions are takebacks even after the end: nothing else
// writes them.) Any other line, or a line that is no whole board, starts a
// new game.
//
// The side to move at a line is the colour that moved next from it; at the
// last line of a game, the colour that did not move last (or the other one
// when only that one can move); where the game went back to, the side to
// move there before. At a line with nothing before or after it, the initial
// position is black's, another board the side that alone can move, and a
// board where both can move is left unknown.

#include <string>
#include <vector>

#include "engine/position.h"

namespace analysis {

enum class Side { Black, White, Unknown };

// What leads to the next line: a move, a pass, a takeback of the same game,
// or nothing (the game ends at this line).
enum class Step { Move, Pass, TakeBack, None };

// The initial position where a game's first line is one move from it: a
// position of the game that is in no line.
constexpr int kUnrecordedStart = -1;

struct RecordPosition {
  bool board = false;  // the line is a whole board
  engine::Bitboard black = 0;
  engine::Bitboard white = 0;
  Side toMove = Side::Unknown;
  Step next = Step::None;
  int played = engine::kPass;  // the square of the next move; kPass otherwise
  int game = -1;               // which game of the record; -1 for no board
};

// One position of a game as it was finally played, and how it was reached.
struct GamePly {
  int line = kUnrecordedStart;  // the record line that shows it
  Step step = Step::None;       // from the ply before: Move or Pass; None for the first
  Side mover = Side::Unknown;   // who moved or passed
  int square = engine::kPass;   // the square of a move
};

struct RecordGame {
  // The game's positions, first to last, with every takeback applied: the
  // moves taken back are not among them.
  std::vector<GamePly> plies;
  // Its first position is the initial one, so its moves are all known.
  bool fromStart = false;
  int firstLine = 0;  // the game's lines in the record, the first and last
  int lastLine = 0;
};

struct RecordReading {
  std::vector<RecordPosition> positions;  // one for each line, in order
  std::vector<RecordGame> games;          // in the order they begin
};

RecordReading ReadGames(const std::vector<std::string>& lines);
// The positions alone.
std::vector<RecordPosition> ReadRecord(const std::vector<std::string>& lines);

// The board with `toMove` as the side to move; Unknown is taken as black.
engine::Position EnginePosition(const RecordPosition& p);

// The board of a ply: its line's, or the initial position.
RecordPosition PlyPosition(const RecordReading& reading, const GamePly& ply);

Side Other(Side side);

}  // namespace analysis
