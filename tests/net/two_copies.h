// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Two copies of the game in one process, each in fakes of its window, joined
// over loopback: one serves, the other joins, and the moves go by the
// window's own drop.
#include <QtTest>
#include <memory>

#include "boards.h"
#include "game/game_parts.h"
#include "shown_game.h"

namespace nettest {

inline constexpr int kWait = 10000;  // ms

using Copy = std::unique_ptr<nettest::ShownGame>;

inline Copy MakeCopy(bool speaks = true) {
  Copy c = std::make_unique<nettest::ShownGame>(QByteArray("127.0.0.1\r\n"));
  c->parts.Shared.SetSpoken(speaks);
  return c;
}

// a serves; b is a copy that shares the game, or one that answers as the
// original program does.
struct Table {
  Copy a = MakeCopy();
  Copy b;
  bool shared;

  explicit Table(bool sharedPeer) : b(MakeCopy(sharedPeer)), shared(sharedPeer) {}

  // Both are in; copies that share the game agree on it, and nothing either
  // sent awaits an answer.
  bool Connect(bool aServes = true) {
    nettest::ShownGame& server = aServes ? *a : *b;
    nettest::ShownGame& client = aServes ? *b : *a;
    server.Serve();
    client.view.serverAddress = "127.0.0.1";
    client.Join();
    return QTest::qWaitFor([this] { return a->state.Connected && b->state.Connected && Quiet(); },
                           kWait);
  }
  bool Quiet() {
    if (!shared) return a->parts.Messaging.Awaited().empty();
    return a->parts.Shared.Settled() && b->parts.Shared.Settled() &&
           a->parts.Messaging.Awaited().empty() && b->parts.Messaging.Awaited().empty();
  }
  bool Disconnect(nettest::ShownGame& leaver) {
    leaver.Close();
    return QTest::qWaitFor([this] { return !a->state.Connected && !b->state.Connected; }, kWait);
  }
};

// One stone from `mover`, taken over by `other`.
inline bool Play(nettest::ShownGame& mover, nettest::ShownGame& other) {
  const auto cell = LegalMove(mover.game.Ban().board, mover.state.MyColour);
  if (!cell || !mover.state.MyTurn) return false;
  const int move = mover.state.TeCount + 1;
  if (!mover.Drop(*cell) || mover.state.TeCount != move) return false;
  return QTest::qWaitFor([&] { return other.state.TeCount == move && other.state.MyTurn; }, kWait);
}

inline bool PlayMoves(Table& t, int moves) {
  for (int i = 0; i < moves; ++i) {
    const bool aMoves = t.a->state.MyTurn && (!t.b->state.MyTurn || t.a->state.TeCount % 2 == 0);
    if (!(aMoves ? Play(*t.a, *t.b) : Play(*t.b, *t.a))) return false;
  }
  return true;
}

// The two copies hold one game: the same move, each board the other's
// turned half round, one colour each, one to move.
inline void ExpectOneGame(nettest::ShownGame& a, nettest::ShownGame& b) {
  QCOMPARE(a.state.TeCount, b.state.TeCount);
  QVERIFY(TurnedHalfRound(a.game.Ban().board, b.game.Ban().board));
  if (a.state.PeerShared) QCOMPARE(a.state.GameId, b.state.GameId);
  QCOMPARE(a.state.GameOver, b.state.GameOver);
  if (a.state.TeCount == 0) return;
  QVERIFY(a.state.MyColour != b.state.MyColour);
  QVERIFY(a.state.MyTurn != b.state.MyTurn);
  QCOMPARE(a.tray, QString::fromStdString(board::PieceName(a.state.MyColour)));
  QCOMPARE(b.tray, QString::fromStdString(board::PieceName(b.state.MyColour)));
}

inline bool AtStart(nettest::ShownGame& p) {
  return p.state.TeCount == 0 && p.game.Ban().board == board::Board::Initial();
}

inline void AddPeerRows() {
  QTest::addColumn<bool>("shared");
  QTest::newRow("shared peer") << true;
  QTest::newRow("original peer") << false;
}

}  // namespace nettest
