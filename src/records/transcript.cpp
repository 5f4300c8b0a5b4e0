// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/transcript.h"

#include <QDir>
#include <QFileInfo>
#include <vector>

#include "analysis/record_positions.h"
#include "analysis/square_names.h"
#include "board/rule.h"
#include "platform/sjis_text.h"

namespace records {

namespace {

using analysis::GamePly;
using analysis::RecordPosition;
using analysis::Side;
using analysis::Step;

board::Board BoardOf(const RecordPosition& p) { return board::Board::FromStones(p.black, p.white); }

bool CanMove(const RecordPosition& p, Side side) {
  return board::HasLegalMove(BoardOf(p), side == Side::White ? board::Colour::White : board::Colour::Black);
}

bool IsOver(const RecordPosition& p) { return board::IsGameOver(BoardOf(p)); }

QString ColourName(Side side) {
  return side == Side::Black ? QStringLiteral("黒") : QStringLiteral("白");
}

struct Move {
  int square = engine::kPass;
  Side mover = Side::Black;
  bool pass = false;  // the mover had no stone to play: a pass the rules force
};

// One game of the record, as far as it replays legally from the initial
// position: black first, the turn changing at every move, a pass only where
// the side to move has no stone to play.
struct Game {
  std::vector<Move> moves;
  RecordPosition last;  // the board after the last move taken
  Side toMove = Side::Black;
  QString cut;          // why the rest of the game is left out; empty when nothing is
  analysis::Orientation orientation = 0;

