// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "board/legal_moves.h"
#include "board/move_rule.h"
#include "board_picture.h"

using board::CellPoint;
using board::MoveRule;
using board::Position;
using namespace board_test;

namespace {

// The legal cells drawn as a board: '*' where the mover may drop.
QStringList MovePicture(const std::vector<CellPoint>& cells) {
  QStringList rows(8, QString(8, u'.'));
  // The picture is indexed row first, rows[y][x], the reverse of BanCells[x][y]. A cell listed
  // twice still gives one star, so the picture shows which cells are listed but not their order or
  // number.
  for (const CellPoint& c : cells) rows[c.y][c.x] = u'*';
  return rows;
}

// Full except the corner, whose three neighbours are black and every line
// from it runs black to the edge: white would close nothing, black touches
// no white stone.
QStringList BlockedCorner() {
  // Row 0 holds seven black stones, and each later row holds two, one in column 0 and one on the
  // diagonal, with six white. That makes 7 + 7 * 2 = 21 black and 7 * 6 = 42 white around the
  // empty (0,0), the counts endOfGame expects.
  QStringList rows{".BBBBBBB"};
  for (int y = 1; y < 8; ++y) {
    QString row(8, u'W');
    row[0] = u'B';
    row[y] = u'B';
    rows << row;
  }
  return rows;
}

// Fills in reading order: the first `black` cells are black and the rest white. With 33, rows 0 to
// 3 and cell (0,4) are black.
QStringList FullBoard(int black) {
  QStringList rows;
  for (int y = 0; y < 8; ++y) {
    QString row;
    for (int x = 0; x < 8; ++x) row += (y * 8 + x < black) ? u'B' : u'W';
    rows << row;
  }
  return rows;
}

// Pictures on which the legal moves are compared with real drops.
QList<QStringList> Pictures() {
  // The set includes boards where a colour has no move at all, such as BlockedCorner() for both,
  // so empty listings are compared as well.
  return {
      InitialPicture(),
      BlockedCorner(),
      {"BW......", "........", "........", "........", "........", "........", "........",
       "........"},
      {"........", "..B.....", "..W.....", "...WWWWW", "........", "........", "........",
       "........"},
      {"B.......", ".W.B....", "..WW....", "....WWWB", "........", "........", "........",
       "........"},
      {"........", "........", ".....W..", "......W.", ".......W", "........", "B.......",
       "........"},
      {"W.W.B.BW", ".WBWB..B", "BBWWWB.W", ".WBB.WBW", "WBBBWW.B", "B.WBWBW.", ".BWWBB.W",
       "WW.BWBBW"},
  };
}

}  // namespace

// Two tests check the move queries against hand-written tables. The last one uses MoveRule as the
// reference, so the listing and the real drop cannot drift apart unnoticed.
class LegalMovesTest : public QObject {
  Q_OBJECT

 private slots:
  void endOfGame_data();
  void endOfGame();
  void legalMoves_data();
  void legalMoves();
  void legalMovesAreTheDropsTheRuleTakes();
};

// Qt Test runs this before endOfGame() and then calls that slot once per row. QFETCH finds the
// columns by name and type, so both must match there.
void LegalMovesTest::endOfGame_data() {
  QTest::addColumn<QStringList>("board");
  QTest::addColumn<bool>("blackMoves");
  QTest::addColumn<bool>("whiteMoves");
  QTest::addColumn<bool>("over");
  QTest::addColumn<int>("black");
  QTest::addColumn<int>("white");

  QTest::newRow("initial") << InitialPicture() << true << true << false << 2 << 2;
  QTest::newRow("full 33 to 31") << FullBoard(33) << false << false << true << 33 << 31;
  QTest::newRow("full 32 to 32") << FullBoard(32) << false << false << true << 32 << 32;
  QTest::newRow("full, all white") << FullBoard(0) << false << false << true << 0 << 64;
  QTest::newRow("one empty cell, both blocked")
      << BlockedCorner() << false << false << true << 21 << 42;
  // The game can end with most cells still empty: without a white stone black has nothing to turn,
  // and white has no stone to close a run with.
  QTest::newRow("white wiped out")
      << QStringList{"........", "........", "..BBB...", "..BBB...", "........", "........",
                     "........", "........"}
      << false << false << true << 6 << 0;
  // Black can drop on (2,0) and close over (1,0). White would need a cell to the left of (0,0).
  // One colour with a move is enough to keep the game going, so `over` is false.
  QTest::newRow("only black may move")
      << QStringList{"BW......", "........", "........", "........", "........", "........",
                     "........", "........"}
      << true << false << false << 1 << 1;
  QTest::newRow("only white may move")
      << QStringList{"........", "........", "........", "........", "........", "........",
                     "........", "......BW"}
      << false << true << false << 1 << 1;
  // The same cell is free, but only one colour closes a run into it.
  QTest::newRow("last cell for white only")
      << QStringList{"BBBBBBBW", "BBBBBBBB", "BBBBBBBB", "BBBBBBBB", "BBBBBBBB", "BBBBBBBB",
                     "BBBBBBBB", "WBBBBBB."}
      << false << true << false << 61 << 2;
}

