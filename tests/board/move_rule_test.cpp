// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "board/move_rule.h"
#include "board_picture.h"

using board::CellPoint;
using board::MoveRule;
using board::Position;
using namespace board_test;

namespace {

// QCOMPARE can print QString values, so a mismatch shows both texts.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Every cell an opponent stone ("wh2" against the mover "bl1") except the
// target, so that only the edge admissions decide.
QStringList Surrounded(int x, int y) {
  // With opponents all round, a direction missing from the result can be missing only because of
  // where the target lies. The coordinates must be 0 to 7, as they index the rows directly.
  QStringList rows(8, QString(8, u'W'));
  rows[y][x] = u'.';
  return rows;
}

// Draws the marks FlipLine() leaves, not the board. An empty mark becomes '.', and whatever is
// neither empty nor black is drawn as 'W'.
QStringList FlipPicture(const MoveRule& rule) {
  QStringList rows;
  for (int y = 0; y < 8; ++y) {
    QString row;
    for (int x = 0; x < 8; ++x) {
      const std::string& mark = rule.FlipCells[x][y];
      row += mark.empty() ? u'.' : mark == board::kBlack ? u'B' : u'W';
    }
    rows << row;
  }
  return rows;
}

const QStringList kNoMarks(8, QString(8, u'.'));

}  // namespace

// Directions are digits laid out like a number pad with row 0 at the top: 1 2 3 are up-left, up,
// up-right, 4 and 6 are left and right, 7 8 9 are down-left, down, down-right. FindDirections()
// names candidates by their first neighbour, FlipLine() decides whether a candidate's run is
// closed and marks it, and CheckMove() combines these into a drop.
class MoveRuleTest : public QObject {
  Q_OBJECT

 private slots:
  void checkMove_data();
  void checkMove();
  void findDirections_data();
  void findDirections();
  void flipLine_data();
  void flipLine();
  void refusedDropStillRewritesString();
  void staleMarksAreCleared();
  void defaultBanStartParsesBack();
};

