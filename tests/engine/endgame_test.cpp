// SPDX-License-Identifier: GPL-3.0-or-later
// The exact solver: the five known endgames, a plain minimax on random
// endings (values and the bounds a narrow window gives), and the stable
// stones it cuts off with, which must never turn; its two builds, for any
// x86-64 and for AVX2, against each other.

#include <QtTest>

#include <fstream>
#include <random>

#include "engine/endgame.h"
#include "engine/last_flips.h"
#include "engine/engine.h"
#include "engine/notation.h"
#include "engine/solver_variant.h"
#include "engine/stability.h"
#include "random_positions.h"

namespace {

// The obvious definition, with no ordering, table or special case.
int Minimax(const engine::Position& p, bool passed = false) {
  const engine::Bitboard moves = engine::LegalMoves(p);
  if (moves == 0) {
    if (passed) return engine::FinalScore(p);
    return -Minimax(engine::Pass(p), true);
  }
  int best = -64;
  for (engine::Bitboard rest = moves; rest; rest &= rest - 1) {
    best = std::max(best, -Minimax(engine::Play(p, engine::FirstSquare(rest))));
  }
  return best;
}

// Puts the solver's build back as it was, however the test ends.
class BuildChoice {
 public:
  explicit BuildChoice(bool avx2) : was_(engine::EnableAvx2Solver(avx2)) {}
  ~BuildChoice() { engine::EnableAvx2Solver(was_); }

 private:
  bool was_;
};

}  // namespace

class EndgameTest : public QObject {
  Q_OBJECT

 private slots:
  void environmentKeepsThePortableBuild();
  void knownEndgames_data();
  void knownEndgames();
  void valuesAreMinimax_data();
  void valuesAreMinimax();
  void rootFromAnyGuess();
  void estimateIsExactNearTheEnd();
  void narrowWindowsGiveTrueBounds();
  void lastSquaresGiveTrueBounds();
  void lastMoveGainIsTheFlips();
  void stableStonesNeverTurn();
  void bothBuildsSearchTheSameTree_data();
  void bothBuildsSearchTheSameTree();
};

// The whole test runs a second time with the variable set (CMakeLists.txt),
// so that everything here checks the portable build as well.
void EndgameTest::environmentKeepsThePortableBuild() {
  if (!qEnvironmentVariableIsSet("MYORUTO_PORTABLE_SOLVER")) QSKIP("variable not set");
  QVERIFY(!engine::Avx2SolverEnabled());
}

void EndgameTest::knownEndgames_data() {
  QTest::addColumn<QString>("line");
  std::ifstream file(ENDGAMES_FILE);
  QVERIFY2(file, ENDGAMES_FILE);
  std::string text;
  while (std::getline(file, text)) {
    if (const auto line = engine::ParseTestLine(text)) {
      QTest::newRow(line->name.c_str()) << QString::fromStdString(text);
    }
  }
}

void EndgameTest::knownEndgames() {
  QFETCH(QString, line);
  const auto known = engine::ParseTestLine(line.toStdString());
  QVERIFY(known && known->value);
  engine::Searcher searcher;
  const engine::Result result = searcher.Solve(known->position);
  QVERIFY(result.exact);
  QVERIFY(!result.stopped);
  QCOMPARE(result.value, *known->value);
  QVERIFY2(std::count(known->best_moves.begin(), known->best_moves.end(), result.move) == 1,
           engine::SquareName(result.move).c_str());
}

void EndgameTest::valuesAreMinimax_data() {
  QTest::addColumn<int>("empties");
  // Across the solver's parts: the last squares alone, the unsorted search,
  // the sorted search with the table.
  for (int empties : {1, 2, 3, 4, 6, 7, 9}) QTest::addRow("%d empty", empties) << empties;
}

