// Two copies of the game in one process, server and client over port 8000
// on loopback: the texts and menus of each step, the ways a connection ends,
// and the server list. Runs in a network namespace of its own.
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <optional>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "mainwindow/form1.h"
#include "mainwindow/window_parts.h"
#include "mainwindow/timer_interval.h"
#include "net/connection.h"
#include "net/messaging.h"
#include "net/turn_exchange.h"

using window_parts::Of;

using mainwindow::Form1;

Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

constexpr int kWait = 5000;

// Every socket notification that reaches a window, in order.
class NotifyLog : public QObject {
 public:
  std::vector<uint32_t> lParams;
  bool Has(uint32_t event, bool withError) const {
    return std::any_of(lParams.begin(), lParams.end(), [&](uint32_t l) {
      return platform::WSAGETSELECTEVENT(l) == event &&
             (platform::WSAGETSELECTERROR(l) != 0) == withError;
    });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == platform::SockNotifyEvent::type()) {
      lParams.push_back(static_cast<platform::SockNotifyEvent*>(e)->lParam());
    }
    return QObject::eventFilter(watched, e);
  }
};

struct Player {
  QTemporaryDir dir;
  QStringList boxes;  // each text with the message line at that moment
  NotifyLog log;  // outlives the window it watches
  std::unique_ptr<Form1> form;

  // nullopt: no Shogi.txt at all.
  explicit Player(std::optional<QByteArray> list = QByteArray("127.0.0.1\r\n")) {
    if (list) {
      QFile f(dir.filePath("Shogi.txt"));
      if (f.open(QIODevice::WriteOnly)) f.write(*list);
    }
    mainwindow::Form1Options o;
    o.programDir = dir.path();
    o.messageBox = [this](const QString& t) { boxes << t + "|" + Of(*form).Text2->text(); };
    o.inputBox = [](const QString&) { return QString(); };
    form = std::make_unique<Form1>(o);
    Of(*form).BanHwnd->installEventFilter(&log);
  }
  Form1* operator->() { return form.get(); }
  net::Connection& link() { return *form->game().Connection; }
};

QString On(bool b) { return b ? "on" : "off"; }

// サーバー / クライアント / 切断
QString Menus(Player& p) {
  return On(Of(*p.form).mnuServer->isEnabled()) + "/" + On(Of(*p.form).mnuClient->isEnabled()) + "/" +
         On(Of(*p.form).mnuClose->isEnabled());
}

// パス, 送信, メッセージ, 投了, 強さ
QString Game(Player& p) {
  return On(Of(*p.form).Command1->isEnabled()) + " " + On(Of(*p.form).Command5->isEnabled()) + " " +
         On(Of(*p.form).mnuM->menuAction()->isEnabled()) + " " + On(Of(*p.form).mnuTEnd->menuAction()->isEnabled()) +
         " " + On(Of(*p.form).mnuStrong->menuAction()->isEnabled());
}

bool ClockRuns(Player& p) { return mainwindow::TimerInterval(Of(*p.form).Timer1) != 0; }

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

const char* const kAccepted = " 127. 0. 0. 1が接続してきました。";
const char* const kConnected = "サーバーと接続が完了しました。";

}  // namespace

class ConnectionTest : public QObject {
  Q_OBJECT

  void Show(Player& p) {
    p->show();
    QTRY_VERIFY_WITH_TIMEOUT(p->internals().painted, kWait);
  }