// `directions` holds the candidates, not the lines that turn, so it can be non-empty on a refused
// drop. `result` is -1 for an accepted drop and 0 for a refused one; checkMove() compares it only
// as zero or non-zero.
void MoveRuleTest::checkMove_data() {
  QTest::addColumn<QStringList>("before");
  QTest::addColumn<QString>("mover");
  QTest::addColumn<int>("x");
  QTest::addColumn<int>("y");
  QTest::addColumn<QString>("directions");
  QTest::addColumn<int>("result");
  QTest::addColumn<QStringList>("after");

  QTest::newRow("initial (5,3)")
      << InitialPicture() << "bl1" << 5 << 3 << "4" << -1
      << QStringList{"........", "........", "........", "...BBB..",
                     "...WB...", "........", "........", "........"};
  QTest::newRow("initial (3,5)")
      << InitialPicture() << "bl1" << 3 << 5 << "2" << -1
      << QStringList{"........", "........", "........", "...BW...",
                     "...BB...", "...B....", "........", "........"};
  QTest::newRow("initial (2,2) own neighbour")
      << InitialPicture() << "bl1" << 2 << 2 << "" << 0 << InitialPicture();
  QTest::newRow("initial (2,3) as wh2")
      << InitialPicture() << "wh2" << 2 << 3 << "6" << -1
      << QStringList{"........", "........", "........", "..WWW...",
                     "...WB...", "........", "........", "........"};
  // Both 2 and 6 are candidates. Up closes on the black stone at (2,1), while right is white as
  // far as column 7 and has no closing stone. One closed line is enough to accept the drop, and
  // the open one must stay white.
  QTest::newRow("run to the edge stays")
      << QStringList{"........", "..B.....", "..W.....", "...WWWWW",
                     "........", "........", "........", "........"}
      << "bl1" << 2 << 3 << "26" << -1
      << QStringList{"........", "..B.....", "..B.....", "..BWWWWW",
                     "........", "........", "........", "........"};
  // The white stone at (3,7) touches the target, yet 8 is not a candidate: a run that starts on
  // the last row has no cell behind it for a closing stone.
  QTest::newRow("row 6 never scans down")
      << QStringList{"........", "........", "........", "........",
                     "...B....", "...W....", "........", "...W...."}
      << "bl1" << 3 << 6 << "2" << -1
      << QStringList{"........", "........", "........", "........",
                     "...B....", "...B....", "...B....", "...W...."};
  // The lines turn independently: two stones up-left, one up and three to the right, all in a
  // single drop.
  QTest::newRow("three directions at once")
      << QStringList{"B.......", ".W.B....", "..WW....", "....WWWB",
                     "........", "........", "........", "........"}
      << "bl1" << 3 << 3 << "126" << -1
      << QStringList{"B.......", ".B.B....", "..BB....", "...BBBBB",
                     "........", "........", "........", "........"};
  // A closing stone may lie on the last column or in the corner. The edge limit concerns where a
  // run starts, not where it ends.
  QTest::newRow("closing stones on edge and corner")
      << QStringList{"........", "........", "........", "........",
                     ".....WWB", ".....W..", "......W.", ".......B"}
      << "bl1" << 4 << 4 << "69" << -1
      << QStringList{"........", "........", "........", "........",
                     "....BBBB", ".....B..", "......B.", ".......B"};
  // Direction 6 is a candidate because (2,3) is white, but the run reaches the empty (4,3) before
  // the black stone at (5,3), so nothing turns and the drop is refused.
  QTest::newRow("gap opens the run")
      << QStringList{"........", "........", "........", "..WW.B..",
                     "........", "........", "........", "........"}
      << "bl1" << 1 << 3 << "6" << 0
      << QStringList{"........", "........", "........", "..WW.B..",
                     "........", "........", "........", "........"};
  // Wrapping round to the next row's first column would close this run.
  QTest::newRow("diagonal ends at its first edge")
      << QStringList{"........", "........", ".....W..", "......W.",
                     ".......W", "........", "B.......", "........"}
      << "bl1" << 4 << 1 << "9" << 0
      << QStringList{"........", "........", ".....W..", "......W.",
                     ".......W", "........", "B.......", "........"};
  QTest::newRow("long diagonal to the corner")
      << QStringList{"........", "........", "........", "........",
                     "...W....", "..W.....", ".W......", "B......."}
      << "bl1" << 4 << 3 << "7" << -1
      << QStringList{"........", "........", "........", "....B...",
                     "...B....", "..B.....", ".B......", "B......."};
}

void MoveRuleTest::checkMove() {
  QFETCH(QStringList, before);
  QFETCH(QString, mover);
  QFETCH(int, x);
  QFETCH(int, y);
  QFETCH(QString, directions);
  QFETCH(int, result);
  QFETCH(QStringList, after);

  Position position;
  Draw(position, before);
  int banStarts = 0;
  // The callback only counts. It has to run once for refused drops as well as accepted ones, as
  // the last comparison requires for every row.
  MoveRule rule(position, [&banStarts] { ++banStarts; });
  const std::string who = mover.toStdString();

  // This must come before CheckMove(), because an accepted drop turns the neighbours from which
  // the directions are found.
  QCOMPARE(Q(rule.FindDirections({x, y}, who)), directions);
  QCOMPARE(rule.CheckMove({x, y}, who), result != 0);
  QCOMPARE(Picture(position), after);
  // Whatever the outcome, the string must end up describing the cells in the single-digit form.
  QCOMPARE(Q(position.BanString), Q(position.BanDigits()));
  QCOMPARE(banStarts, 1);
}