void EndgameTest::valuesAreMinimax() {
  QFETCH(int, empties);
  std::mt19937 random(empties);
  engine::Searcher searcher(12);
  for (int i = 0; i < 60; ++i) {
    const engine::Position p = engine_test::RandomEnding(random, empties);
    const engine::Result result = searcher.Solve(p);
    const int value = Minimax(p);
    QCOMPARE(result.value, value);
    QVERIFY(result.exact);
    if (result.move == engine::kPass) {
      QCOMPARE(engine::LegalMoves(p), engine::Bitboard{0});
    } else {
      QVERIFY(engine::LegalMoves(p) & engine::Bit(result.move));
      QCOMPARE(-Minimax(engine::Play(p, result.move)), value);
    }
  }
}

// The root's first window is round the guess and moves until it holds the
// value: from a guess on either side, far or near, odd or even, the value
// and a move that reaches it.
void EndgameTest::rootFromAnyGuess() {
  std::mt19937 random(40);
  engine::TranspositionTable table(12);
  for (int i = 0; i < 40; ++i) {
    const engine::Position p = engine_test::RandomEnding(random, 7 + i % 4);
    const int value = Minimax(p);
    for (int guess : {-64, -63, -1, 0, 1, 63, 64, value - 3, value, value + 2}) {
      engine::SearchControl control(nullptr, engine::SearchControl::Clock::time_point::max(), 0);
      engine::EndgameSolver solver(table, control);
      const engine::SolvedMove solved = solver.SolveRoot(p, guess);
      QCOMPARE(solved.value, value);
      if (solved.move == engine::kPass) {
        QCOMPARE(engine::LegalMoves(p), engine::Bitboard{0});
      } else {
        QVERIFY(engine::LegalMoves(p) & engine::Bit(solved.move));
        QCOMPARE(-Minimax(engine::Play(p, solved.move)), value);
      }
    }
    table.Clear();
  }
}

// The estimate searches deeper than these endings go: every leaf is the
// game's end, so it is the value itself, for the side to move.
void EndgameTest::estimateIsExactNearTheEnd() {
  std::mt19937 random(8);
  engine::TranspositionTable table(12);
  for (int i = 0; i < 60; ++i) {
    const engine::Position p = engine_test::RandomEnding(random, 1 + i % 7);
    engine::SearchControl control(nullptr, engine::SearchControl::Clock::time_point::max(), 0);
    engine::EndgameSolver solver(table, control);
    QCOMPARE(solver.Estimate(p), Minimax(p) * engine::kDisc);
  }
}

// A value outside the window is only a bound, but a true one: on its side
// of the window and no further from the window than the value itself.
void EndgameTest::narrowWindowsGiveTrueBounds() {
  std::mt19937 random(44);
  engine::TranspositionTable table(12);
  for (int i = 0; i < 80; ++i) {
    const engine::Position p = engine_test::RandomEnding(random, 8 + i % 3);
    const int value = Minimax(p);
    const int alpha = static_cast<int>(random() % 40) - 20;
    const int beta = alpha + 1 + static_cast<int>(random() % 3);
    engine::SearchControl control(nullptr, engine::SearchControl::Clock::time_point::max(), 0);
    engine::EndgameSolver solver(table, control);
    const int bound = solver.Solve(p, alpha, beta);
    if (value <= alpha) {
      QVERIFY(bound <= alpha && bound >= value);
    } else if (value >= beta) {
      QVERIFY(bound >= beta && bound <= value);
    } else {
      QCOMPARE(bound, value);
    }
  }
}

// The last few squares have code of their own, entered only by null
// windows: around the value, and anywhere, each bound must be true.
void EndgameTest::lastSquaresGiveTrueBounds() {
  std::mt19937 random(6);
  engine::TranspositionTable table(10);
  for (int i = 0; i < 1200; ++i) {
    const engine::Position p = engine_test::RandomEnding(random, 1 + i % 7);
    const int value = Minimax(p);
    const int anywhere = static_cast<int>(random() % 129) - 64;
    for (int alpha : {value - 2, value - 1, value, value + 1, anywhere}) {
      engine::SearchControl control(nullptr, engine::SearchControl::Clock::time_point::max(), 0);
      engine::EndgameSolver solver(table, control);
      const int bound = solver.Solve(p, alpha, alpha + 1);
      if (value <= alpha) {
        QVERIFY(bound <= alpha && bound >= value);
      } else {
        QVERIFY(bound > alpha && bound <= value);
      }
    }
  }
}