  void Join(Player& server, Player& client) {
    Show(server);
    Show(client);
    Of(*server.form).mnuServer->trigger();
    QCOMPARE(Of(*server.form).Text2->text(), QString::fromUtf8("クライアント待受"));
    Of(*client.form).mnuClient->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(Of(*server.form).Text2->text(), QString::fromUtf8(kAccepted), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(Of(*client.form).Text2->text(), QString::fromUtf8(kConnected), kWait);
  }

 private slots:
  void startsUnconnected() {
    Player p;
    Show(p);
    QCOMPARE(Menus(p), QString("on/on/off"));
    QCOMPARE(Game(p), QString("off off off off off"));
    QCOMPARE(Of(*p.form).Text1->text(), QString());
    QCOMPARE(Of(*p.form).Text2->text(), QString());
    QCOMPARE(p.link().PeerSock, 0);
    QCOMPARE(p.link().ListenSock, 0);
  }

  void connectsStepByStep() {
    Player a, b;
    Show(a);
    Show(b);
    a->game().State.TeCount = 7;
    b->game().State.TeCount = 7;
    b->game().State.StrongCount = 2;
    for (QAction* item : Of(*b.form).mnuSrtrong) {
      item->setChecked(true);
      item->setEnabled(false);
    }

    Of(*a.form).mnuServer->trigger();
    QCOMPARE(Of(*a.form).Text1->text(), QString("127.0.0.1"));
    QCOMPARE(Of(*a.form).Text2->text(), QString::fromUtf8("クライアント待受"));
    QCOMPARE(Menus(a), QString("off/off/on"));
    QCOMPARE(a->game().State.TeCount, 0);
    QVERIFY(a.link().ListenSock != 0);
    QCOMPARE(a->game().State.Connected, false);

    QCOMPARE(Of(*b.form).Combo1->currentText(), QString("127.0.0.1"));
    Of(*b.form).mnuClient->trigger();
    QCOMPARE(Menus(b), QString("off/off/on"));
    QCOMPARE(b->game().State.TeCount, 0);
    QCOMPARE(Of(*b.form).Text2->text(), QString());

    QTRY_COMPARE_WITH_TIMEOUT(Of(*a.form).Text2->text(), QString::fromUtf8(kAccepted), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(Of(*b.form).Text2->text(), QString::fromUtf8(kConnected), kWait);
    for (Player* p : {&a, &b}) {
      QCOMPARE(Menus(*p), QString("off/off/on"));
      QCOMPARE(Game(*p), QString("on on on on on"));
      QCOMPARE((*p)->game().State.Connected, true);
      QVERIFY(p->link().PeerSock != 0);
      QCOMPARE(p->link().ListenSock, 0);
    }
    QCOMPARE(Of(*a.form).Text1->text(), QString("127.0.0.1"));
    // Strength items up to StrongCount are offered again, the rest untouched.
    for (int i = 0; i < 6; ++i) {
      QCOMPARE(Of(*b.form).mnuSrtrong[i]->isEnabled(), i <= 2);
      QCOMPARE(Of(*b.form).mnuSrtrong[i]->isChecked(), i > 2);
    }
  }

  void secondClientRefused() {
    Player a, b;
    Join(a, b);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(PlainConnect(), ECONNREFUSED);
    QCOMPARE(a->game().State.Connected, true);
  }

  void disconnect_data() {
    QTest::addColumn<bool>("serverLeaves");
    QTest::newRow("server leaves") << true;
    QTest::newRow("client leaves") << false;
  }
  void disconnect() {
    QFETCH(bool, serverLeaves);
    Player a, b;
    Join(a, b);
    if (QTest::currentTestFailed()) return;
    Player& leaver = serverLeaves ? a : b;
    Player& stayer = serverLeaves ? b : a;
    for (Player* p : {&a, &b}) {
      mainwindow::SetTimerInterval(Of(*p->form).Timer1, 1000);
      (*p)->game().State.SendLock = true;
      Of(*p->form).Text1->setText(QString::fromUtf8("あなたの番"));
      Of(*p->form).mnuStrong->menuAction()->setEnabled(false);
    }

    Of(*leaver.form).mnuClose->trigger();
    QCOMPARE(Of(*leaver.form).Text1->text(), QString::fromUtf8("切断しました"));
    QCOMPARE(Of(*leaver.form).Text2->text(), QString());
    QCOMPARE(Menus(leaver), QString("on/on/off"));
    // パス and 送信 off; the game menus stay as they were.
    QCOMPARE(Game(leaver), QString("off off on on off"));
    QCOMPARE(leaver->game().State.Connected, false);
    QCOMPARE(leaver->game().State.SendLock, true);
    QVERIFY(!ClockRuns(leaver));
    QCOMPARE(leaver.link().PeerSock, 0);

    QTRY_COMPARE_WITH_TIMEOUT(Of(*stayer.form).Text2->text(), QString("CLOSE"), kWait);
    QCOMPARE(Of(*stayer.form).Text1->text(), QString::fromUtf8("あなたの番"));
    QCOMPARE(Menus(stayer), QString("on/on/off"));
    QCOMPARE(Game(stayer), QString("off off on on on"));
    QCOMPARE(stayer->game().State.Connected, false);
    QCOMPARE(stayer->game().State.SendLock, false);
    QVERIFY(!ClockRuns(stayer));
    QCOMPARE(stayer.link().PeerSock, 0);
    QVERIFY(stayer.log.Has(platform::FD_CLOSE, false));

    // Both can play again.
    Join(a, b);
  }

  void resetIsTakenAsClose() {
    Player a, b;
    Join(a, b);
    if (QTest::currentTestFailed()) return;
    const linger hardClose{1, 0};
    QCOMPARE(a->game().Sockets.setsockopt(a.link().PeerSock, SOL_SOCKET, SO_LINGER, &hardClose,
                                          sizeof hardClose),
             0);
    Of(*a.form).mnuClose->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(Of(*b.form).Text2->text(), QString("CLOSE"), kWait);
    QVERIFY(b.log.Has(platform::FD_CLOSE, true));
    QCOMPARE(Menus(b), QString("on/on/off"));
    QCOMPARE(b->game().State.Connected, false);
    QCOMPARE(b.link().PeerSock, 0);
  }

  // The peer is gone before this copy has read its close: the send that
  // finds it gone ends the connection.
  void sendAfterPeerGoneIsTakenAsClose() {
    Player a, b;
    Join(a, b);
    if (QTest::currentTestFailed()) return;
    Of(*a.form).mnuClose->trigger();
    for (int i = 0; i < 3; ++i) {
      b->game().State.OutMsg = "SYOUGI_MSG6:x";
      b->game().Messaging->SendMsg();
    }
    QTRY_COMPARE_WITH_TIMEOUT(Of(*b.form).Text2->text(), QString("CLOSE"), kWait);
    // The orderly close would have come without an error code.
    QVERIFY(b.log.Has(platform::FD_CLOSE, true));
    QCOMPARE(b->game().State.Connected, false);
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
    Show(a);
    Of(*a.form).mnuServer->trigger();
    ::close(squatter);
    QCOMPARE(a.boxes, QStringList{QString::fromUtf8("指定されたアドレスは使用中。|")});
    QCOMPARE(Of(*a.form).Text2->text(), QString::fromUtf8("BINDできません。"));
    QCOMPARE(a.link().ListenSock, 0);
    QCOMPARE(Menus(a), QString("off/off/on"));
    Of(*a.form).mnuClose->trigger();
    QCOMPARE(Menus(a), QString("on/on/off"));
  }

  // Without the socket layer no socket can be made: the server says so,
  // the client shows nothing, and either waits for 切断.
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
    Show(p);
    p->game().State.TeCount = 3;
    p->game().Sockets.WSACleanup();
    (server ? Of(*p.form).mnuServer : Of(*p.form).mnuClient)->trigger();
    QTEST(Of(*p.form).Text1->text(), "text1");
    QTEST(Of(*p.form).Text2->text(), "text2");
    QCOMPARE(Menus(p), QString("off/off/on"));
    QCOMPARE(p->game().State.TeCount, 0);
    QCOMPARE(p.link().ListenSock, 0);
    QCOMPARE(p.link().PeerSock, 0);
    QVERIFY(p.boxes.isEmpty());
    Of(*p.form).mnuClose->trigger();
    QCOMPARE(Menus(p), QString("on/on/off"));
  }

  // A client waits, but no descriptor is left for it: the box names the
  // error, the listening socket is gone, and 切断 leads back.
  void acceptFailureIsShown() {
    Player a;
    Show(a);
    Of(*a.form).mnuServer->trigger();
    QVERIFY(a.link().ListenSock != 0);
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
    const bool shown = QTest::qWaitFor([&] { return !a.boxes.isEmpty(); }, kWait);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ::close(client);
    QCOMPARE(connected, 0);
    QVERIFY(shown);
    QCOMPARE(a.boxes,
             QStringList{QString::fromUtf8("利用可能なファイル番号が存在しない。|クライアント待受")});
    QCOMPARE(a.link().ListenSock, 0);
    QCOMPARE(a.link().PeerSock, 0);
    QCOMPARE(a->game().State.Connected, false);
    QCOMPARE(Menus(a), QString("off/off/on"));
    QCOMPARE(Game(a), QString("off off off off off"));
    QCOMPARE(PlainConnect(), ECONNREFUSED);
    Of(*a.form).mnuClose->trigger();
    QCOMPARE(Menus(a), QString("on/on/off"));
  }

  void disconnectWhileListening() {
    Player a;
    Show(a);
    Of(*a.form).mnuServer->trigger();
    QVERIFY(a.link().ListenSock != 0);
    Of(*a.form).mnuClose->trigger();
    QCOMPARE(a.link().ListenSock, 0);
    QCOMPARE(Of(*a.form).Text1->text(), QString::fromUtf8("切断しました"));
    QCOMPARE(Of(*a.form).Text2->text(), QString());
    QCOMPARE(Menus(a), QString("on/on/off"));
    QCOMPARE(PlainConnect(), ECONNREFUSED);
  }

  // The refusal is told in the message line; the menus stay as the client
  // command left them, so 切断 leads back to the unconnected state.
  void clientWithNobodyListening() {
    Player b;
    Show(b);
    const QString before = Game(b);
    Of(*b.form).mnuClient->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(b.log.Has(platform::FD_CONNECT, true), kWait);
    QCOMPARE(Of(*b.form).Text2->text(), QString::fromUtf8("接続が拒否された。"));
    QCOMPARE(Menus(b), QString("off/off/on"));
    QCOMPARE(Game(b), before);
    QCOMPARE(b->game().State.Connected, false);
    QVERIFY(b.boxes.isEmpty());
    Of(*b.form).mnuClose->trigger();
    QCOMPARE(Menus(b), QString("on/on/off"));
    QCOMPARE(b.link().PeerSock, 0);
    QCOMPARE(Of(*b.form).Text2->text(), QString());
  }

  // A pass sends its position and the pass notice back to back; the client
  // takes both and answers each.
  void positionAndPassCross() {
    Player a, b;
    Join(a, b);
    if (QTest::currentTestFailed()) return;
    a->game().Ban.BanString = "0" + QString(",2").repeated(63).toStdString();
    QVERIFY(window_parts::HostOf(*a.form).BanStart());
    a->game().State.SendLock = true;
    Of(*a.form).Command5->setEnabled(false);

    a->game().Turns->Command1_Click();
    QTRY_COMPARE_WITH_TIMEOUT(b.boxes, QStringList{QString::fromUtf8("PASSです。|PASS")}, kWait);
    QCOMPARE(b->game().State.TeCount, 1);
    QCOMPARE(b->game().Ban.At(7, 7), board::kBlack);
    QCOMPARE(b->game().Ban.At(0, 0), board::kEmpty);
    QTRY_COMPARE_WITH_TIMEOUT(a->game().State.SendLock, false, kWait);
    QVERIFY(Of(*a.form).Command5->isEnabled());
  }

  void serverList_data() {
    QTest::addColumn<std::optional<QByteArray>>("file");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("one address") << std::optional<QByteArray>("127.0.0.1\r\n")
                                 << QStringList{"127.0.0.1"};
    QTest::newRow("two on one line") << std::optional<QByteArray>("10.0.0.1,host.example\r\n")
                                     << QStringList{"10.0.0.1", "host.example"};
    QTest::newRow("quoted items") << std::optional<QByteArray>("\"a b\"\r\nc\r\n")
                                  << QStringList{"a b", "c"};
    QTest::newRow("empty file") << std::optional<QByteArray>("") << QStringList{};
    QTest::newRow("no file") << std::optional<QByteArray>() << QStringList{};
  }
  void serverList() {
    QFETCH(std::optional<QByteArray>, file);
    QFETCH(QStringList, items);
    Player p(file);
    Show(p);
    QStringList got;
    for (int i = 0; i < Of(*p.form).Combo1->count(); ++i) got << Of(*p.form).Combo1->itemText(i);
    QCOMPARE(got, items);
    QCOMPARE(Of(*p.form).Combo1->currentText(), items.isEmpty() ? QString() : items.first());
    QCOMPARE(Of(*p.form).Text2->text(), QString());
    QCOMPARE(Menus(p), QString("on/on/off"));
  }
};

QTEST_MAIN(ConnectionTest)
#include "test_connection.moc"
