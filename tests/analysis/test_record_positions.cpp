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
  return p.next == Step::Move ? 'M' : p.next == Step::Pass ? 'P' : p.next == Step::TakeBack ? 'T' : '.';
}

// A record built by a script: S the initial position, B or W that colour
// plays its lowest legal square on the board so far, P the board again, X
// a line that is no board, a digit the board of that line again (as a
// takeback writes it), E the game played on to its end, each side playing
// its lowest legal square and passing when it has none. Empty when the
// script asks for a move that is not there.
bool Scripted(const QString& script, std::vector<std::string>* lines, std::vector<int>* squares) {
  Board board = analysis_test::Start();
  std::vector<Board> boards;
  bool blackNext = true;
  const auto add = [&](int square) {
    lines->push_back(analysis_test::Line(board));
    squares->push_back(square);
    boards.push_back(board);
  };
  for (QChar c : script) {
    int square = engine::kPass;
    if (c == 'S') board = analysis_test::Start();
    if (c.isDigit()) board = boards.at(size_t(c.digitValue()));
    if (c == 'B' || c == 'W') {
      const bool black = c == 'B';
      if (!engine::LegalMoves(black ? board.black : board.white, black ? board.white : board.black)) return false;
      board = analysis_test::PlayFirst(board, black, &square);
      blackNext = !black;
    }
    if (c == 'E') {
      for (;;) {
        const engine::Position p = blackNext ? engine::Position{board.black, board.white}
                                             : engine::Position{board.white, board.black};
        if (engine::IsGameOver(p)) break;
        if (engine::LegalMoves(p) != 0) {
          board = analysis_test::PlayFirst(board, blackNext, &square);
          add(square);
        }
        blackNext = !blackNext;
      }
      continue;
    }
    if (c == 'X') {
      lines->push_back("junk");
      squares->push_back(square);
      boards.push_back(board);
      continue;
    }
    add(square);
  }
  return true;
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
    std::vector<std::string> lines;
    std::vector<int> squares;
    QVERIFY(Scripted(script, &lines, &squares));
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

  // A line that is an earlier position of the game going on takes the game
  // back there: the moves after it are no longer the game's.
  void takebacks_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("sides");
    QTest::addColumn<QString>("steps");  // T: the next line takes the game back
    QTest::addColumn<QString>("games");  // the game of each line
    QTest::addColumn<QString>("plies");  // the lines of the last game as played; s its unrecorded start
    QTest::newRow("to the middle") << "SBWBW2BW" << "BWBWBBWB" << "MMMMTMM." << "00000000" << "01567";
    QTest::newRow("to the start") << "SBW0BW" << "BWBBWB" << "MMTMM." << "000000" << "345";
    QTest::newRow("to a start the record never showed")
        << "BWSBW" << "WBBWB" << "MTMM." << "00000" << "234";
    QTest::newRow("twice in a row") << "SBWBW20BW" << "BWBWBBBWB" << "MMMMTTMM." << "000000000"
                                    << "678";
    // Back to where the player passed: to before the pass, as before a move.
    QTest::newRow("to before a pass") << "SBWPW2B" << "BWBWBBW" << "MMPMTM." << "0000000" << "0156";
    QTest::newRow("the initial position again") << "SS" << "BB" << "T." << "00" << "1";
    QTest::newRow("a board of a game before") << "SBWX1" << "BWB-?" << "MM..." << "000-1" << "s4";
  }
  void takebacks() {
    QFETCH(QString, script);
    QFETCH(QString, sides);
    QFETCH(QString, steps);
    QFETCH(QString, games);
    QFETCH(QString, plies);
    std::vector<std::string> lines;
    std::vector<int> squares;
    QVERIFY(Scripted(script, &lines, &squares));
    const analysis::RecordReading reading = analysis::ReadGames(lines);
    QString readSides, readSteps, readGames, readPlies;
    for (const RecordPosition& p : reading.positions) {
      readSides += SideLetter(p);
      readSteps += StepLetter(p);
      readGames += p.game < 0 ? QChar('-') : QChar('0' + p.game);
    }
    QCOMPARE(readSides, sides);
    QCOMPARE(readSteps, steps);
    QCOMPARE(readGames, games);
    QVERIFY(!reading.games.empty());
    const analysis::RecordGame& last = reading.games.back();
    for (const analysis::GamePly& ply : last.plies) {
      readPlies += ply.line == analysis::kUnrecordedStart ? QChar('s') : QChar('0' + ply.line);
    }
    QCOMPARE(readPlies, plies);
    // Each ply is the one before with its move played, or the same board passed.
    for (size_t k = 1; k < last.plies.size(); ++k) {
      const RecordPosition before = analysis::PlyPosition(reading, last.plies[k - 1]);
      const RecordPosition after = analysis::PlyPosition(reading, last.plies[k]);
      if (last.plies[k].step == Step::Pass) {
        QVERIFY(before.black == after.black && before.white == after.white);
        continue;
      }
      QCOMPARE(last.plies[k].step, Step::Move);
      const bool black = last.plies[k].mover == Side::Black;
      const engine::Position played = engine::Play(
          black ? engine::Position{before.black, before.white} : engine::Position{before.white, before.black},
          last.plies[k].square);
      QCOMPARE(black ? played.opponent : played.player, after.black);
    }
  }

  // After a game that has ended, a line that is one of its positions starts
  // a new game with the same first moves; the finished game stays whole.
  void newGameAfterAFinishedOne_data() {
    QTest::addColumn<QString>("after");  // the script that follows the finished game
    QTest::addColumn<int>("shared");     // the finished game's plies the new one begins with
    QTest::newRow("the same first move") << "1W" << 2;
    QTest::newRow("the initial position") << "0B" << 1;
    QTest::newRow("another first move") << "" << 0;
  }
  void newGameAfterAFinishedOne() {
    QFETCH(QString, after);
    QFETCH(int, shared);
    std::vector<std::string> lines, other;
    std::vector<int> squares;
    QVERIFY(Scripted("SBE", &lines, &squares));
    const size_t finished = lines.size();
    if (after.isEmpty()) {
      // Another opening: the board after black's second legal first move.
      Board start = analysis_test::Start();
      const engine::Bitboard moves = engine::LegalMoves(start.black, start.white);
      const int second = engine::FirstSquare(moves & (moves - 1));
      const engine::Position p = engine::Play(engine::Position{start.black, start.white}, second);
      lines.push_back(analysis_test::Line({p.opponent, p.player}));
    } else {
      // The digits name the finished game's first lines, S and B.
      QVERIFY(Scripted("SB" + after, &other, &squares));
      lines.insert(lines.end(), other.begin() + 2, other.end());
    }
    const analysis::RecordReading reading = analysis::ReadGames(lines);
    QCOMPARE(int(reading.games.size()), 2);
    const analysis::RecordGame& first = reading.games[0];
    QCOMPARE(int(first.plies.size()), int(finished));
    QCOMPARE(first.plies.back().line, int(finished) - 1);
    QCOMPARE(reading.positions[finished - 1].next, Step::None);
    QCOMPARE(reading.positions[finished].game, 1);
    const analysis::RecordGame& second = reading.games[1];
    QVERIFY(second.fromStart);
    QCOMPARE(second.firstLine, int(finished));
    // Its plies begin with those of the finished game, the new line in place
    // of the last one shared.
    const int begun = std::max(shared, 1);
    for (int k = 0; k + 1 < begun; ++k) QCOMPARE(second.plies[size_t(k)].line, first.plies[size_t(k)].line);
    if (shared > 0) QCOMPARE(second.plies[size_t(shared - 1)].line, int(finished));
  }

  // Taken back after the end, deeper than a new game's first line: the game
  // goes on, the moves taken back no longer its own.
  void takebackAfterTheEnd() {
    std::vector<std::string> lines, again;
    std::vector<int> squares;
    QVERIFY(Scripted("SBWBE", &lines, &squares));
    const size_t finished = lines.size();
    QVERIFY(Scripted("SBWB3E", &again, &squares));
    lines.insert(lines.end(), again.begin() + 4, again.end());
    const analysis::RecordReading reading = analysis::ReadGames(lines);
    QCOMPARE(int(reading.games.size()), 1);
    QCOMPARE(reading.positions[finished - 1].next, Step::TakeBack);
    QCOMPARE(reading.positions[finished].toMove, reading.positions[3].toMove);
    const auto& plies = reading.games[0].plies;
    QCOMPARE(plies[3].line, int(finished));
    QCOMPARE(int(plies.size()), 4 + int(lines.size() - finished - 1));
    QCOMPARE(plies.back().line, int(lines.size()) - 1);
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

  // The mover's stones decide: a legal move is read where a stone of the
  // other colour went missing elsewhere on the same line of the record.
  void moveBesideAStoneGone() {
    const std::string rest(56, '-');
    const auto positions =
        ReadRecord({analysis_test::Line(analysis_test::Picture("XOO-O---" + rest)),
                    analysis_test::Line(analysis_test::Picture("XXXX----" + rest))});
    QCOMPARE(StepLetter(positions[0]), 'M');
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