  int Stones() const {
    int n = 0;
    for (const Move& m : moves) n += m.pass ? 0 : 1;
    return n;
  }
  void Cut(const QString& why) {
    const int n = Stones();
    cut = QStringLiteral("# ここまで：") + why +
          (n == 0 ? QStringLiteral("（初手）。") : QStringLiteral("（%1手目の後）。").arg(n));
  }
  // A ply of the game from the board before it: taken, or the game cut.
  void Take(const GamePly& ply, const RecordPosition& after) {
    // A pass once neither side can move changes nothing of the game.
    if (!cut.isEmpty() || (ply.step == Step::Pass && IsOver(last))) return;
    const bool canMove = CanMove(last, toMove);
    if (ply.step == Step::Pass) {
      if (canMove) {
        Cut(ColourName(toMove) + QStringLiteral("は打てる所があるのにパスしました"));
        return;
      }
      moves.push_back(Move{engine::kPass, toMove, true});
      toMove = analysis::Other(toMove);
      return;
    }
    if (ply.mover != toMove) {
      if (canMove) {
        Cut(ColourName(toMove) + QStringLiteral("の番に") + ColourName(ply.mover) +
            QStringLiteral("が打ちました"));
        return;
      }
      moves.push_back(Move{engine::kPass, toMove, true});
    }
    moves.push_back(Move{ply.square, ply.mover, false});
    toMove = analysis::Other(ply.mover);
    last = after;
  }
};

QString Name(const Game& game, int square, bool lower) {
  return QString::fromStdString(analysis::StandardName(game.orientation, square, lower));
}

QString MoveText(const Game& game) {
  QString text;
  for (const Move& m : game.moves) {
    if (!m.pass) text += Name(game, m.square, true);
  }
  return text;
}

// The standard initial position: white on d4 and e5, black on d5 and e4.
QString StandardStart() {
  QString cells(64, u'-');
  cells[8 * 3 + 3] = cells[8 * 4 + 4] = u'O';
  cells[8 * 3 + 4] = cells[8 * 4 + 3] = u'*';
  return cells;
}

// Black's margin, the empty squares to the winner: "+64", "-10", "0".
QString Result(const RecordPosition& p) {
  const int margin = engine::FinalScore(engine::Position{p.black, p.white});
  return (margin > 0 ? QStringLiteral("+") : QString()) + QString::number(margin);
}

// The game in the Generic Game Format, on one line: the standard initial
// board, black to move, each move as B[..] or W[..], a forced pass as PA;
// the result once neither side can move. The record knows nothing of the
// clocks' settings, so there is no TI.
QString GgfText(const Game& game, const QDateTime& recorded) {
  QString text = QStringLiteral("(;GM[Othello]PC[myoruto]");
  if (recorded.isValid()) text += QStringLiteral("DT[") + GgfDate(recorded) + u']';
  text += QStringLiteral("PB[黒]PW[白]TY[8]BO[8 ") + StandardStart() + QStringLiteral(" *]");
  for (const Move& m : game.moves) {
    text += m.mover == Side::Black ? QStringLiteral("B[") : QStringLiteral("W[");
    text += Name(game, m.square, false) + u']';
  }
  if (game.cut.isEmpty() && IsOver(game.last)) text += QStringLiteral("RE[") + Result(game.last) + u']';
  return text + QStringLiteral(";)");
}

// The games of the record whose moves are known from the initial position.
std::vector<Game> RecordGames(const QStringList& recordLines) {
  std::vector<std::string> lines;
  lines.reserve(size_t(recordLines.size()));
  for (const QString& line : recordLines) lines.push_back(line.toStdString());
  const analysis::RecordReading reading = analysis::ReadGames(lines);
  std::vector<Game> games;
  for (const analysis::RecordGame& played : reading.games) {
    if (!played.fromStart) continue;
    Game game;
    game.orientation = analysis::GameOrientation(played);
    game.last = analysis::PlyPosition(reading, played.plies.front());
    for (size_t k = 1; k < played.plies.size(); ++k) {
      game.Take(played.plies[k], analysis::PlyPosition(reading, played.plies[k]));
    }
    if (!game.moves.empty() || !game.cut.isEmpty()) games.push_back(std::move(game));
  }
  return games;
}

}  // namespace

QString GgfDate(const QDateTime& time) {
  return time.toUTC().toString(QStringLiteral("yyyy.MM.dd_HH:mm:ss")) + QStringLiteral(".UTC");
}

QStringList TranscriptLines(const QStringList& recordLines) {
  QStringList transcript;
  for (const Game& game : RecordGames(recordLines)) {
    if (game.Stones() > 0) transcript << MoveText(game);
    if (!game.cut.isEmpty()) transcript << game.cut;
  }
  return transcript;
}

QStringList GgfLines(const QStringList& recordLines, const QDateTime& recorded) {
  QStringList lines;
  for (const Game& game : RecordGames(recordLines)) {
    if (game.Stones() > 0) lines << GgfText(game, recorded);
  }
  return lines;
}

namespace {

QString WithSuffix(const QString& recordPath, const QString& suffix) {
  const QString old = QFileInfo(recordPath).suffix();
  if (old.isEmpty()) return recordPath + u'.' + suffix;
  return recordPath.chopped(old.size()) + suffix;
}

bool SameFile(const QString& a, const QString& b) {
  return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

platform::TextWriteResult WriteLines(const QString& path, const QStringList& lines) {
  QString text;
  for (const QString& line : lines) text += line + u'\n';
  return platform::WriteText(path, text);
}

}  // namespace

QString TranscriptPath(const QString& recordPath) {
  return WithSuffix(recordPath, QStringLiteral("txt"));
}

QString GgfPath(const QString& recordPath) { return WithSuffix(recordPath, QStringLiteral("ggf")); }

TranscriptResult WriteTranscriptFile(const QString& recordPath) {
  TranscriptResult result;
  result.path = TranscriptPath(recordPath);
  result.ggfPath = GgfPath(recordPath);
  for (const QString& path : {result.path, result.ggfPath}) {
    if (SameFile(path, recordPath)) {
      result.error = QStringLiteral("棋譜ファイルと同じ名前には書き出せません。\n") +
                     QDir::toNativeSeparators(path);
      return result;
    }
  }
  const platform::TextReadResult read =
      platform::ReadTextLines(recordPath, platform::InvalidBytes::Replace);
  if (!read.ok) {
    result.error = read.error;
    return result;
  }
  platform::TextWriteResult written = WriteLines(result.path, TranscriptLines(read.lines));
  const QDateTime recorded = QFileInfo(recordPath).lastModified();
  if (written.ok) written = WriteLines(result.ggfPath, GgfLines(read.lines, recorded));
  result.ok = written.ok;
  result.error = written.error;
  return result;
}

}  // namespace records
