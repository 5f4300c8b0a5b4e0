// SPDX-License-Identifier: GPL-3.0-or-later
// The router and the LAN as the session uses them, through a fake of both:
// what the status box shows while serving, when the forwarding and the
// announcement go, and the servers found on the LAN in the address list.
// Runs in a network namespace with only loopback.
#include <QtTest>

#include "two_copies.h"
#include "game/game_end.h"
#include "game/reach.h"

namespace {

using nettest::kWait;

// Every request in order; answers only when the test gives them.
class FakeReach : public game::Reach {
 public:
  explicit FakeReach(QStringList& log) : log_(log) {}
  void Map(quint16 port, const std::optional<QHostAddress>& v6) override {
    log_ << "map " + QString::number(port) + (v6 ? " pinhole " + v6->toString() : QString());
  }
  void Unmap() override { log_ << "unmap"; }
  void Announce(quint16 port) override { log_ << "announce " + QString::number(port); }
  void Withdraw() override { log_ << "withdraw"; }
  void Browse(bool on) override { log_ << (on ? "browse" : "no browse"); }

 private:
  QStringList& log_;
};

// A copy with a fake reach; the log outlives the copy, to show its end.
struct Reached {
  QStringList log;
  FakeReach* reach = nullptr;
  nettest::Copy copy = nettest::MakeCopy();

  Reached() {
    auto r = std::make_unique<FakeReach>(log);
    reach = r.get();
    copy->game.SetReach(std::move(r));
  }
};

lan::FoundServer Server(const QString& name, const QString& address) {
  lan::FoundServer s;
  s.serviceName = name;
  s.hostName = name + ".local";
  s.addresses = QStringList{address};
  s.port = 8000;
  return s;
}

}  // namespace

class TestReachSession : public QObject {
  Q_OBJECT

 private slots:
  // The router's address is the one to tell a friend, the own one stays in
  // the tooltip; without an answer the box is as it always was.
  void servingShowsTheRoutersAddressOnceMapped_data() {
    QTest::addColumn<bool>("routerAnswers");
    QTest::addColumn<QString>("status");
    QTest::newRow("router answers") << true << "203.0.113.7";
    QTest::newRow("no router") << false << "127.0.0.1";
  }
  void servingShowsTheRoutersAddressOnceMapped() {
    QFETCH(bool, routerAnswers);
    QFETCH(QString, status);
    Reached a;
    a.copy->Serve();
    QCOMPARE(a.log, (QStringList{"browse", "map 8000", "announce 8000"}));
    QCOMPARE(a.copy->view.statusText, QStringLiteral("127.0.0.1"));
    if (routerAnswers) a.reach->mapped(QStringLiteral("203.0.113.7"));
    QCOMPARE(a.copy->view.statusText, status);
    QCOMPARE(a.copy->view.statusToolTip, QString::fromUtf8("この機械のアドレス：127.0.0.1"));
    QCOMPARE(a.copy->view.messageLine, QString::fromUtf8("クライアント待受"));
    QVERIFY(a.copy->host.boxes.isEmpty());
  }

  // 切断 lets go of the forwarding and the announcement, and looks for
  // servers again; a late answer of the router changes nothing then.
  void disconnectUnmapsAndWithdraws() {
    Reached a;
    a.copy->Serve();
    a.log.clear();
    a.copy->Close();
    QCOMPARE(a.log, (QStringList{"unmap", "withdraw", "browse"}));
    a.reach->mapped(QStringLiteral("203.0.113.7"));
    QCOMPARE(a.copy->view.statusText, QString::fromUtf8("切断しました"));
    QCOMPARE(a.copy->view.statusToolTip, QString());
  }

  // Once a client is in, the box shows the game, whatever the router says;
  // the game's end lets go of the forwarding, the announcement stays.
  void aClientInThenTheGameEnds() {
    Reached a;
    nettest::Copy b = nettest::MakeCopy();
    a.copy->Serve();
    b->view.serverAddress = "127.0.0.1";
    b->Join();
    QVERIFY(QTest::qWaitFor([&] { return a.copy->state.Connected && b->state.Connected; }, kWait));
    QCOMPARE(a.log.last(), QStringLiteral("no browse"));
    const QString shown = a.copy->view.statusText;
    a.reach->mapped(QStringLiteral("203.0.113.7"));
    QCOMPARE(a.copy->view.statusText, shown);
    a.log.clear();
    a.copy->game.Resign();
    QVERIFY(a.copy->state.GameOver);
    QCOMPARE(a.log, QStringList{"unmap"});
  }

  // A game against no client (none joined) leaves the forwarding alone.
  void gameOverWithoutAClientKeepsTheMapping() {
    Reached a;
    a.copy->Serve();
    a.log.clear();
    game::EndGame(a.copy->parts.Context);
    QCOMPARE(a.log, QStringList());
  }

  // The servers found follow Shogi.txt's entries under their display names,
  // and choosing one joins its address.
  void foundServersAreListedAndJoined() {
    nettest::Copy a = nettest::MakeCopy();
    a->Serve();
    Reached b;
    QCOMPARE(b.copy->view.serverList, QStringList{"127.0.0.1"});
    const lan::FoundServer found = Server(QStringLiteral("hosta"), QStringLiteral("127.0.0.1"));
    b.reach->serversChanged({found, Server(QStringLiteral("hostb"), QStringLiteral("::1"))});
    QCOMPARE(b.copy->view.foundServers,
             (QStringList{QString::fromUtf8("hosta（127.0.0.1）"), QString::fromUtf8("hostb（::1）")}));
    b.copy->view.serverAddress = found.DisplayName();
    b.copy->Join();
    QVERIFY(QTest::qWaitFor([&] { return a->state.Connected && b.copy->state.Connected; }, kWait));
    QCOMPARE(b.copy->view.messageLine, QString::fromUtf8("サーバーと接続が完了しました。"));
    b.reach->serversChanged({});
    QCOMPARE(b.copy->view.foundServers, QStringList());
  }

  // A server reached over IPv6 is greeted by its IPv6 address.
  void ipv6ClientIsShownByItsAddress() {
    nettest::Copy a = nettest::MakeCopy(), b = nettest::MakeCopy();
    a->Serve();
    b->view.serverAddress = "[::1]";
    b->Join();
    QVERIFY(QTest::qWaitFor([&] { return a->state.Connected && b->state.Connected; }, kWait));
    QVERIFY(a->view.lines.contains(QString::fromUtf8(" ::1が接続してきました。")));
  }
};

QTEST_GUILESS_MAIN(TestReachSession)
#include "test_reach_session.moc"