// On boards with one empty square, the tables count what the flips turn:
// the mover's when there are any, else the opponent's.
void EndgameTest::lastMoveGainIsTheFlips() {
  std::mt19937_64 random(63);
  for (int i = 0; i < 200000; ++i) {
    const int square = static_cast<int>(random() % 64);
    const engine::Bitboard mine = random() & ~engine::Bit(square);
    const engine::Bitboard theirs = ~mine & ~engine::Bit(square);
    const int mine_turned = engine::Popcount(engine::Flips(mine, theirs, square));
    const int theirs_turned = engine::Popcount(engine::Flips(theirs, mine, square));
    const int gain = mine_turned    ? 2 * mine_turned + 1
                     : theirs_turned ? -2 * theirs_turned - 1
                                     : 0;
    QCOMPARE(engine::LastMoveGain(mine, square), gain);
  }
}

// Through random games to their end: a stone found stable stays its
// owner's until the last move.
void EndgameTest::stableStonesNeverTurn() {
  std::mt19937 random(5);
  int found = 0;
  for (int game = 0; game < 200; ++game) {
    engine::Position p = engine::StartPosition();
    engine::Bitboard stable_mine = 0, stable_theirs = 0;  // of the side to move
    while (!engine::IsGameOver(p)) {
      const engine::Bitboard occupied = p.player | p.opponent;
      stable_mine |= engine::StableStones(p.player, occupied);
      stable_theirs |= engine::StableStones(p.opponent, occupied);
      QCOMPARE(stable_mine & p.player, stable_mine);
      QCOMPARE(stable_theirs & p.opponent, stable_theirs);
      p = engine_test::PlayRandomMove(random, p);
      std::swap(stable_mine, stable_theirs);
    }
    found += engine::Popcount(stable_mine | stable_theirs);
    QCOMPARE(stable_mine & p.player, stable_mine);
    QCOMPARE(stable_theirs & p.opponent, stable_theirs);
  }
  QVERIFY(found > 200 * 20);
}

void EndgameTest::bothBuildsSearchTheSameTree_data() {
  QTest::addColumn<int>("empties");
  QTest::addColumn<int>("count");
  // The last squares, the unsorted search, the sorted one with the table,
  // and past the mark where the evaluation orders the moves.
  const std::pair<int, int> cases[] = {{3, 300}, {5, 300}, {7, 200}, {11, 60}, {16, 20}, {18, 4}};
  for (auto [empties, count] : cases) {
    QTest::addRow("%d empty", empties) << empties << count;
  }
}

// The same search in both: the same value, move and node count from the
// searcher, and the same bound from the solver in a random null window.
void EndgameTest::bothBuildsSearchTheSameTree() {
  if (!engine::Avx2SolverAvailable()) QSKIP("no AVX2 build on this processor");
  QFETCH(int, empties);
  QFETCH(int, count);
  std::mt19937 random(empties);
  for (int i = 0; i < count; ++i) {
    const engine::Position p = engine_test::RandomEnding(random, empties);
    const int alpha = static_cast<int>(random() % 129) - 64;
    engine::Result results[2];
    int bounds[2];
    for (bool avx2 : {false, true}) {
      BuildChoice choice(avx2);
      QCOMPARE(engine::Avx2SolverEnabled(), avx2);
      engine::Searcher searcher(14);
      results[avx2] = searcher.Solve(p);
      engine::TranspositionTable table(12);
      engine::SearchControl control(nullptr, engine::SearchControl::Clock::time_point::max(), 0);
      bounds[avx2] = engine::EndgameSolver(table, control).Solve(p, alpha, alpha + 1);
    }
    QCOMPARE(results[1].value, results[0].value);
    QCOMPARE(results[1].move, results[0].move);
    QCOMPARE(results[1].nodes, results[0].nodes);
    QCOMPARE(bounds[1], bounds[0]);
  }
}

QTEST_APPLESS_MAIN(EndgameTest)
#include "endgame_test.moc"
