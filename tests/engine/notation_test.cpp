// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the endgame test lines the solve tool takes, and square names.

#include <QtTest>

#include "engine/notation.h"

// Checks that squares and test lines translate both ways between text and the engine's numbers. Qt
// Test runs each slot once for every row its _data partner adds, and the slot fetches the columns
// by name and type; this declaration lets a vector of squares be such a column. Accepted lines are
// also written back and read again, while refused ones need only yield no result.
Q_DECLARE_METATYPE(std::vector<int>)

class NotationTest : public QObject {
  Q_OBJECT

 private slots:
  void squareNames();
  void readsLines_data();
  void readsLines();
  void refusesLines_data();
  void refusesLines();
};

// Squares count along the rows from a1, so G2 is 8 * 1 + 6 = 14. Reading takes either case, while
// the two writers differ: SquareName gives lower case, TestSquareName upper case.
void NotationTest::squareNames() {
  for (int square = 0; square < 64; ++square) {
    QCOMPARE(engine::ParseSquare(engine::SquareName(square)), std::optional<int>(square));
  }
  QCOMPARE(engine::SquareName(0), std::string("a1"));
  QCOMPARE(engine::SquareName(63), std::string("h8"));
  QCOMPARE(engine::ParseSquare("G2"), std::optional<int>(14));
  QCOMPARE(engine::SquareName(engine::kPass), std::string("pass"));
  QCOMPARE(engine::ParseSquare("i1"), std::nullopt);
  QCOMPARE(engine::TestSquareName(14), std::string("G2"));
  QCOMPARE(engine::TestSquareName(engine::kPass), std::string("PASS"));
}

void NotationTest::readsLines_data() {
  QTest::addColumn<QString>("line");
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("blackToMove");
  QTest::addColumn<std::vector<int>>("bestMoves");
  QTest::addColumn<int>("value");  // -100: none listed

  const QString board = "O--OOOOX-OOOOOOXOOXXOOOXOOXOOOXXOOOOOOXX---OOOOX----O--X--------";
  QTest::newRow("named, one answer") << "FFO-40 " + board + " X; A2:+38" << "FFO-40" << true
                                     << std::vector<int>{8} << 38;
  // G3 is 8 * 2 + 6 = 22 and C7 is 8 * 6 + 2 = 50; the moves keep the line's order and share one
  // value.
  QTest::newRow("two answers") << board + " O; G3:-12; C7:-12" << "" << false
                               << std::vector<int>{22, 50} << -12;
  QTest::newRow("no answer") << board + " X" << "" << true << std::vector<int>{} << -100;
  QTest::newRow("dots, blanks around") << "  " + QString(board).replace('-', '.') + "  O ;  h4:+0 "
                                       << "" << false << std::vector<int>{31} << 0;
}

void NotationTest::readsLines() {
  QFETCH(QString, line);
  QFETCH(QString, name);
  QFETCH(bool, blackToMove);
  QFETCH(std::vector<int>, bestMoves);
  QFETCH(int, value);
  const auto read = engine::ParseTestLine(line.toStdString());
  QVERIFY(read);
  QCOMPARE(QString::fromStdString(read->name), name);
  QCOMPARE(read->black_to_move, blackToMove);
  QCOMPARE(read->best_moves, bestMoves);
  QCOMPARE(read->value.value_or(-100), value);
  // Written back, the board reads as the line's board.
  const QString written =
      QString::fromStdString(engine::BoardText(read->position, read->black_to_move));
  // The written board uses dashes for empty squares, so a line with dots is brought to the same
  // form before the search.
  QVERIFY2(QString(line).replace('.', '-').contains(written.left(64)), qPrintable(written));
  QCOMPARE(written.right(1), blackToMove ? "X" : "O");
  // And the board with the best moves written back reads as the line.
  std::string again = engine::BoardText(read->position, read->black_to_move);
  // Where the line lists no best move the loop does not run, so the absent value is not
  // dereferenced.
  for (int move : read->best_moves) again += "; " + engine::BestMoveText(move, *read->value);
  const auto reread = engine::ParseTestLine(again);
  QVERIFY2(reread, again.c_str());
  QCOMPARE(reread->best_moves, bestMoves);
  QCOMPARE(reread->value.value_or(-100), value);
}

void NotationTest::refusesLines_data() {
  QTest::addColumn<QString>("line");
  const QString board = "O--OOOOX-OOOOOOXOOXXOOOXOOXOOOXXOOOOOOXX---OOOOX----O--X--------";
  QTest::newRow("comment") << "# " + board + " X";
  QTest::newRow("blank") << "   ";
  QTest::newRow("63 squares") << board.mid(1) + " X";
  QTest::newRow("no side") << board;
  QTest::newRow("bad side") << board + " Z";
  QTest::newRow("bad square") << board + " X; Z9:+2";
  // A score cannot pass 64 discs either way, so +99 is refused although its square is good.
  QTest::newRow("bad value") << board + " X; A2:+99";
}

void NotationTest::refusesLines() {
  QFETCH(QString, line);
  QVERIFY(!engine::ParseTestLine(line.toStdString()));
}

QTEST_APPLESS_MAIN(NotationTest)
#include "notation_test.moc"
