// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "board/rule.h"
#include "board_picture.h"

using board::CellPoint;
using board::Board;
using board::Colour;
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

Q_DECLARE_METATYPE(board::Colour)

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
  const Board position = Drawn(board);
  QCOMPARE(board::HasLegalMove(position, Colour::Black), blackMoves);
  QCOMPARE(board::HasLegalMove(position, Colour::White), whiteMoves);
  QCOMPARE(board::IsGameOver(position), over);
  const board::StoneCounts counts = board::CountStones(position);
  QCOMPARE(counts.black, black);
  QCOMPARE(counts.white, white);
}

void LegalMovesTest::legalMoves_data() {
  QTest::addColumn<QStringList>("board");
  QTest::addColumn<Colour>("mover");
  QTest::addColumn<QStringList>("moves");

  QTest::newRow("initial, bl1")
      << InitialPicture() << Colour::Black
      << QStringList{"........", "........", "....*...", ".....*..", "..*.....", "...*....",
                     "........", "........"};
  QTest::newRow("initial, wh2")
      << InitialPicture() << Colour::White
      << QStringList{"........", "........", "...*....", "..*.....", ".....*..", "....*...",
                     "........", "........"};
  // Runs to the edge and a gap close nothing; the corner diagonal does.
  QTest::newRow("open runs and a corner")
      << QStringList{"........", "........", "........", "..WW.B..", "........", "..W.....",
                     ".W......", "B.WWWWWW"}
      << Colour::Black
      << QStringList{"........", "........", "........", "........", "...*....", "........",
                     "........", "........"};
  QTest::newRow("blocked corner, wh2") << BlockedCorner() << Colour::White << QStringList(8, "........");
}

void LegalMovesTest::legalMoves() {
  QFETCH(QStringList, board);
  QFETCH(Colour, mover);
  QFETCH(QStringList, moves);
  QCOMPARE(MovePicture(board::LegalMoves(Drawn(board), mover)), moves);
}

// Every cell of every picture, for both colours: listed exactly when a
// drop there is played, and then the drop turns what a walk along each line
// from the cell, stone by stone, finds closed.
void LegalMovesTest::legalMovesAreTheDropsTheRuleTakes() {
  for (const QStringList& picture : Pictures()) {
    for (const Colour mover : {Colour::Black, Colour::White}) {
      const Board position = Drawn(picture);
      const std::vector<CellPoint> listed = board::LegalMoves(position, mover);

      QStringList dropped(8, QString(8, u'.'));
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
          const engine::Bitboard walked = WalkedFlips(position, mover, {x, y});
          QCOMPARE(board::Flips(position, mover, {x, y}), walked);
          const std::optional<Board> played = board::Play(position, mover, {x, y});
          QCOMPARE(played.has_value(), position.IsEmpty({x, y}) && walked != 0);
          if (!played) continue;
          QCOMPARE(played->ColourAt({x, y}), std::optional(mover));
          QCOMPARE(played->Count(mover), position.Count(mover) + 1 + engine::Popcount(walked));
          dropped[y][x] = u'*';
        }
      }
      QCOMPARE(MovePicture(listed), dropped);
      QCOMPARE(board::HasLegalMove(position, mover), !listed.empty());
    }
  }
}

// Supplies main() without creating an application object. The moc include that follows is needed
// because a Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(LegalMovesTest)
#include "legal_moves_test.moc"
