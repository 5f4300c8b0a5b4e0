// SPDX-License-Identifier: GPL-3.0-or-later
// The search as the window will use it: a legal move at every level, a pass
// when there is none, an exact value once it sees the end, an answer soon
// after the stop flag or the time limit, and levels that play differently
// and in order of strength.

#include <QtTest>

#include <chrono>
#include <thread>

#include "engine/engine.h"
#include "random_positions.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The level's own limit with its clock taken away and a node budget put in
// its place, so that a game between levels is the same on every run and on
// any machine.
engine::Limit Reproducible(int level, uint64_t nodes) {
  engine::Limit limit = engine::LevelLimit(level);
  limit.seconds = 0;
  limit.nodes = nodes;
  return limit;
}

// A whole game; black plays `black`, white `white`. The final disc margin
// for black, and the moves.
std::pair<int, std::vector<int>> PlayGame(const engine::Limit& black, const engine::Limit& white) {
  engine::Searcher black_searcher(16), white_searcher(16);
  engine::Position p = engine::StartPosition();
  std::vector<int> moves;
  bool black_to_move = true;
  while (!engine::IsGameOver(p)) {
    engine::Searcher& searcher = black_to_move ? black_searcher : white_searcher;
    const engine::Result result = searcher.Think(p, black_to_move ? black : white);
    moves.push_back(result.move);
    p = result.move == engine::kPass ? engine::Pass(p) : engine::Play(p, result.move);
    black_to_move = !black_to_move;
  }
  const int margin = engine::FinalScore(p);
  return {black_to_move ? margin : -margin, moves};
}

bool IsLegal(const engine::Position& p, int move) {
  if (move == engine::kPass) return engine::LegalMoves(p) == 0;
  return move >= 0 && move < 64 && (engine::LegalMoves(p) & engine::Bit(move));
}

}  // namespace

class SearchTest : public QObject {
  Q_OBJECT

 private slots:
  void legalMoveAtEveryLevel_data();
  void legalMoveAtEveryLevel();
  void passAndGameOver();
  void searchedToTheEndIsExact();
  void stopFlagEndsTheSearch();
  void raisedFlagStillGivesAMove();
  void timeLimitIsKept();
  void topLevelBeatsTheLowest();
  void forgottenSearcherIsNew();
};

void SearchTest::legalMoveAtEveryLevel_data() {
  QTest::addColumn<int>("level");
  for (int level = engine::kLowestLevel; level <= engine::kHighestLevel; ++level) {
    QTest::addRow("level %d", level) << level;
  }
}

void SearchTest::legalMoveAtEveryLevel() {
  QFETCH(int, level);
  std::mt19937 random(level);
  engine::Searcher searcher(14);
  for (int i = 0; i < 24; ++i) {
    const engine::Position p = engine_test::RandomGame(random, static_cast<int>(random() % 58));
    if (engine::IsGameOver(p)) continue;
    const engine::Result result = searcher.Think(p, Reproducible(level, 20000));
    QVERIFY(IsLegal(p, result.move));
    QVERIFY(result.value >= -64 && result.value <= 64);
  }
}

void SearchTest::passAndGameOver() {
  // Black on b1 has no move against white's corner; white takes c1 behind
  // it: the answer is a pass, valued as white's game from black's side.
  const engine::Position blocked{engine::Bit(1), engine::Bit(0)};
  engine::Searcher searcher(10);
  QCOMPARE(engine::LegalMoves(blocked), engine::Bitboard{0});
  const engine::Result pass = searcher.Think(blocked, engine::LevelLimit(3));
  QCOMPARE(pass.move, engine::kPass);
  // White wins 3 to 0, and the 61 empty squares go to it.
  QCOMPARE(pass.value, -64);

  const engine::Position over{engine::Bit(0) | engine::Bit(9), 0};
  const engine::Result end = searcher.Think(over, engine::LevelLimit(1));
  QCOMPARE(end.move, engine::kPass);
  QCOMPARE(end.value, engine::FinalScore(over));
  QVERIFY(end.exact);
}

