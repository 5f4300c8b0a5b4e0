// SPDX-License-Identifier: GPL-3.0-or-later
// Two copies of the game in one process, server and client over port 8000
// on loopback, each in fakes of its window: what each step tells the view,
// the ways a connection ends, and the server list. Runs in a network
// namespace of its own.
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "connection_steps.h"
#include "board/board_picture.h"
#include "game/game_parts.h"
#include "net/connection.h"
#include "net/messaging.h"
#include "game/turn_exchange.h"
#include "shown_game.h"

namespace {

using nettest::kAccepted;
using nettest::kConnected;
using nettest::On;

constexpr int kWait = 5000;

// The boxes it shows come each with the message line at that moment.
struct Player {
  std::unique_ptr<nettest::ShownGame> shown;

  // nullopt: no Shogi.txt at all.
  explicit Player(const std::optional<QByteArray>& list = QByteArray("127.0.0.1\r\n"))
      : shown(std::make_unique<nettest::ShownGame>(list)) {}
  nettest::ShownGame* operator->() { return shown.get(); }
  net::Connection& link() { return shown->link(); }
};

// サーバー / クライアント / 切断
QString Menus(Player& p) {
  return On(p->view.canConnect) + "/" + On(p->view.canConnect) + "/" + On(!p->view.canConnect);
}

// パス, 送信, メッセージ, 投了, 強さ
QString Game(Player& p) {
  return On(p->view.pass) + " " + On(p->view.send) + " " + On(p->view.messageMenu) + " " +
         On(p->view.resignMenu) + " " + On(p->view.strengthMenu);
}

bool ClockRuns(Player& p) { return p->view.clockRunning; }

sockaddr_in GamePort() {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(net::kGamePort);
  a.sin_addr.s_addr = inet_addr("127.0.0.1");
  return a;
}

// A plain blocking connect to port 8000: errno on failure, 0 on success.
int PlainConnect() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in a = GamePort();
  const int r = ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
  const int err = r == 0 ? 0 : errno;
  ::close(fd);
  return err;
}

}  // namespace

class ConnectionTest : public QObject {
  Q_OBJECT

