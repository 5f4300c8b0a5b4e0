// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A reader of Generic Game Format games written for the tests from the
// format's description, with its own few lines of the rules, so that what
// the exporter writes is checked by nothing of the exporter or the game: a
// game is "(;" properties ";)", each property a name of capital letters and
// a value in brackets; BO[8 <64 cells> <side to move>] the board ("*" black,
// "O" white, "-" empty), B[..] and W[..] the moves ("f5" or "F5", "PA" a
// pass), RE black's result ("+64", "-10", "0").

#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <array>

namespace ggf_test {

struct ReadGame {
  bool ok = false;
  QString error;                  // why not
  QMap<QString, QString> props;   // every property but the moves
  int moves = 0;                  // stones played
  int passes = 0;
  bool over = false;              // neither side can move at the end
  int result = 0;                 // black's count at the end, empties to the winner
  QStringList played;             // the moves as written
};

class Board {
 public:
  char& At(int x, int y) { return cells_[static_cast<size_t>(8 * y + x)]; }
  char At(int x, int y) const { return cells_[static_cast<size_t>(8 * y + x)]; }

  // Turns what `colour` at (x, y) encloses; false, and nothing changed,
  // when that is no move.
  bool Play(int x, int y, char colour) {
    if (x < 0 || x > 7 || y < 0 || y > 7 || At(x, y) != '-') return false;
    const char other = colour == '*' ? 'O' : '*';
    bool any = false;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (dx == 0 && dy == 0) continue;
        int cx = x + dx, cy = y + dy, run = 0;
        while (cx >= 0 && cx < 8 && cy >= 0 && cy < 8 && At(cx, cy) == other) cx += dx, cy += dy, ++run;
        if (run == 0 || cx < 0 || cx > 7 || cy < 0 || cy > 7 || At(cx, cy) != colour) continue;
        for (int k = 1; k <= run; ++k) At(x + k * dx, y + k * dy) = colour;
        any = true;
      }
    }
    if (any) At(x, y) = colour;
    return any;
  }
  bool CanMove(char colour) const {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        if (Board(*this).Play(x, y, colour)) return true;
    return false;
  }
  int Count(char colour) const {
    int n = 0;
    for (char c : cells_) n += c == colour;
    return n;
  }

  std::array<char, 64> cells_{};
};

inline ReadGame Read(const QString& text) {
  ReadGame game;
  const auto fail = [&](const QString& why) {
    game.error = why;
    return game;
  };
  if (!text.startsWith("(;") || !text.endsWith(";)")) return fail("not (; … ;)");
  static const QRegularExpression property("([A-Z]+)\\[([^\\]]*)\\]");
  const QString body = text.mid(2, text.size() - 4);
  Board board;
  char toMove = 0;
  qsizetype at = 0;
  for (auto it = property.globalMatch(body); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (m.capturedStart() != at) return fail("text between properties: " + body.mid(at, 20));
    at = m.capturedEnd();
    const QString name = m.captured(1), value = m.captured(2);
    if (name == "BO") {
      const QStringList parts = value.split(' ', Qt::SkipEmptyParts);
      if (parts.size() != 3 || parts[0] != "8" || parts[1].size() != 64) return fail("BO " + value);
      for (int i = 0; i < 64; ++i) board.cells_[static_cast<size_t>(i)] = parts[1][i].toLatin1();
      toMove = parts[2].toLatin1()[0];
      continue;
    }
    if (name != "B" && name != "W") {
      game.props[name] = value;
      continue;
    }
    if (toMove == 0) return fail("a move before the board");
    const char colour = name == "B" ? '*' : 'O';
    if (colour != toMove) return fail("out of turn: " + m.captured(0));
    const QString where = value.toLower();
    game.played << m.captured(0);
    if (where == "pa") {
      if (board.CanMove(colour)) return fail("a pass with a move to play: " + m.captured(0));
      ++game.passes;
    } else if (where.size() != 2 ||
               !board.Play(where[0].unicode() - 'a', where[1].unicode() - '1', colour)) {
      return fail("no move: " + m.captured(0));
    } else {
      ++game.moves;
    }
    toMove = colour == '*' ? 'O' : '*';
  }
  if (at != body.size()) return fail("text after the properties");
  if (toMove == 0) return fail("no board");
  game.over = !board.CanMove('*') && !board.CanMove('O');
  const int black = board.Count('*'), white = board.Count('O'), empty = 64 - black - white;
  game.result = black > white ? black - white + empty : black < white ? black - white - empty : 0;
  game.ok = true;
  return game;
}

}  // namespace ggf_test
