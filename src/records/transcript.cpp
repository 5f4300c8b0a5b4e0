// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/transcript.h"

#include <QDir>
#include <QFileInfo>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "board/legal_moves.h"
#include "board/move_rule.h"
#include "board/position.h"
#include "platform/sjis_text.h"

namespace records {

namespace {

using board::CellPoint;
using board::Position;

// A symmetry of the board: where cell (x, y) of the record's view goes.
using Symmetry = CellPoint (*)(CellPoint);

const std::array<Symmetry, 8> kSymmetries = {
    [](CellPoint c) { return CellPoint{c.x, c.y}; },
    [](CellPoint c) { return CellPoint{7 - c.y, c.x}; },
    [](CellPoint c) { return CellPoint{7 - c.x, 7 - c.y}; },
    [](CellPoint c) { return CellPoint{c.y, 7 - c.x}; },
    [](CellPoint c) { return CellPoint{7 - c.x, c.y}; },
    [](CellPoint c) { return CellPoint{c.x, 7 - c.y}; },
    [](CellPoint c) { return CellPoint{c.y, c.x}; },
    [](CellPoint c) { return CellPoint{7 - c.y, 7 - c.x}; },
};

constexpr CellPoint kF5{5, 4};

// The standard initial position: white on d4 and e5, black on d5 and e4.
const std::string& StandardStart(CellPoint c) {
  if ((c.x == 3 && c.y == 3) || (c.x == 4 && c.y == 4)) return board::kWhite;
  if ((c.x == 4 && c.y == 3) || (c.x == 3 && c.y == 4)) return board::kBlack;
  return board::kEmpty;
}

Position Parsed(const std::string& text) {
  Position position;
  if (auto codes = board::ReadPositionCodes(text)) position.StoreCodes(*codes);
  return position;
}

const Position& GameStart() {
  static const Position start = Parsed(board::kInitialPosition);
  return start;
}

// The symmetries that turn the game's initial position into the standard one.
std::vector<Symmetry> StandardViews() {
  std::vector<Symmetry> views;
  for (Symmetry s : kSymmetries) {
    bool same = true;
    for (int32_t y = 0; y < 8 && same; ++y) {
      for (int32_t x = 0; x < 8 && same; ++x) {
        same = GameStart().At(x, y) == StandardStart(s({x, y}));
      }
    }
    if (same) views.push_back(s);
  }
  return views;
}

bool SameBoard(const Position& a, const Position& b) {
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (a.At(x, y) != b.At(x, y)) return false;
    }
  }
  return true;
}

// A record line as a whole board, or nothing for any other line.
std::optional<Position> WholeBoard(const QString& line) {
  const auto codes = board::ReadPositionCodes(line.toStdString());
  if (!codes || codes->size() != 64) return std::nullopt;
  Position position;
  position.StoreCodes(*codes);
  return position;
}

struct Move {
  CellPoint cell;
  std::string mover;
  bool pass = false;  // the mover had no stone to play: a pass the rules force
};

enum class Step { Move, Pass, None };

// What leads from `before` to `after`; for a move, which one.
Step StepBetween(const Position& before, const Position& after, Move* move) {
  if (SameBoard(before, after)) return Step::Pass;
  std::optional<Move> found;
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      if (before.At(x, y) != board::kEmpty || after.At(x, y) == board::kEmpty) continue;
      if (found) return Step::None;  // a second new stone
      found = Move{{x, y}, after.At(x, y)};
    }
  }
  if (!found) return Step::None;
  Position played = before;
  board::MoveRule rule(played, nullptr);
  if (!rule.CheckMove(found->cell, found->mover) || !SameBoard(played, after)) {
    return Step::None;
  }
  *move = *found;
  return Step::Move;
}

const std::string& Opponent(const std::string& koma) {
  return koma == board::kBlack ? board::kWhite : board::kBlack;
}

QString ColourName(const std::string& koma) {
  return koma == board::kBlack ? QStringLiteral("黒") : QStringLiteral("白");
}