  void Join(Player& server, Player& client) {
    server->Serve();
    QCOMPARE(server->view.messageLine, QString::fromUtf8("クライアント待受"));
    client->Join();
    QTRY_COMPARE_WITH_TIMEOUT(server->view.messageLine, QString::fromUtf8(kAccepted), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(client->view.messageLine, QString::fromUtf8(kConnected), kWait);
    // The two copies greet each other and settle the game: until every
    // message of that is read, a close finds unread bytes and goes out as
    // a reset, not the orderly close a player's 切断 makes.
    QVERIFY(QTest::qWaitFor([&] { return Quiet(server) && Quiet(client); }, kWait));
  }

  static bool Quiet(Player& p) {
    game::Parts& parts = game::PartsOf(p->game);
    return parts.Shared.Settled() && parts.Messaging.Awaited().empty();
  }

 private slots:
  void startsUnconnected() {
    Player p;
    QCOMPARE(Menus(p), QString("on/on/off"));
    QCOMPARE(Game(p), QString("off off off off off"));
    QCOMPARE(p->view.statusText, QString());
    QCOMPARE(p->view.messageLine, QString());
    QVERIFY(!p->game.PeerSocketOpen());
    QVERIFY(!p->game.Listening());
  }

  void connectsStepByStep() {
    Player a, b;
    game::PartsOf(a->game).State.TeCount = 7;
    game::PartsOf(b->game).State.TeCount = 7;
    game::PartsOf(b->game).State.StrongCount = 2;
    b->view.strengthChecked.fill(true);
    b->view.strengthEnabled.fill(false);

    a->Serve();
    QCOMPARE(a->view.statusText, QString("127.0.0.1"));
    QCOMPARE(a->view.messageLine, QString::fromUtf8("クライアント待受"));
    QCOMPARE(Menus(a), QString("off/off/on"));
    QCOMPARE(a->game.State().TeCount, 0);
    QVERIFY(a->game.Listening());
    QCOMPARE(a->game.State().Connected, false);

    QCOMPARE(b->view.serverAddress, QString("127.0.0.1"));
    b->Join();
    QCOMPARE(Menus(b), QString("off/off/on"));
    QCOMPARE(b->game.State().TeCount, 0);
    QCOMPARE(b->view.messageLine, QString());

    QTRY_COMPARE_WITH_TIMEOUT(a->view.messageLine, QString::fromUtf8(kAccepted), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(b->view.messageLine, QString::fromUtf8(kConnected), kWait);
    for (Player* p : {&a, &b}) {
      QCOMPARE(Menus(*p), QString("off/off/on"));
      QCOMPARE(Game(*p), QString("on on on on on"));
      QCOMPARE((*p)->game.State().Connected, true);
      QVERIFY((*p)->game.PeerSocketOpen());
      QVERIFY(!(*p)->game.Listening());
    }
    // Once connected, the status box tells whose turn it is: before the
    // first move, either player's.
    for (Player* p : {&a, &b}) QCOMPARE((*p)->view.statusText, QString::fromUtf8("あなたの番"));
    // Strength items up to StrongCount are offered again, the rest untouched.
    for (int i = 0; i < 6; ++i) {
      QCOMPARE(b->view.strengthEnabled[i], i <= 2);
      QCOMPARE(b->view.strengthChecked[i], i > 2);
    }
  }

  void secondClientRefused() {
    Player a, b;
    Join(a, b);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(PlainConnect(), ECONNREFUSED);
    QCOMPARE(a->game.State().Connected, true);
  }

  void disconnect_data() { nettest::AddLeaverRows(); }
  void disconnect() {
    QFETCH(bool, serverLeaves);
    Player a, b;
    Join(a, b);
    if (QTest::currentTestFailed()) return;
    Player& leaver = serverLeaves ? a : b;
    Player& stayer = serverLeaves ? b : a;
    for (Player* p : {&a, &b}) {
      (*p)->view.ClockStarted();
      (*p)->state.SendLock = true;
      (*p)->view.SetStatusText(QString::fromUtf8("あなたの番"));
      (*p)->view.strengthMenu = false;
    }

    leaver->Close();
    QCOMPARE(leaver->view.statusText, QString::fromUtf8("切断しました"));
    QCOMPARE(leaver->view.messageLine, QString());
    QCOMPARE(Menus(leaver), QString("on/on/off"));
    // パス and 送信 off; the game menus stay as they were.
    QCOMPARE(Game(leaver), QString("off off on on off"));
    QCOMPARE(leaver->game.State().Connected, false);
    QCOMPARE(leaver->game.State().SendLock, true);
    QVERIFY(!ClockRuns(leaver));
    QVERIFY(!leaver->game.PeerSocketOpen());

    QTRY_COMPARE_WITH_TIMEOUT(stayer->view.messageLine, QString("CLOSE"), kWait);
    QCOMPARE(stayer->view.statusText, QString::fromUtf8("あなたの番"));
    QCOMPARE(Menus(stayer), QString("on/on/off"));
    QCOMPARE(Game(stayer), QString("off off on on on"));
    QCOMPARE(stayer->game.State().Connected, false);
    QCOMPARE(stayer->game.State().SendLock, false);
    QVERIFY(!ClockRuns(stayer));
    QVERIFY(!stayer->game.PeerSocketOpen());
    QCOMPARE(stayer.link().CloseReason().error, QAbstractSocket::RemoteHostClosedError);

    // Both can play again.
    Join(a, b);
  }

  void resetIsTakenAsClose() {
    Player a, b;
    Join(a, b);
    if (QTest::currentTestFailed()) return;
    const linger hardClose{1, 0};
    QCOMPARE(::setsockopt(static_cast<int>(a.link().PeerDescriptor()), SOL_SOCKET, SO_LINGER,
                          &hardClose, sizeof hardClose),
             0);
    a->Close();
    QTRY_COMPARE_WITH_TIMEOUT(b->view.messageLine, QString("CLOSE"), kWait);
    // Qt reads a reset as the end of the stream.
    QCOMPARE(b.link().CloseReason().error, QAbstractSocket::RemoteHostClosedError);
    QCOMPARE(Menus(b), QString("on/on/off"));
    QCOMPARE(b->game.State().Connected, false);
    QVERIFY(!b->game.PeerSocketOpen());
  }

  // The peer is gone before this copy has read its close: the send that
  // finds it gone ends the connection.
  void sendAfterPeerGoneIsTakenAsClose() {
    Player a, b;
    Join(a, b);
    if (QTest::currentTestFailed()) return;
    a->Close();
    for (int i = 0; i < 3; ++i) {
      game::Send(b->parts.Context, net::CannedMessage{"x"});
    }
    QTRY_COMPARE_WITH_TIMEOUT(b->view.messageLine, QString("CLOSE"), kWait);
    QCOMPARE(b.link().CloseReason().error, QAbstractSocket::RemoteHostClosedError);
    QCOMPARE(b->game.State().Connected, false);
    QCOMPARE(Menus(b), QString("on/on/off"));
  }

  void bindFailureIsShown() {
    // Listening, so that even SO_REUSEADDR cannot share the port; the earlier
    // games' closed connections may still hold it in TIME_WAIT.
    const int squatter = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(squatter, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const sockaddr_in port = GamePort();
    QCOMPARE(::bind(squatter, reinterpret_cast<const sockaddr*>(&port), sizeof port), 0);
    QCOMPARE(::listen(squatter, 1), 0);
    Player a;
    a->Serve();
    ::close(squatter);
    QCOMPARE(a->boxes, QStringList{QString::fromUtf8("指定されたアドレスは使用中。|")});
    QCOMPARE(a->view.messageLine, QString::fromUtf8("BINDできません。"));
    QVERIFY(!a->game.Listening());
    QCOMPARE(Menus(a), QString("off/off/on"));
    a->Close();
    QCOMPARE(Menus(a), QString("on/on/off"));
  }

  // After the connection's cleanup no socket can be made: the server says
  // so, the client shows nothing, and either waits for 切断.
  void noSocket_data() {
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QString>("text2");
    QTest::newRow("server") << true << "127.0.0.1" << QString::fromUtf8("リスンソケット作成失敗");
    QTest::newRow("client") << false << "" << "";
  }
  void noSocket() {
    QFETCH(bool, server);
    Player p;
    game::PartsOf(p->game).State.TeCount = 3;
    p->game.Cleanup();
    server ? p->Serve() : p->Join();
    QTEST(p->view.statusText, "text1");
    QTEST(p->view.messageLine, "text2");
    QCOMPARE(Menus(p), QString("off/off/on"));
    QCOMPARE(p->game.State().TeCount, 0);
    QVERIFY(!p->game.Listening());
    QVERIFY(!p->game.PeerSocketOpen());
    QVERIFY(p->boxes.isEmpty());
    p->Close();
    QCOMPARE(Menus(p), QString("on/on/off"));
  }

  // A client waits, but no descriptor is left for it: the box names the
  // error, the listening socket is gone, and 切断 leads back.
  void acceptFailureIsShown() {
    Player a;
    a->Serve();
    QVERIFY(a->game.Listening());
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(client >= 0);
    const timeval bound{kWait / 1000, 0};  // the connect below waits no longer
    ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
    // Every descriptor below the lowest free one is in use, so with that as
    // the limit the accept finds none.
    const int lowestFree = ::open("/dev/null", O_RDONLY);
    ::close(lowestFree);
    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = static_cast<rlim_t>(lowestFree);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const sockaddr_in port = GamePort();
    const int connected = ::connect(client, reinterpret_cast<const sockaddr*>(&port), sizeof port);
    const bool shown = QTest::qWaitFor([&] { return !a->boxes.isEmpty(); }, kWait);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ::close(client);
    QCOMPARE(connected, 0);
    QVERIFY(shown);
    QCOMPARE(a->boxes,
             QStringList{QString::fromUtf8("利用可能なファイル番号が存在しない。|クライアント待受")});
    QVERIFY(!a->game.Listening());
    QVERIFY(!a->game.PeerSocketOpen());
    QCOMPARE(a->game.State().Connected, false);
    QCOMPARE(Menus(a), QString("off/off/on"));
    QCOMPARE(Game(a), QString("off off off off off"));
    QCOMPARE(PlainConnect(), ECONNREFUSED);
    a->Close();
    QCOMPARE(Menus(a), QString("on/on/off"));
  }

  void disconnectWhileListening() {
    Player a;
    a->Serve();
    QVERIFY(a->game.Listening());
    a->Close();
    QVERIFY(!a->game.Listening());
    QCOMPARE(a->view.statusText, QString::fromUtf8("切断しました"));
    QCOMPARE(a->view.messageLine, QString());
    QCOMPARE(Menus(a), QString("on/on/off"));
    QCOMPARE(PlainConnect(), ECONNREFUSED);
  }

  // The refusal is told in the message line; the menus stay as the client
  // command left them, so 切断 leads back to the unconnected state.
  void clientWithNobodyListening() {
    Player b;
    const QString before = Game(b);
    b->Join();
    QTRY_COMPARE_WITH_TIMEOUT(b->view.messageLine, QString::fromUtf8("接続が拒否された。"), kWait);
    QCOMPARE(Menus(b), QString("off/off/on"));
    QCOMPARE(Game(b), before);
    QCOMPARE(b->game.State().Connected, false);
    QVERIFY(b->boxes.isEmpty());
    b->Close();
    QCOMPARE(Menus(b), QString("on/on/off"));
    QVERIFY(!b->game.PeerSocketOpen());
    QCOMPARE(b->view.messageLine, QString());
  }

  // A pass sends its position and the pass notice back to back; the client
  // takes both and answers each.
  void positionAndPassCross() {
    Player a, b;
    Join(a, b);
    if (QTest::currentTestFailed()) return;
    QVERIFY(a->game.ShowPosition("0" + QString(",2").repeated(63).toStdString()));
    game::PartsOf(a->game).State.SendLock = true;
    a->view.SendAllowed(false);

    a->game.Pass();
    QTRY_COMPARE_WITH_TIMEOUT(b->boxes, QStringList{QString::fromUtf8("PASSです。|PASS")}, kWait);
    QCOMPARE(b->game.State().TeCount, 1);
    QCOMPARE(board_test::NameAt(b->game.Ban().board, 7, 7), board::kBlack);
    QCOMPARE(board_test::NameAt(b->game.Ban().board, 0, 0), board::kEmpty);
    QTRY_COMPARE_WITH_TIMEOUT(a->game.State().SendLock, false, kWait);
    QVERIFY(a->view.send);
  }

  void serverList_data() { nettest::AddServerListRows(); }
  void serverList() {
    QFETCH(std::optional<QByteArray>, file);
    QFETCH(QStringList, items);
    Player p(file);
    QCOMPARE(p->view.serverList, items);
    QCOMPARE(p->view.serverAddress, items.isEmpty() ? QString() : items.first());
    QCOMPARE(p->view.messageLine, QString());
    QCOMPARE(Menus(p), QString("on/on/off"));
  }
};

QTEST_MAIN(ConnectionTest)
#include "test_connection.moc"