void MoveRuleTest::findDirections_data() {
  QTest::addColumn<QStringList>("board");
  QTest::addColumn<QString>("mover");
  QTest::addColumn<int>("x");
  QTest::addColumn<int>("y");
  QTest::addColumn<QString>("directions");

  struct Admission {
    int x, y;
    const char* directions;
  };
  // A direction needs at least two cells beyond the target, one for an opponent and one for the
  // closing stone. So left needs x >= 2, right x <= 5, up y >= 2 and down y <= 5, and a diagonal
  // needs both of its limits. For (6,3) this rules out 3, 6 and 9, leaving "12478". The digits
  // come in ascending order.
  const Admission admissions[] = {
      {0, 0, "689"},   {1, 1, "689"},      {2, 2, "12346789"},
      {5, 5, "12346789"}, {6, 6, "124"},   {7, 7, "124"},
      {7, 0, "478"},   {0, 7, "236"},      {3, 6, "12346"},
      {3, 1, "46789"}, {6, 3, "12478"},    {1, 4, "23689"},
  };
  for (const Admission& a : admissions) {
    QTest::addRow("surrounded (%d,%d)", a.x, a.y)
        << Surrounded(a.x, a.y) << "bl1" << a.x << a.y << a.directions;
  }
  // The black neighbours and the empty cell at (4,1) are skipped. The next row asks for the other
  // colour on the same cells and gets the other occupied neighbours; 3 is in neither answer
  // because (4,1) is empty.
  QTest::newRow("only opponent neighbours")
      << QStringList{"........", "..BW.W..", "..W.B...", "..BWB...",
                     "........", "........", "........", "........"}
      << "bl1" << 3 << 2 << "248";
  QTest::newRow("same cells seen by wh2")
      << QStringList{"........", "..BW.W..", "..W.B...", "..BWB...",
                     "........", "........", "........", "........"}
      << "wh2" << 3 << 2 << "1679";
  // The target (3,2) already holds a black stone, and direction 4 is still reported.
  // FindDirections() therefore says nothing about whether the cell is free.
  QTest::newRow("target never looked at")
      << QStringList{"........", "........", "..WB....", "........",
                     "........", "........", "........", "........"}
      << "bl1" << 3 << 2 << "4";
  // Coordinates off the board give an empty answer rather than an access outside the grid.
  QTest::newRow("outside the board") << Surrounded(0, 0) << "bl1" << 8 << -1 << "";
}

void MoveRuleTest::findDirections() {
  QFETCH(QStringList, board);
  QFETCH(QString, mover);
  QFETCH(int, x);
  QFETCH(int, y);
  QFETCH(QString, directions);
  Position position;
  Draw(position, board);
  const MoveRule rule(position, [] {});
  QCOMPARE(Q(rule.FindDirections({x, y}, mover.toStdString())), directions);
}

// `value` is where the run's last opponent stone lies: its column for left and right, its row for
// the other directions. A closing stone lies beyond it, so going up or left it is at least 1,
// which leaves 0 free to mean that the line is open.
void MoveRuleTest::flipLine_data() {
  QTest::addColumn<QStringList>("board");
  QTest::addColumn<int>("x");
  QTest::addColumn<int>("y");
  QTest::addColumn<int>("code");
  QTest::addColumn<int>("value");
  QTest::addColumn<QStringList>("marks");

  const QStringList line = {"........", "........", "........", ".BWWW...",
                            "........", "........", "........", "........"};
  // From (5,3) the white stones are at columns 4, 3 and 2, so the value is 2. The marks include
  // the target itself but not the closing stone at (1,3).
  QTest::newRow("left gives the column")
      << line << 5 << 3 << 4 << 2
      << QStringList{"........", "........", "........", "..BBBB..",
                     "........", "........", "........", "........"};
  QTest::newRow("up gives the row")
      << InitialPicture() << 3 << 5 << 2 << 4
      << QStringList{"........", "........", "........", "........",
                     "...B....", "...B....", "........", "........"};
  const QStringList corner = {"........", "........", "........", "........",
                              "........", ".....W..", "......W.", ".......B"};
  QTest::newRow("down-right gives the row")
      << corner << 4 << 4 << 9 << 6
      << QStringList{"........", "........", "........", "........",
                     "....B...", ".....B..", "......B.", "........"};
  QTest::newRow("right, closing on the edge")
      << QStringList{"........", "........", "........", ".....WWB",
                     "........", "........", "........", "........"}
      << 4 << 3 << 6 << 6
      << QStringList{"........", "........", "........", "....BBB.",
                     "........", "........", "........", "........"};
  // The smallest value a closed line can give: the closing stone is on row 0 and the last white
  // one on row 1.
  QTest::newRow("up, closing on row 0")
      << QStringList{"..B.....", "..W.....", "..W.....", "........",
                     "........", "........", "........", "........"}
      << 2 << 3 << 2 << 1
      << QStringList{"........", "..B.....", "..B.....", "..B.....",
                     "........", "........", "........", "........"};
  // An open run must leave no marks at all, not even on the target, or a later ApplyFlips() would
  // put stones there.
  QTest::newRow("open at the edge")
      << QStringList{"........", "........", "........", "...WWWWW",
                     "........", "........", "........", "........"}
      << 2 << 3 << 6 << 0 << kNoMarks;
  QTest::newRow("open at a gap")
      << QStringList{"........", "........", "........", ".B.WW...",
                     "........", "........", "........", "........"}
      << 5 << 3 << 4 << 0 << kNoMarks;
  // The same line closes for code 4, so the zero result comes from the code alone. 5 is the middle
  // of the pad and names no direction.
  for (int code : {0, 5, 10, -1}) {
    QTest::addRow("code %d", code) << line << 5 << 3 << code << 0 << kNoMarks;
  }
}

