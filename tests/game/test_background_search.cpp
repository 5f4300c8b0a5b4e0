// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's search on a thread of its own: a result comes back through
// the event loop, once; a search cancelled or replaced delivers nothing;
// the thread is joined whichever way the search ends.
#include <QtTest>
#include <memory>

#include "engine/engine.h"
#include "game/background_search.h"

namespace {

constexpr int kWaitMs = 60000;

engine::Limit Budget() {
  engine::Limit limit;
  limit.nodes = 2000;
  return limit;
}

// Only the stop flag ends it.
engine::Limit Endless() {
  engine::Limit limit;
  limit.depth = 60;
  return limit;
}

}  // namespace

class BackgroundSearchTest : public QObject {
  Q_OBJECT
 private slots:
  void resultComesBackOnceThroughTheEventLoop() {
    game::BackgroundSearch search(12);
    int calls = 0;
    engine::Result got;
    search.Start(engine::StartPosition(), Budget(), [&](const engine::Result& r) {
      ++calls;
      got = r;
    });
    QVERIFY(search.Running());
    QCOMPARE(calls, 0);  // never from the worker, never before the loop runs
    QVERIFY(QTest::qWaitFor([&] { return calls > 0; }, kWaitMs));
    QVERIFY(!search.Running());
    QVERIFY(engine::LegalMoves(engine::StartPosition()) & engine::Bit(got.move));
    QCoreApplication::processEvents();
    QCOMPARE(calls, 1);
  }

  void cancelledDeliversNothing() {
    game::BackgroundSearch search(12);
    int calls = 0;
    search.Start(engine::StartPosition(), Endless(), [&](const engine::Result&) { ++calls; });
    search.Cancel();  // joins: the worker has stopped when it returns
    QVERIFY(!search.Running());
    QCoreApplication::processEvents();
    QCOMPARE(calls, 0);
  }

  // The earlier request is cancelled by the later, whose result alone comes.
  void laterRequestReplacesTheEarlier() {
    game::BackgroundSearch search(12);
    QStringList calls;
    search.Start(engine::StartPosition(), Endless(), [&](const engine::Result&) { calls << "first"; });
    search.Start(engine::StartPosition(), Budget(), [&](const engine::Result&) { calls << "second"; });
    QVERIFY(QTest::qWaitFor([&] { return !calls.isEmpty(); }, kWaitMs));
    QCoreApplication::processEvents();
    QCOMPARE(calls, QStringList{"second"});
  }

  // A result posted but not yet delivered is dropped with the search.
  void destroyedWithAResultOnItsWay() {
    int calls = 0;
    {
      game::BackgroundSearch search(12);
      search.Start(engine::StartPosition(), Budget(), [&](const engine::Result&) { ++calls; });
    }
    {
      auto search = std::make_unique<game::BackgroundSearch>(12);
      search->Start(engine::StartPosition(), Endless(), [&](const engine::Result&) { ++calls; });
    }
    QCoreApplication::processEvents();
    QCOMPARE(calls, 0);
  }

  // A new search from inside the callback of the one before.
  void startedAgainFromItsCallback() {
    game::BackgroundSearch search(12);
    int calls = 0;
    std::function<void(const engine::Result&)> again = [&](const engine::Result&) {
      if (++calls < 3) search.Start(engine::StartPosition(), Budget(), again);
    };
    search.Start(engine::StartPosition(), Budget(), again);
    QVERIFY(QTest::qWaitFor([&] { return calls == 3; }, kWaitMs));
    QVERIFY(!search.Running());
  }
};

QTEST_GUILESS_MAIN(BackgroundSearchTest)
#include "test_background_search.moc"