// A depth that reaches every end is as exact as the solver.
void SearchTest::searchedToTheEndIsExact() {
  std::mt19937 random(11);
  engine::Searcher searcher(14);
  for (int i = 0; i < 20; ++i) {
    const engine::Position p = engine_test::RandomEnding(random, 8);
    if (engine::IsGameOver(p) || engine::LegalMoves(p) == 0) continue;
    engine::Limit limit;
    limit.depth = engine::EmptyCount(p);
    const engine::Result searched = searcher.Think(p, limit);
    const engine::Result solved = searcher.Solve(p);
    QVERIFY(searched.exact);
    QCOMPARE(searched.value, solved.value);
    QVERIFY(IsLegal(p, searched.move));
  }
}

// After Forget, a solve is a new Searcher's node for node, though the same
// position was just solved and a game searched, whose table and history of
// cutoffs would otherwise answer most of it.
void SearchTest::forgottenSearcherIsNew() {
  std::mt19937 random(16);
  const engine::Position p = engine_test::RandomEnding(random, 16);
  engine::Searcher fresh(14), used(14);
  const engine::Result first = fresh.Solve(p);
  used.Think(engine_test::RandomGame(random, 24), engine::LevelLimit(4));
  const engine::Result remembered = used.Solve(p);
  QVERIFY(remembered.nodes < first.nodes);
  used.Forget();
  const engine::Result again = used.Solve(p);
  QCOMPARE(again.nodes, first.nodes);
  QCOMPARE(again.value, first.value);
  QCOMPARE(again.move, first.move);
}

void SearchTest::stopFlagEndsTheSearch() {
  std::mt19937 random(3);
  const engine::Position p = engine_test::RandomGame(random, 20);
  engine::Searcher searcher(16);
  std::atomic<bool> stop{false};
  engine::Limit unlimited;  // 60 plies: far beyond what ends on its own
  const Clock::time_point start = Clock::now();
  std::thread raiser([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop = true;
  });
  const engine::Result result = searcher.Think(p, unlimited, &stop);
  raiser.join();
  QVERIFY(result.stopped);
  QVERIFY(IsLegal(p, result.move));
  QVERIFY2(SecondsSince(start) < 20, "the search went on long after the flag");
}

void SearchTest::raisedFlagStillGivesAMove() {
  std::mt19937 random(4);
  const engine::Position p = engine_test::RandomGame(random, 30);
  engine::Searcher searcher(12);
  const std::atomic<bool> stop{true};
  const engine::Result result = searcher.Solve(p, &stop);
  QVERIFY(result.stopped);
  QVERIFY(!result.exact);
  QVERIFY(IsLegal(p, result.move));
}

void SearchTest::timeLimitIsKept() {
  std::mt19937 random(6);
  const engine::Position p = engine_test::RandomGame(random, 16);
  engine::Searcher searcher(16);
  engine::Limit limit;
  limit.seconds = 0.2;
  const Clock::time_point start = Clock::now();
  const engine::Result result = searcher.Think(p, limit);
  QVERIFY(IsLegal(p, result.move));
  QVERIFY(result.depth >= 1);
  QVERIFY2(SecondsSince(start) < 20, "the search went on long after its time");
}

// Two games, the top level once with each colour, against the lowest: it
// wins both, and a game played again is the same game.
void SearchTest::topLevelBeatsTheLowest() {
  const engine::Limit top = Reproducible(engine::kHighestLevel, 30000);
  const engine::Limit lowest = Reproducible(engine::kLowestLevel, 0);
  const auto [top_black, moves] = PlayGame(top, lowest);
  QVERIFY2(top_black > 0, qPrintable(QString::number(top_black)));
  const auto [top_white, white_moves] = PlayGame(lowest, top);
  QVERIFY2(top_white < 0, qPrintable(QString::number(top_white)));
  QCOMPARE(PlayGame(top, lowest).second, moves);
  // The lowest level is not the highest in disguise: its own games differ.
  QVERIFY(PlayGame(lowest, lowest).second != PlayGame(top, top).second);
}

QTEST_APPLESS_MAIN(SearchTest)
#include "search_test.moc"
