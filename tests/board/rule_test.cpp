// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "board/rule.h"
#include "board_picture.h"

using board::Board;
using board::CellPoint;
using board::Colour;
using namespace board_test;

Q_DECLARE_METATYPE(board::Colour)

namespace {

// The eight directions as digits, code = (dx + 2) + 3 * (dy + 1):
//   1 2 3
//   4 . 6
//   7 8 9
QPoint StepOf(QChar code) {
  const int c = code.digitValue();
  return {((c - 1) % 3) - 1, ((c - 1) / 3) - 1};
}

bool Inside(int x, int y) { return x >= 0 && x < 8 && y >= 0 && y < 8; }

// Every cell white but the target, and black on the last cell of each of the
// eight lines from it: a line closes exactly when there is room on it for
// a white stone between the target and the edge.
QStringList Surrounded(int x, int y) {
  QStringList rows(8, QString(8, u'W'));
  rows[y][x] = u'.';
  for (const QChar code : QStringLiteral("12346789")) {
    const QPoint step = StepOf(code);
    int cx = x, cy = y;
    while (Inside(cx + step.x(), cy + step.y())) {
      cx += step.x();
      cy += step.y();
    }
    if (cx != x || cy != y) rows[cy][cx] = u'B';
  }
  return rows;
}

// The white stones between the target and the black one on each of the
// given lines.
QStringList LinesTurned(int x, int y, const QString& codes) {
  QStringList rows(8, QString(8, u'.'));
  for (const QChar code : codes) {
    const QPoint step = StepOf(code);
    for (int cx = x + step.x(), cy = y + step.y();
         Inside(cx + step.x(), cy + step.y()); cx += step.x(), cy += step.y()) {
      rows[cy][cx] = u'x';
    }
  }
  return rows;
}

}  // namespace

class RuleTest : public QObject {
  Q_OBJECT

 private slots:
  void play_data();
  void play();
  void edgeAdmissions_data();
  void edgeAdmissions();
  void flips_data();
  void flips();
  void takenOrOffBoardIsRefused();
};

void RuleTest::play_data() {
  QTest::addColumn<QStringList>("before");
  QTest::addColumn<Colour>("mover");
  QTest::addColumn<int>("x");
  QTest::addColumn<int>("y");
  QTest::addColumn<QStringList>("after");  // the board before when refused

  QTest::newRow("initial (5,3)")
      << InitialPicture() << Colour::Black << 5 << 3
      << QStringList{"........", "........", "........", "...BBB..",
                     "...WB...", "........", "........", "........"};
  QTest::newRow("initial (3,5)")
      << InitialPicture() << Colour::Black << 3 << 5
      << QStringList{"........", "........", "........", "...BW...",
                     "...BB...", "...B....", "........", "........"};
  QTest::newRow("initial (2,2) own neighbour")
      << InitialPicture() << Colour::Black << 2 << 2 << InitialPicture();
  QTest::newRow("initial (2,3) as white")
      << InitialPicture() << Colour::White << 2 << 3
      << QStringList{"........", "........", "........", "..WWW...",
                     "...WB...", "........", "........", "........"};
  QTest::newRow("run to the edge stays")
      << QStringList{"........", "..B.....", "..W.....", "...WWWWW",
                     "........", "........", "........", "........"}
      << Colour::Black << 2 << 3
      << QStringList{"........", "..B.....", "..B.....", "..BWWWWW",
                     "........", "........", "........", "........"};
  QTest::newRow("row 6 never scans down")
      << QStringList{"........", "........", "........", "........",
                     "...B....", "...W....", "........", "...W...."}
      << Colour::Black << 3 << 6
      << QStringList{"........", "........", "........", "........",
                     "...B....", "...B....", "...B....", "...W...."};
  QTest::newRow("three directions at once")
      << QStringList{"B.......", ".W.B....", "..WW....", "....WWWB",
                     "........", "........", "........", "........"}
      << Colour::Black << 3 << 3
      << QStringList{"B.......", ".B.B....", "..BB....", "...BBBBB",
                     "........", "........", "........", "........"};
  QTest::newRow("closing stones on edge and corner")
      << QStringList{"........", "........", "........", "........",
                     ".....WWB", ".....W..", "......W.", ".......B"}
      << Colour::Black << 4 << 4
      << QStringList{"........", "........", "........", "........",
                     "....BBBB", ".....B..", "......B.", ".......B"};
  QTest::newRow("gap opens the run")
      << QStringList{"........", "........", "........", "..WW.B..",
                     "........", "........", "........", "........"}
      << Colour::Black << 1 << 3
      << QStringList{"........", "........", "........", "..WW.B..",
                     "........", "........", "........", "........"};
  // Wrapping round to the next row's first column would close this run.
  QTest::newRow("diagonal ends at its first edge")
      << QStringList{"........", "........", ".....W..", "......W.",
                     ".......W", "........", "B.......", "........"}
      << Colour::Black << 4 << 1
      << QStringList{"........", "........", ".....W..", "......W.",
                     ".......W", "........", "B.......", "........"};
  QTest::newRow("long diagonal to the corner")
      << QStringList{"........", "........", "........", "........",
                     "...W....", "..W.....", ".W......", "B......."}
      << Colour::Black << 4 << 3
      << QStringList{"........", "........", "........", "....B...",
                     "...B....", "..B.....", ".B......", "B......."};
}

