// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a record's boards into positions: the side to move at each line
// from the line before and the line after, the moves and passes between
// them, and where one game ends and another begins.
#include <QtTest>

#include <vector>

#include "analysis/record_positions.h"
#include "record_lines.h"

using analysis::ReadRecord;
using analysis::RecordPosition;
using analysis::Side;
using analysis::Step;
using analysis_test::Board;

namespace {

char SideLetter(const RecordPosition& p) {
  if (!p.board) return '-';
  return p.toMove == Side::Black ? 'B' : p.toMove == Side::White ? 'W' : '?';
}

char StepLetter(const RecordPosition& p) {
  return p.next == Step::Move ? 'M' : p.next == Step::Pass ? 'P' : '.';
}

}  // namespace

class RecordPositionsTest : public QObject {
  Q_OBJECT

 private slots:
  // A record built by a script: S the initial position, B or W that colour
  // plays its lowest legal square on the board so far, P the board again, X
  // a line that is no board.
  void scripted_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("sides");  // B, W, ? unknown, - no board
    QTest::addColumn<QString>("steps");  // M move, P pass, . none
    QTest::newRow("moves in turn") << "SBWB" << "BWBW" << "MMM.";
    QTest::newRow("a recorded pass") << "SBWPWB" << "BWBWBW" << "MMPMM.";
    QTest::newRow("the opponent's pass unrecorded") << "SBWWB" << "BWWBW" << "MMMM.";
    QTest::newRow("a line that is no board") << "SBWXBW" << "BWB-WB" << "MM..M.";
    QTest::newRow("ends in a line that is no board") << "SBWX" << "BWB-" << "MM..";
    QTest::newRow("the initial position alone") << "S" << "B" << ".";
    QTest::newRow("a board alone where both can move") << "B" << "?" << ".";
    QTest::newRow("from a board alone") << "BW" << "WB" << "M.";
  }
  void scripted() {
    QFETCH(QString, script);
    QFETCH(QString, sides);
    QFETCH(QString, steps);
    Board board = analysis_test::Start();
    std::vector<std::string> lines;
    std::vector<int> squares;
    for (QChar c : script) {
      int square = engine::kPass;
      if (c == 'S') board = analysis_test::Start();
      if (c == 'B' || c == 'W') {
        const bool black = c == 'B';
        QVERIFY(engine::LegalMoves(black ? board.black : board.white, black ? board.white : board.black));
        board = analysis_test::PlayFirst(board, black, &square);
      }
      lines.push_back(c == 'X' ? std::string("junk") : analysis_test::Line(board));
      squares.push_back(square);
    }
    const std::vector<RecordPosition> positions = ReadRecord(lines);
    QCOMPARE(int(positions.size()), script.size());
    QString readSides, readSteps;
    for (const RecordPosition& p : positions) {
      readSides += SideLetter(p);
      readSteps += StepLetter(p);
    }
    QCOMPARE(readSides, sides);
    QCOMPARE(readSteps, steps);
    for (size_t i = 0; i + 1 < positions.size(); ++i) {
      const int expected = positions[i].next == Step::Move ? squares[i + 1] : engine::kPass;
      QCOMPARE(positions[i].played, expected);
    }
  }

  // The board of each line is the line's own, whatever came before.
  void boardsAreTheLines() {
    const Board start = analysis_test::Start();
    const Board after = analysis_test::PlayFirst(start, true);
    const auto positions = ReadRecord({analysis_test::Line(start), analysis_test::Line(after)});
    QCOMPARE(positions[0].black, start.black);
    QCOMPARE(positions[0].white, start.white);
    QCOMPARE(positions[1].black, after.black);
    QCOMPARE(positions[1].white, after.white);
    // The engine's view has the side to move first.
    QCOMPARE(analysis::EnginePosition(positions[1]).player, after.white);
  }

  // The last line of a game goes to the colour that did not move last,
  // unless only the other colour can move there.
  void lastLineWithAForcedPass() {
    const Board before = analysis_test::Picture("XO-O----" + std::string(56, '-'));
    const Board after = analysis_test::Picture("XXXO----" + std::string(56, '-'));
    const auto positions = ReadRecord({analysis_test::Line(before), analysis_test::Line(after)});
    QCOMPARE(SideLetter(positions[0]), 'B');
    QCOMPARE(positions[0].played, 2);  // c1
    QCOMPARE(SideLetter(positions[1]), 'B');
  }

  // A board that is not one move from its neighbours: a stone that appears
  // without flipping, two new stones, a stone taken away.
  void noMoveBetween_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("nothing flipped") << "XO------" << "XO-X----";
    QTest::newRow("two new stones") << "XO------" << "XXXX----";
    QTest::newRow("a stone gone") << "XO-X----" << "XO------";
    QTest::newRow("flips that the move does not make") << "XOO-----" << "XOXX----";
  }
  void noMoveBetween() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    const std::string rest(56, '-');
    const auto positions =
        ReadRecord({analysis_test::Line(analysis_test::Picture(before.toStdString() + rest)),
                    analysis_test::Line(analysis_test::Picture(after.toStdString() + rest))});
    QCOMPARE(StepLetter(positions[0]), '.');
  }

  // A board with no neighbour goes to the colour that alone can move.
  void loneBoard_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<QChar>("side");
    QTest::newRow("only black can move") << "XO------" << QChar('B');
    QTest::newRow("only white can move") << "OX------" << QChar('W');
    QTest::newRow("neither can move") << "XX------" << QChar('B');
  }
  void loneBoard() {
    QFETCH(QString, row);
    QFETCH(QChar, side);
    const auto positions =
        ReadRecord({analysis_test::Line(analysis_test::Picture(row.toStdString() + std::string(56, '-')))});
    QCOMPARE(QChar(SideLetter(positions[0])), side);
  }
};

QTEST_MAIN(RecordPositionsTest)
#include "test_record_positions.moc"