// One game of the record, as far as it replays legally from the initial
// position: black first, the turn changing at every move, a pass only where
// the side to move has no stone to play.
struct Game {
  std::vector<Move> moves;
  Position last;       // the board after the last move taken
  std::string toMove = board::kBlack;
  QString cut;         // why the rest of the game is left out; empty when nothing is
  bool started = false;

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
  // A step of the record from the board before it: taken, or the game cut.
  void Take(Step step, const Move& move, const Position& after) {
    // A pass once neither side can move changes nothing of the game.
    if (!cut.isEmpty() || (step == Step::Pass && board::IsGameOver(last))) return;
    const bool canMove = board::HasLegalMove(last, toMove);
    if (step == Step::Pass) {
      if (canMove) {
        Cut(ColourName(toMove) + QStringLiteral("は打てる所があるのにパスしました"));
        return;
      }
      moves.push_back(Move{{}, toMove, true});
      toMove = Opponent(toMove);
      return;
    }
    if (move.mover != toMove) {
      if (canMove) {
        Cut(ColourName(toMove) + QStringLiteral("の番に") + ColourName(move.mover) +
            QStringLiteral("が打ちました"));
        return;
      }
      moves.push_back(Move{{}, toMove, true});
    }
    moves.push_back(move);
    toMove = Opponent(move.mover);
    last = after;
  }
};

// The symmetry that shows the game as the standard board does, with the
// first black move on f5.
Symmetry ViewOf(const std::vector<Move>& moves) {
  static const std::vector<Symmetry> views = StandardViews();
  for (const Move& m : moves) {
    if (m.pass || m.mover != board::kBlack) continue;
    for (Symmetry s : views) {
      const CellPoint c = s(m.cell);
      if (c.x == kF5.x && c.y == kF5.y) return s;
    }
    break;
  }
  return views.front();
}

QString CellName(Symmetry view, CellPoint cell, char column) {
  const CellPoint c = view(cell);
  return QString(QChar(column + c.x)) + QChar(u'1' + c.y);
}

QString MoveText(const std::vector<Move>& moves) {
  const Symmetry view = ViewOf(moves);
  QString text;
  for (const Move& m : moves) {
    if (!m.pass) text += CellName(view, m.cell, 'a');
  }
  return text;
}

// The game in the Generic Game Format, on one line: the standard initial
// board, black to move, each move as B[..] or W[..], a forced pass as PA;
// the result, black's disc margin, once neither side can move.
QString GgfText(const Game& game) {
  const Symmetry view = ViewOf(game.moves);
  QString text = QStringLiteral("(;GM[Othello]PC[myoruto]TY[8]BO[8 ");
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      const std::string& stone = StandardStart({x, y});
      text += stone == board::kBlack ? u'*' : stone == board::kWhite ? u'O' : u'-';
    }
  }
  text += QStringLiteral(" *]");
  for (const Move& m : game.moves) {
    text += m.mover == board::kBlack ? QStringLiteral("B[") : QStringLiteral("W[");
    text += m.pass ? QStringLiteral("PA") : CellName(view, m.cell, 'A');
    text += u']';
  }
  if (game.cut.isEmpty() && board::IsGameOver(game.last)) {
    const board::StoneCounts counts = board::CountStones(game.last);
    const int margin = counts.black - counts.white;
    text += QStringLiteral("RE[%1%2]").arg(margin > 0 ? "+" : "").arg(margin);
  }
  return text + QStringLiteral(";)");
}

// The games of the record whose moves are known from the initial position.
std::vector<Game> RecordGames(const QStringList& recordLines) {
  std::vector<Game> games;
  std::optional<Position> last;  // the board of the game going on
  Game game;                     // the game going on, when its start is known

  auto endGame = [&] {
    if (game.started && (!game.moves.empty() || !game.cut.isEmpty())) games.push_back(game);
    last.reset();
    game = Game();
  };

  for (const QString& line : recordLines) {
    const std::optional<Position> board = WholeBoard(line);
    if (!board) {
      endGame();
      continue;
    }
    Move move;
    if (!SameBoard(*board, GameStart()) && last) {
      const Step step = StepBetween(*last, *board, &move);
      if (step != Step::None) {
        if (game.started) game.Take(step, move, *board);
        last = board;
        continue;
      }
    }
    endGame();
    game.last = GameStart();
    game.started = SameBoard(*board, GameStart());
    if (!game.started && StepBetween(GameStart(), *board, &move) == Step::Move) {
      game.started = true;
      game.Take(Step::Move, move, *board);
    }
    last = board;
  }
  endGame();
  return games;
}

}  // namespace

QStringList TranscriptLines(const QStringList& recordLines) {
  QStringList transcript;
  for (const Game& game : RecordGames(recordLines)) {
    if (game.Stones() > 0) transcript << MoveText(game.moves);
    if (!game.cut.isEmpty()) transcript << game.cut;
  }
  return transcript;
}

QStringList GgfLines(const QStringList& recordLines) {
  QStringList lines;
  for (const Game& game : RecordGames(recordLines)) {
    if (game.Stones() > 0) lines << GgfText(game);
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
  if (written.ok) written = WriteLines(result.ggfPath, GgfLines(read.lines));
  result.ok = written.ok;
  result.error = written.error;
  return result;
}

}  // namespace records