void RuleTest::play() {
  QFETCH(QStringList, before);
  QFETCH(Colour, mover);
  QFETCH(int, x);
  QFETCH(int, y);
  QFETCH(QStringList, after);

  const Board board = Drawn(before);
  const std::optional<Board> played = board::Play(board, mover, {x, y});
  QCOMPARE(played.has_value(), after != before);
  QCOMPARE(Picture(played.value_or(board)), after);
  // The flips are exactly the stones that changed colour.
  QStringList turned(8, QString(8, u'.'));
  for (int cy = 0; cy < 8; ++cy) {
    for (int cx = 0; cx < 8; ++cx) {
      if (before[cy][cx] != after[cy][cx] && before[cy][cx] != u'.') turned[cy][cx] = u'x';
    }
  }
  QCOMPARE(BitsPicture(board::Flips(board, mover, {x, y}), u'x'), turned);
  QCOMPARE(Picture(board), before);
}

// Which of the eight lines from a cell can close at all: a line needs room
// for an opponent stone and a closing stone before the edge.
void RuleTest::edgeAdmissions_data() {
  QTest::addColumn<int>("x");
  QTest::addColumn<int>("y");
  QTest::addColumn<QString>("directions");

  struct Admission {
    int x, y;
    const char* directions;
  };
  const Admission admissions[] = {
      {0, 0, "689"},   {1, 1, "689"},      {2, 2, "12346789"},
      {5, 5, "12346789"}, {6, 6, "124"},   {7, 7, "124"},
      {7, 0, "478"},   {0, 7, "236"},      {3, 6, "12346"},
      {3, 1, "46789"}, {6, 3, "12478"},    {1, 4, "23689"},
  };
  for (const Admission& a : admissions) {
    QTest::addRow("surrounded (%d,%d)", a.x, a.y) << a.x << a.y << a.directions;
  }
}

void RuleTest::edgeAdmissions() {
  QFETCH(int, x);
  QFETCH(int, y);
  QFETCH(QString, directions);
  const Board board = Drawn(Surrounded(x, y));
  QCOMPARE(BitsPicture(board::Flips(board, Colour::Black, {x, y}), u'x'),
           LinesTurned(x, y, directions));
  QCOMPARE(board::Play(board, Colour::Black, {x, y}).has_value(), true);
  // White closes nothing: every stone around is its own.
  QCOMPARE(board::Flips(board, Colour::White, {x, y}), engine::Bitboard{0});
}