void MoveRuleTest::flipLine() {
  QFETCH(QStringList, board);
  QFETCH(int, x);
  QFETCH(int, y);
  QFETCH(int, code);
  QFETCH(int, value);
  QFETCH(QStringList, marks);
  Position position;
  Draw(position, board);
  MoveRule rule(position, [] {});
  // QCOMPARE wants the same type on both sides, and the braces accept only a conversion to int
  // that cannot lose a value.
  QCOMPARE(int{rule.FlipLine({x, y}, code, board::kBlack)}, value);
  QCOMPARE(FlipPicture(rule), marks);
  // FlipLine() leaves marks but no stones; the board stays as drawn.
  QCOMPARE(Picture(position), board);
}

// The corner has no stone next to it, so the drop is refused. Even so the string must go from
// pairs back to single digits, and the callback must still run.
void MoveRuleTest::refusedDropStillRewritesString() {
  Position position;
  Draw(position, InitialPicture());
  position.BanString = position.BanHexPairs(true);  // as a received move leaves it
  int banStarts = 0;
  MoveRule rule(position, [&] {
    ++banStarts;
    // Checked inside the callback to fix the order: the string is rewritten before the callback
    // runs. A failure here returns from the lambda only, so the test goes on but is still recorded
    // as failed.
    QCOMPARE(Q(position.BanString), Q(board::kInitialPosition));
  });
  QCOMPARE(rule.CheckMove({0, 0}, board::kBlack), false);
  QCOMPARE(banStarts, 1);
  QCOMPARE(Picture(position), InitialPicture());
}

void MoveRuleTest::staleMarksAreCleared() {
  Position position;
  Draw(position, InitialPicture());
  MoveRule rule(position, [] {});
  // Two marks planted as if an earlier check had left them. If CheckMove() did not clear them
  // first, the refused drop below would put white stones in both corners.
  rule.FlipCells[0][0] = board::kWhite;
  rule.FlipCells[7][7] = board::kWhite;
  QCOMPARE(rule.CheckMove({2, 2}, board::kBlack), false);
  QCOMPARE(Picture(position), InitialPicture());

  // The marks of a check stay until the next one begins.
  QCOMPARE(rule.CheckMove({5, 3}, board::kBlack), true);
  // (4,3) is the stone turned between the new one at (5,3) and the black one at (3,3).
  QCOMPARE(Q(rule.FlipCells[4][3]), QString("bl1"));
  rule.ClearFlips();
  QCOMPARE(FlipPicture(rule), kNoMarks);
}

void MoveRuleTest::defaultBanStartParsesBack() {
  Position position;  // every cell still the empty text
  position.BanCells[3][3] = board::kBlack;
  MoveRule rule(position, nullptr);
  // No cell is marked, so this only writes the string and runs the default step. Cells with empty
  // text are written as 2 and come back as "Dummy"; without the reading back, Picture() would show
  // '?' for 63 cells.
  rule.ApplyFlips();
  QStringList expected(8, QString(8, u'.'));
  expected[3][3] = u'B';
  QCOMPARE(Picture(position), expected);
  QCOMPARE(Q(position.BanString), Q(position.BanDigits()));
}

QTEST_APPLESS_MAIN(MoveRuleTest)
#include "move_rule_test.moc"
