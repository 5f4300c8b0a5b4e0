// SPDX-License-Identifier: GPL-3.0-or-later
// Each position's value and best move, checked against a minimax of our own
// over the last few empty squares, and the losses of the moves between them.
#include <QtTest>

#include <array>
#include <random>

#include "analysis/position_values.h"
#include "record_lines.h"

using analysis::PositionValue;
using analysis::RecordPosition;
using analysis::Side;

namespace {

// A board of 64 cells for the minimax, which shares nothing with the
// engine's search or its move generation: 1 black, -1 white, 0 empty.
using Cells = std::array<int, 64>;

// Square s is bit s of both boards and index s here, so its column is s % 8 and its row s / 8, as
// PlayOn assumes.
Cells CellsOf(const RecordPosition& p) {
  Cells cells{};
  for (int s = 0; s < 64; ++s) {
    cells[static_cast<size_t>(s)] = (p.black >> s & 1) ? 1 : (p.white >> s & 1) ? -1 : 0;
  }
  return cells;
}

// Plays `colour` on `square`; false, and the board unchanged, when it flips nothing.
bool PlayOn(Cells& cells, int square, int colour) {
  // An occupied square is refused before anything is written, which keeps the board unchanged on
  // failure.
  if (cells[static_cast<size_t>(square)] != 0) return false;
  const int x0 = square % 8, y0 = square / 8;
  bool flipped = false;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx == 0 && dy == 0) continue;
      int x = x0 + dx, y = y0 + dy, run = 0;
      // Steps over the opponent's stones and stops at an edge, an empty cell or a stone of
      // `colour`. With X O - and black playing cell 2, the walk left counts run 1 and stops on
      // cell 0, so cell 1 flips.
      while (x >= 0 && x < 8 && y >= 0 && y < 8 && cells[static_cast<size_t>(x + 8 * y)] == -colour) {
        x += dx, y += dy, ++run;
      }
      // The range tests come before the cell is read, since the walk may have ended off the board.
      if (run == 0 || x < 0 || x >= 8 || y < 0 || y >= 8 ||
          cells[static_cast<size_t>(x + 8 * y)] != colour) {
        continue;
      }
      for (int k = 1; k <= run; ++k) cells[static_cast<size_t>(x0 + k * dx + 8 * (y0 + k * dy))] = colour;
      flipped = true;
    }
  }
  // Set last, once some direction has flipped; until then the caller's board holds no trace of a
  // failed move.
  if (flipped) cells[static_cast<size_t>(square)] = colour;
  return flipped;
}

// The final margin for black under perfect play, `colour` to move; the
// empty squares go to the winner.
int Minimax(const Cells& cells, int colour, bool passed = false) {
  // A start worse for the mover than any margin, which lies within -64 to 64, so the first legal
  // move replaces it.
  int best = -1000 * colour;
  bool moved = false;
  for (int s = 0; s < 64; ++s) {
    Cells next = cells;
    if (!PlayOn(next, s, colour)) continue;
    moved = true;
    // `passed` falls back to false here: a move between two passes means the game is not over.
    const int value = Minimax(next, -colour);
    best = colour > 0 ? std::max(best, value) : std::min(best, value);
  }
  if (moved) return best;
  // The same board for the other colour. When that side has no move either, the recursion goes on
  // to the count; a full board gets there the same way.
  if (!passed) return Minimax(cells, -colour, true);
  int margin = 0, empties = 0;
  for (int c : cells) margin += c, empties += c == 0;
  // Three black against one white with 60 empty gives 2 + 60 = 62; equal counts give 0, and the
  // empties go to neither side.
  return margin > 0 ? margin + empties : margin < 0 ? margin - empties : 0;
}

// Plays pseudo-random legal moves from the start position. The generator's sequence is fixed by
// the C++ standard and reduced with a plain remainder, so a seed names the same game on each run.
// A game that ends early is returned with more than `empties` squares empty.
RecordPosition Ending(uint32_t seed, int empties, Side toMove) {
  std::mt19937 random(seed);
  engine::Position p = engine::StartPosition();
  while (engine::EmptyCount(p) > empties && !engine::IsGameOver(p)) {
    engine::Bitboard moves = engine::LegalMoves(p);
    if (moves == 0) {
      p = engine::Pass(p);
      continue;
    }
    // Clears the lowest set bit `skip` times, then the lowest one left is played. With four moves
    // `skip` is 0 to 3, so at least one remains; the pass above keeps the remainder from dividing
    // by zero.
    for (int skip = static_cast<int>(random() % engine::Popcount(moves)); skip > 0; --skip) moves &= moves - 1;
    p = engine::Play(p, engine::FirstSquare(moves));
  }
  // Whose stones are whose does not matter for an ending: take them as black's.
  RecordPosition r;
  r.board = true;
  r.black = p.player;
  r.white = p.opponent;
  // Independent of whose turn it was in the game played above, so the side named here may have no
  // move; endingsAgreeWithMinimax allows for that.
  r.toMove = toMove;
  return r;
}

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for its
// namesake, which then runs once per row and fetches the columns by name.
class PositionValuesTest : public QObject {
  Q_OBJECT

