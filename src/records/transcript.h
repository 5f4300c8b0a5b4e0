// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The games of a record file as the move lists analysis programs read: one
// line per game, each move a lowercase column a-h and a row 1-8 with nothing
// between ("f5d6c3d3c4"), from the standard initial position, passes implied;
// and each game again in the Generic Game Format, which writes its passes.
//
// Every line replays legally: black moves first and the turn changes at
// every move. A pass the rules do not force (the player passed with a stone
// to play, as the game allows after asking) or a stone of the colour not to
// move ends the game's line there, and a comment line ("# ここまで：…",
// which move-list readers skip) says why.
//
// A record holds whole positions, not moves, so the moves are found by
// comparing each line with the one before. A line with exactly one new stone
// is a move when the move rule, dropping that stone on the earlier board,
// makes exactly the later one (the flips included); an unchanged board is a
// pass. A line that is the initial position, or that neither a move nor a
// pass reaches, starts a new game; a line that is not a whole position (64
// cell codes) ends the game before it. A game is written only when its moves
// are known from the initial position on: one whose first line is neither
// the initial position nor one move from it began before the recording did,
// and a game without a move has nothing to write.
//
// The game shows the first mover's stones on d4 and e5, the standard board on
// d5 and e4, and each player's record shows the board from that player's
// side. Of the symmetries of the board, the ones that turn the game's initial
// position into the standard one are tried, and the one that puts the first
// black move on f5 is taken, so both players' records of one game give the
// same line.

#include <QString>
#include <QStringList>

namespace records {

QStringList TranscriptLines(const QStringList& recordLines);
// One line for each game of at least one move: "(;GM[Othello]…;)".
QStringList GgfLines(const QStringList& recordLines);

struct TranscriptResult {
  bool ok = false;
  QString path;     // the transcript written, or that could not be
  QString ggfPath;  // the games in the Generic Game Format
  QString error;    // why not, with the file, for a message box
};

// The record's path with its extension replaced by ".txt" or ".ggf" (added
// when it has none).
QString TranscriptPath(const QString& recordPath);
QString GgfPath(const QString& recordPath);

// Reads the record (Shift_JIS, as the viewer does) and writes its transcript
// and its games in the Generic Game Format beside it, lines ended by CR LF.
// Never writes over the record itself.
TranscriptResult WriteTranscriptFile(const QString& recordPath);

}  // namespace records
