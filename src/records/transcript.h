// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The games of a record file as the move lists analysis programs read: one
// line per game, each move a lowercase column a-h and a row 1-8 with nothing
// between ("f5d6c3d3c4"), from the standard initial position, passes implied;
// and each game again in the Generic Game Format, which writes its passes,
// its players, the record's time and, once neither side can move, its result.
//
// The games are those analysis::ReadGames finds, as they were finally
// played: a takeback replaces the moves after the position it went back to.
// A game is written only when its moves are known from the initial position
// on (a game that began before the recording did is not), and a game without
// a move has nothing to write. Squares are named as analysis/square_names.h
// names them, the viewer's analysis alike.
//
// Every line replays legally: black moves first and the turn changes at
// every move. A pass the rules do not force (the player passed with a stone
// to play, as the game allows after asking) or a stone of the colour not to
// move ends the game's line there, and a comment line ("# ここまで：…",
// which move-list readers skip) says why.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace records {

QStringList TranscriptLines(const QStringList& recordLines);
// One line for each game of at least one move: "(;GM[Othello]…;)". The
// record holds no names, so the players are 黒 and 白; DT is `recorded`,
// left out when that is not valid. RE is black's disc margin with the empty
// squares given to the winner, as a finished game is counted ("+64" for a
// 25 to 0 win); an unfinished game has none.
QStringList GgfLines(const QStringList& recordLines, const QDateTime& recorded = QDateTime());
// "2027.01.03_06:14:00.UTC", the date form of GGF files.
QString GgfDate(const QDateTime& time);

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
// and its games in the Generic Game Format beside it, lines ended by CR LF;
// the games' time is the record's last change.
// Never writes over the record itself.
TranscriptResult WriteTranscriptFile(const QString& recordPath);

}  // namespace records