 private slots:
  void endingsAgreeWithMinimax_data() {
    QTest::addColumn<uint32_t>("seed");
    QTest::addColumn<int>("empties");
    QTest::addColumn<bool>("black");
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      for (bool black : {true, false}) {
        // Gives 5 to 9 empty squares (seed 4 gives 9, seed 5 gives 5), few enough for a minimax
        // that prunes nothing.
        const int empties = 5 + static_cast<int>(seed % 5);
        QTest::addRow("seed %u, %d empty, %s to move", seed, empties, black ? "black" : "white")
            << seed << empties << black;
      }
    }
  }
  void endingsAgreeWithMinimax() {
    QFETCH(uint32_t, seed);
    QFETCH(int, empties);
    QFETCH(bool, black);
    const RecordPosition p = Ending(seed, empties, black ? Side::Black : Side::White);
    const int colour = black ? 1 : -1;
    const Cells cells = CellsOf(p);
    const int expected = Minimax(cells, colour);
    engine::Searcher searcher(12);
    const std::optional<PositionValue> value = analysis::Analyse(searcher, p, analysis::AnalysisLimit());
    QVERIFY(value);
    // Both numbers are black's margin whichever side is to move, so no sign changes for white.
    QCOMPARE(value->black, expected);
    QVERIFY(value->exact);
    bool canMove = false;
    for (int s = 0; s < 64; ++s) {
      Cells next = cells;
      canMove = canMove || PlayOn(next, s, colour);
    }
    if (!canMove) {
      QCOMPARE(value->best, engine::kPass);
      return;
    }
    Cells next = cells;
    // The bound is tested first, because PlayOn indexes the cells with the square. PlayOn also
    // makes the move on `next`, which the comparison below relies on.
    QVERIFY2(value->best < 64 && PlayOn(next, value->best, colour), "the best move is no move");
    // Judges the move by the result it keeps, not by its square, since several moves can be
    // equally good.
    QCOMPARE(Minimax(next, -colour), expected);
  }

  // Early on, no exact value, but a legal move and a value a game can end with.
  void midgameHasALegalMove() {
    const RecordPosition p = Ending(7, 40, Side::White);
    engine::Searcher searcher(12);
    const auto value = analysis::Analyse(searcher, p, analysis::AnalysisLimit());
    QVERIFY(value);
    QVERIFY(!value->exact);
    QVERIFY(value->black >= -64 && value->black <= 64);
    QVERIFY(engine::LegalMoves(engine::Position{p.white, p.black}) & engine::Bit(value->best));
  }

  // White is to move, yet the expected value is positive: the count is given from black's side.
  void gameOverIsTheCount() {
    // Black 3, white 1, the rest empty and unreachable: black wins 3-1 with
    // the 60 empty squares.
    RecordPosition p;
    p.board = true;
    const auto board = analysis_test::Picture("XXX----O" + std::string(56, '-'));
    p.black = board.black;
    p.white = board.white;
    p.toMove = Side::White;
    engine::Searcher searcher(12);
    const auto value = analysis::Analyse(searcher, p, analysis::AnalysisLimit());
    QVERIFY(value);
    QVERIFY(value->gameOver);
    QCOMPARE(value->black, 62);
    QCOMPARE(value->best, engine::kPass);
  }

  // The count at the end gives the empty squares to the winner, as the
  // exports count a finished game.
  void countAtTheEnd_data() {
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("black");
    const QString empty8(8, '-'), black8(8, 'X'), white8(8, 'O');
    QTest::newRow("black wipes white out") << QString(25, 'X') + QString(39, '-') << 64;
    QTest::newRow("white wipes black out") << QString(25, 'O') + QString(39, '-') << -64;
    // Black has 24 + 6 stones, white 4 + 16, and 2 + 8 + 4 squares are empty: 30 - 20 + 14 = 24.
    // The empty row between the colours leaves neither side a stone to flip.
    const QString apart = black8 + black8 + black8 + "XXXXXX--" + empty8 + "OOOO----" + white8 + white8;
    QTest::newRow("30 to 20, 14 empty") << apart << 24;
    QString swapped = apart;
    for (QChar& c : swapped) c = c == 'X' ? QChar('O') : c == 'O' ? QChar('X') : c;
    QTest::newRow("20 to 30, 14 empty") << swapped << -24;
    QTest::newRow("24 each, 16 empty")
        << black8 + black8 + black8 + empty8 + empty8 + white8 + white8 + white8 << 0;
    QTest::newRow("a full board, 33 to 31") << QString(33, 'X') + QString(31, 'O') << 2;
  }
  void countAtTheEnd() {
    QFETCH(QString, picture);
    QFETCH(int, black);
    const auto board = analysis_test::Picture(picture.toStdString());
    RecordPosition p;
    p.board = true;
    p.black = board.black;
    p.white = board.white;
    // The count must not depend on the side to move, so both are tried, with a new searcher for
    // each.
    for (Side side : {Side::Black, Side::White}) {
      p.toMove = side;
      engine::Searcher searcher(12);
      const auto value = analysis::Analyse(searcher, p, analysis::AnalysisLimit());
      QVERIFY(value);
      QVERIFY(value->gameOver);
      QCOMPARE(value->black, black);
    }
  }

  void noValueWithoutABoardOrASide() {
    engine::Searcher searcher(12);
    RecordPosition unknown = Ending(3, 30, Side::Unknown);
    QVERIFY(!analysis::Analyse(searcher, unknown, analysis::AnalysisLimit()));
    QVERIFY(!analysis::Analyse(searcher, RecordPosition{}, analysis::AnalysisLimit()));
    // Set before the call, so the search is asked to stop from the outset. The stones are those of
    // `unknown`, this time with a known side.
    std::atomic<bool> stop{true};
    RecordPosition black = Ending(3, 30, Side::Black);
    QVERIFY(!analysis::Analyse(searcher, black, analysis::AnalysisLimit(), &stop));
  }

  // Steps of a record with the values of their positions: B or W a move by
  // that colour, | the end of a game; 99 a position with no value.
  void losses_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QList<int>>("values");  // black's side, one per position
    QTest::addColumn<QString>("best");       // 1: the move played was the best one
    QTest::addColumn<QList<int>>("losses");
    QTest::addColumn<QString>("worst");
    // Black's move takes the value from 0 to -5, a loss of 5; white's takes it from -5 to 3, a
    // loss of 8 for white.
    QTest::newRow("black's and white's losses") << "BW" << QList<int>{0, -5, 3} << "00"
                                                << QList<int>{5, 8} << "11";
    QTest::newRow("a gain is no loss") << "BW" << QList<int>{0, 6, 10} << "00" << QList<int>{0, 4}
                                       << "01";
    QTest::newRow("the best move loses nothing") << "B" << QList<int>{0, -6} << "1" << QList<int>{0}
                                                 << "0";
    QTest::newRow("too small to mark") << "BWB" << QList<int>{0, -3, 0, -3} << "000"
                                       << QList<int>{3, 3, 3} << "000";
    // The 6 and the first two 5s are marked; the later 5s are equal to those but come too late.
    QTest::newRow("three, the earlier among equals")
        << "BBBBB" << QList<int>{0, -5, -10, -16, -21, -26} << "00000" << QList<int>{5, 5, 6, 5, 5}
        << "11100";
    // The jump from -16 to 0 across the | is no move and yields no entry. The fourth 4 goes
    // unmarked, while both moves of the second game are marked from a fresh count.
    QTest::newRow("three in each game") << "BBBB|BB" << QList<int>{0, -4, -8, -12, -16, 0, -10, -20}
                                        << "0000000" << QList<int>{4, 4, 4, 4, 10, 10} << "111011";
    // The missing value borders both moves, so neither has a loss to report.
    QTest::newRow("a position without a value") << "BW" << QList<int>{0, 99, 5} << "00"
                                                << QList<int>{} << "";
  }
  void losses() {
    QFETCH(QString, steps);
    QFETCH(QList<int>, values);
    QFETCH(QString, best);
    QFETCH(QList<int>, losses);
    QFETCH(QString, worst);
    constexpr int kPlayed = 10;
    std::vector<RecordPosition> positions(static_cast<size_t>(steps.size() + 1));
    std::vector<std::optional<PositionValue>> found;
    int game = 0;  // a | ends one
    // One position more than there are steps; the last has no step, hence the bound checks before
    // `steps[i]` is read.
    for (int i = 0; i <= steps.size(); ++i) {
      RecordPosition& p = positions[static_cast<size_t>(i)];
      p.board = true;
      p.game = game;
      // Raised after `p.game` is set: the position at the | still belongs to the game that ends,
      // and the next one opens the new game.
      if (i < steps.size() && steps[i] == '|') ++game;
      if (i < steps.size() && steps[i] != '|') {
        p.next = analysis::Step::Move;
        p.toMove = steps[i] == 'B' ? Side::Black : Side::White;
        p.played = kPlayed;
      }
      PositionValue v;
      v.black = values[i];
      // The square numbers are arbitrary; what counts is whether `best` equals `played`.
      v.best = i < steps.size() && best[i] == '1' ? kPlayed : kPlayed + 1;
      found.push_back(values[i] == 99 ? std::nullopt : std::optional<PositionValue>(v));
    }
    const std::vector<analysis::MoveLoss> result = analysis::Losses(positions, found);
    QList<int> readLosses;
    QString readWorst;
    int previous = -1;
    for (const analysis::MoveLoss& m : result) {
      readLosses << m.loss;
      readWorst += m.worst ? '1' : '0';
      QVERIFY(m.line > previous && m.line < steps.size() && steps[m.line] != '|');
      previous = m.line;
    }
    QCOMPARE(readLosses, losses);
    QCOMPARE(readWorst, worst);
  }
};

// Supplies main(). The moc output is included after it because the Q_OBJECT class is defined in
// this .cpp and not in a header.
QTEST_MAIN(PositionValuesTest)
#include "test_position_values.moc"