void LegalMovesTest::endOfGame() {
  QFETCH(QStringList, board);
  QFETCH(bool, blackMoves);
  QFETCH(bool, whiteMoves);
  QFETCH(bool, over);
  QFETCH(int, black);
  QFETCH(int, white);
  Position position;
  Draw(position, board);
  QCOMPARE(board::HasLegalMove(position, board::kBlack), blackMoves);
  QCOMPARE(board::HasLegalMove(position, board::kWhite), whiteMoves);
  QCOMPARE(board::IsGameOver(position), over);
  const board::StoneCounts counts = board::CountStones(position);
  QCOMPARE(counts.black, black);
  QCOMPARE(counts.white, white);
}

void LegalMovesTest::legalMoves_data() {
  QTest::addColumn<QStringList>("board");
  QTest::addColumn<QString>("mover");
  QTest::addColumn<QStringList>("moves");

  // For instance (4,2) is legal because the white stone at (4,3) lies between it and the black one
  // at (4,4).
  QTest::newRow("initial, bl1")
      << InitialPicture() << "bl1"
      << QStringList{"........", "........", "....*...", ".....*..", "..*.....", "...*....",
                     "........", "........"};
  QTest::newRow("initial, wh2")
      << InitialPicture() << "wh2"
      << QStringList{"........", "........", "...*....", "..*.....", ".....*..", "....*...",
                     "........", "........"};
  // Runs to the edge and a gap close nothing; the corner diagonal does.
  QTest::newRow("open runs and a corner")
      << QStringList{"........", "........", "........", "..WW.B..", "........", "..W.....",
                     ".W......", "B.WWWWWW"}
      << "bl1"
      << QStringList{"........", "........", "........", "........", "...*....", "........",
                     "........", "........"};
  QTest::newRow("blocked corner, wh2") << BlockedCorner() << "wh2" << QStringList(8, "........");
}

void LegalMovesTest::legalMoves() {
  QFETCH(QStringList, board);
  QFETCH(QString, mover);
  QFETCH(QStringList, moves);
  Position position;
  Draw(position, board);
  QCOMPARE(MovePicture(board::LegalMoves(position, mover.toStdString())), moves);
}

// Every cell of every picture, for both colours: listed exactly when a real
// drop there on a copy is accepted and changes the board; the listing itself
// leaves the position as it was.
void LegalMovesTest::legalMovesAreTheDropsTheRuleTakes() {
  for (const QStringList& picture : Pictures()) {
    for (const std::string& mover : {board::kBlack, board::kWhite}) {
      Position position;
      Draw(position, picture);
      // Draw() writes cells only, and a new position still carries the string of the initial
      // board. Without this line the string check below would fail for the other pictures, even if
      // LegalMoves() touched nothing.
      position.BanString = position.BanDigits();
      const std::vector<CellPoint> listed = board::LegalMoves(position, mover);
      QCOMPARE(Picture(position), picture);
      QCOMPARE(position.BanString, position.BanDigits());

      QStringList dropped(8, QString(8, u'.'));
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
          // Occupied cells are not tried and stay '.' in `dropped`, so a listing that contained
          // one would fail the comparison after the loops.
          if (position.At(x, y) != board::kEmpty) continue;
          // CheckMove() writes into the position it was given, so each cell needs a fresh copy;
          // otherwise one accepted drop would change the board for the next cell.
          Position copy = position;
          MoveRule rule(copy, nullptr);
          if (rule.CheckMove({x, y}, mover)) {
            QVERIFY(Picture(copy) != picture);
            QCOMPARE(copy.At(x, y), mover);
            dropped[y][x] = u'*';
          } else {
            QCOMPARE(Picture(copy), picture);
          }
        }
      }
      QCOMPARE(MovePicture(listed), dropped);
      // Ties the yes-or-no query to the full listing, so that it cannot report a move where the
      // list is empty, or the reverse.
      QCOMPARE(board::HasLegalMove(position, mover), !listed.empty());
    }
  }
}

// Supplies main() without creating an application object. The moc include that follows is needed
// because a Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(LegalMovesTest)
#include "legal_moves_test.moc"
