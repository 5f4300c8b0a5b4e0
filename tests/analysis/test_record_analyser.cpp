// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis on its own thread: every position reported in order with the
// answer a searcher of the caller's own gives, the end reported once, and a
// stop or the destructor ending it soon in the middle of a long search.
#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

#include "analysis/record_analyser.h"
#include "record_lines.h"

using analysis::RecordAnalyser;
using namespace std::chrono_literals;

namespace {

// What the analysis thread reported, read by the test's thread.
struct Reports {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<RecordAnalyser::Progress> progress;
  int finishedCalls = 0;
  bool complete = false;

  RecordAnalyser::ProgressFunction OnProgress() {
    return [this](const RecordAnalyser::Progress& p) {
      std::lock_guard<std::mutex> lock(mutex);
      progress.push_back(p);
      changed.notify_all();
    };
  }
  RecordAnalyser::FinishedFunction OnFinished() {
    return [this](bool done) {
      std::lock_guard<std::mutex> lock(mutex);
      ++finishedCalls;
      complete = done;
      changed.notify_all();
    };
  }
  bool WaitFinished(std::chrono::seconds limit) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, limit, [this] { return finishedCalls > 0; });
  }
  bool WaitProgress(size_t count, std::chrono::seconds limit) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, limit, [&] { return progress.size() >= count; });
  }
};

// A game of `moves` lowest-square moves from the start, one line each,
// after a line that is no board (at once analysed, as having no value) and
// with another in the middle.
std::vector<analysis::RecordPosition> Record(int moves) {
  analysis_test::Board board = analysis_test::Start();
  std::vector<std::string> lines{"junk", analysis_test::Line(board)};
  bool black = true;
  for (int i = 0; i < moves; ++i) {
    const engine::Position p = black ? engine::Position{board.black, board.white}
                                     : engine::Position{board.white, board.black};
    if (engine::IsGameOver(p)) break;
    if (engine::LegalMoves(p) != 0) board = analysis_test::PlayFirst(board, black);
    black = !black;
    lines.push_back(analysis_test::Line(board));
    if (i == moves / 2) lines.push_back("junk");
  }
  return analysis::ReadRecord(lines);
}

engine::Limit Shallow() {
  engine::Limit limit;
  limit.depth = 4;
  limit.exact_empties = 10;
  return limit;
}

}  // namespace

class RecordAnalyserTest : public QObject {
  Q_OBJECT

 private slots:
  void everyPositionInOrder() {
    const auto positions = Record(12);
    Reports reports;
    {
      RecordAnalyser analyser(positions, Shallow(), reports.OnProgress(), reports.OnFinished());
      QVERIFY(reports.WaitFinished(60s));
    }
    QCOMPARE(reports.finishedCalls, 1);
    QVERIFY(reports.complete);
    QCOMPARE(reports.progress.size(), positions.size());
    // The same answers as the same searches made here, in the same order.
    engine::Searcher searcher(analysis::kTableBits);
    for (size_t i = 0; i < positions.size(); ++i) {
      const RecordAnalyser::Progress& p = reports.progress[i];
      QCOMPARE(p.line, int(i));
      QCOMPARE(p.done, int(i) + 1);
      QCOMPARE(p.total, int(positions.size()));
      const auto expected = analysis::Analyse(searcher, positions[i], Shallow());
      QCOMPARE(p.value.has_value(), expected.has_value());
      QCOMPARE(p.value.has_value(), positions[i].board);
      if (!expected) continue;
      QCOMPARE(p.value->black, expected->black);
      QCOMPARE(p.value->best, expected->best);
    }
  }

  // A search of 30 plies from the middle of a game does not end by itself
  // in the test's time: only the flag ends it.
  void stopEndsALongSearch() {
    engine::Limit deep;
    deep.depth = 30;
    Reports reports;
    RecordAnalyser analyser(Record(20), deep, reports.OnProgress(), reports.OnFinished());
    // The first line is quick; the search of the next has begun.
    QVERIFY(reports.WaitProgress(1, 60s));
    analyser.Stop();
    QVERIFY(reports.WaitFinished(30s));
    QCOMPARE(reports.finishedCalls, 1);
    QVERIFY(!reports.complete);
    QCOMPARE(reports.progress.size(), size_t(1));
  }

  void destructorStopsAndWaits() {
    engine::Limit deep;
    deep.depth = 30;
    Reports reports;
    auto analyser = std::make_unique<RecordAnalyser>(Record(20), deep, reports.OnProgress(),
                                                     reports.OnFinished());
    QVERIFY(reports.WaitProgress(1, 60s));
    auto gone = std::async(std::launch::async, [&] { analyser.reset(); });
    QVERIFY(gone.wait_for(30s) == std::future_status::ready);
    // Once it is gone, the thread has said its last.
    std::lock_guard<std::mutex> lock(reports.mutex);
    QCOMPARE(reports.finishedCalls, 1);
    QVERIFY(!reports.complete);
  }

  void emptyRecordFinishesAtOnce() {
    Reports reports;
    RecordAnalyser analyser({}, Shallow(), reports.OnProgress(), reports.OnFinished());
    QVERIFY(reports.WaitFinished(30s));
    QVERIFY(reports.complete);
    QVERIFY(reports.progress.empty());
  }
};

QTEST_MAIN(RecordAnalyserTest)
#include "test_record_analyser.moc"
