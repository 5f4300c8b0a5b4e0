// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/transcript.h"

#include <QDir>
#include <QFileInfo>
#include <array>
#include <functional>
#include <optional>
#include <vector>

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

QString MoveText(const std::vector<Move>& moves) {
  static const std::vector<Symmetry> views = StandardViews();
  Symmetry view = views.front();
  for (const Move& m : moves) {
    if (m.mover != board::kBlack) continue;
    for (Symmetry s : views) {
      const CellPoint c = s(m.cell);
      if (c.x == kF5.x && c.y == kF5.y) view = s;
    }
    break;
  }
  QString text;
  for (const Move& m : moves) {
    const CellPoint c = view(m.cell);
    text += QChar(u'a' + c.x);
    text += QChar(u'1' + c.y);
  }
  return text;
}

}  // namespace

QStringList TranscriptLines(const QStringList& recordLines) {
  QStringList transcript;
  std::optional<Position> last;  // the board of the game going on
  bool known = false;            // its moves are known from the initial position on
  std::vector<Move> moves;

  auto endGame = [&] {
    if (known && !moves.empty()) transcript << MoveText(moves);
    last.reset();
    known = false;
    moves.clear();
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
        if (step == Step::Move) moves.push_back(move);
        last = board;
        continue;
      }
    }
    endGame();
    known = SameBoard(*board, GameStart());
    if (!known && StepBetween(GameStart(), *board, &move) == Step::Move) {
      known = true;
      moves.push_back(move);
    }
    last = board;
  }
  endGame();
  return transcript;
}

QString TranscriptPath(const QString& recordPath) {
  const QFileInfo info(recordPath);
  const QString suffix = info.suffix();
  if (suffix.isEmpty()) return recordPath + QStringLiteral(".txt");
  return recordPath.chopped(suffix.size()) + QStringLiteral("txt");
}

TranscriptResult WriteTranscriptFile(const QString& recordPath) {
  TranscriptResult result;
  result.path = TranscriptPath(recordPath);
  if (QFileInfo(result.path).absoluteFilePath() == QFileInfo(recordPath).absoluteFilePath()) {
    result.error = QStringLiteral("棋譜ファイルと同じ名前には書き出せません。\n") +
                   QDir::toNativeSeparators(result.path);
    return result;
  }
  const platform::TextReadResult read =
      platform::ReadTextLines(recordPath, platform::InvalidBytes::Replace);
  if (!read.ok) {
    result.error = read.error;
    return result;
  }
  QString text;
  for (const QString& line : TranscriptLines(read.lines)) text += line + u'\n';
  const platform::TextWriteResult written = platform::WriteText(result.path, text);
  result.ok = written.ok;
  result.error = written.error;
  return result;
}

}  // namespace records