void RuleTest::flips_data() {
  QTest::addColumn<QStringList>("board");
  QTest::addColumn<Colour>("mover");
  QTest::addColumn<int>("x");
  QTest::addColumn<int>("y");
  QTest::addColumn<QStringList>("flips");

  const QStringList none(8, QString(8, u'.'));
  QTest::newRow("left")
      << QStringList{"........", "........", "........", ".BWWW...",
                     "........", "........", "........", "........"}
      << Colour::Black << 5 << 3
      << QStringList{"........", "........", "........", "..xxx...",
                     "........", "........", "........", "........"};
  QTest::newRow("up") << InitialPicture() << Colour::Black << 3 << 5
                      << QStringList{"........", "........", "........", "........",
                                     "...x....", "........", "........", "........"};
  QTest::newRow("down-right")
      << QStringList{"........", "........", "........", "........",
                     "........", ".....W..", "......W.", ".......B"}
      << Colour::Black << 4 << 4
      << QStringList{"........", "........", "........", "........",
                     "........", ".....x..", "......x.", "........"};
  QTest::newRow("right, closing on the edge")
      << QStringList{"........", "........", "........", ".....WWB",
                     "........", "........", "........", "........"}
      << Colour::Black << 4 << 3
      << QStringList{"........", "........", "........", ".....xx.",
                     "........", "........", "........", "........"};
  QTest::newRow("up, closing on row 0")
      << QStringList{"..B.....", "..W.....", "..W.....", "........",
                     "........", "........", "........", "........"}
      << Colour::Black << 2 << 3
      << QStringList{"........", "..x.....", "..x.....", "........",
                     "........", "........", "........", "........"};
  QTest::newRow("open at the edge")
      << QStringList{"........", "........", "........", "...WWWWW",
                     "........", "........", "........", "........"}
      << Colour::Black << 2 << 3 << none;
  QTest::newRow("open at a gap")
      << QStringList{"........", "........", "........", ".B.WW...",
                     "........", "........", "........", "........"}
      << Colour::Black << 5 << 3 << none;
  const QStringList neighbours = {"........", "..BW.W..", "..W.B...", "..BWB...",
                                  "........", "........", "........", "........"};
  QTest::newRow("only opponent neighbours start a run") << neighbours << Colour::Black << 3 << 2 << none;
  QTest::newRow("same cells seen by white") << neighbours << Colour::White << 3 << 2 << none;
  QTest::newRow("the same, one run closed")
      << QStringList{"........", "..BW.W..", "..W.B...", "..BWB...",
                     "...B....", "........", "........", "........"}
      << Colour::Black << 3 << 2
      << QStringList{"........", "........", "........", "...x....",
                     "........", "........", "........", "........"};
  // Only the runs beginning next to the cell count, whatever it holds.
  QTest::newRow("target never looked at")
      << QStringList{"........", "........", ".BWB....", "........",
                     "........", "........", "........", "........"}
      << Colour::Black << 3 << 2
      << QStringList{"........", "........", "..x.....", "........",
                     "........", "........", "........", "........"};
  QTest::newRow("outside the board") << Surrounded(0, 0) << Colour::Black << 8 << -1 << none;
}

void RuleTest::flips() {
  QFETCH(QStringList, board);
  QFETCH(Colour, mover);
  QFETCH(int, x);
  QFETCH(int, y);
  QFETCH(QStringList, flips);
  const Board drawn = Drawn(board);
  QCOMPARE(BitsPicture(board::Flips(drawn, mover, {x, y}), u'x'), flips);
}

void RuleTest::takenOrOffBoardIsRefused() {
  const Board initial = Drawn(InitialPicture());
  // Black would close the run right of (3,4), were the cell not white's.
  const Board taken = Drawn({"........", "........", "........", "...BW...",
                             "...WWB..", "........", "........", "........"});
  QVERIFY(board::Flips(taken, Colour::Black, {3, 4}) != 0);
  QVERIFY(!board::Play(taken, Colour::Black, {3, 4}));
  for (const CellPoint off : {CellPoint{-1, 3}, CellPoint{8, 3}, CellPoint{3, 8}, CellPoint{3, -1}}) {
    QVERIFY(!board::Play(initial, Colour::Black, off));
    QCOMPARE(board::Flips(initial, Colour::Black, off), engine::Bitboard{0});
  }
}

QTEST_APPLESS_MAIN(RuleTest)
#include "rule_test.moc"
