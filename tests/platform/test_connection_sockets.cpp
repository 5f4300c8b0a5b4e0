// SPDX-License-Identifier: GPL-3.0-or-later
// The connection on Qt's sockets, alone, over loopback on port 8000: what
// it tells its user and when, one client only, the end of a connection in
// each of its ways, the cap on unsent bytes, keepalive, and that nothing is
// heard of a socket after its close. The far end is another connection or a
// plain socket. Runs in a network namespace with only loopback.
#include <QtTest>

#include <csignal>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/connection.h"

namespace {

constexpr int kWait = 5000;

// Every event in order, failures with the text the players would see.
class Recorder : public net::ConnectionEvents {
 public:
  QStringList events;
  // The bytes read when the close came.
  qsizetype readAtClose = -1;
  const QByteArray* received = nullptr;

  void NoListener() override { events << "no listener"; }
  void BindFailed(const platform::SocketFailure& why) override {
    events << "bind failed: " + platform::SocketErrorText(why);
  }
  void ListenFailed() override { events << "listen failed"; }
  void Listening() override { events << "listening"; }
  void Accepted(const QHostAddress& peer) override { events << "accepted " + peer.toString(); }
  void AcceptFailed(const platform::SocketFailure& why) override {
    events << "accept failed: " + platform::SocketErrorText(why);
  }
  void Connected() override { events << "connected"; }
  void ConnectFailed(const platform::SocketFailure& why) override {
    events << "connect failed: " + platform::SocketErrorText(why);
  }
  void Closed() override {
    events << "closed";
    if (received) readAtClose = received->size();
  }
};

// One end: a connection, its events and everything its reader took.
struct End {
  Recorder log;
  net::Connection link{log};
  QByteArray received;
  int reads = 0;
  std::function<void()> duringRead;  // runs inside the reader, once

  End() {
    log.received = &received;
    link.Startup();
    link.SetReader([this] {
      ++reads;
      char buffer[64 * 1024];
      qint64 n;
      while ((n = link.Read(buffer, sizeof buffer)) > 0) received.append(buffer, int(n));
      if (auto once = std::exchange(duringRead, nullptr)) once();
    });
  }
  bool Has(const QString& event) const { return log.events.contains(event); }
};

sockaddr_in GamePort() {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(net::kGamePort);
  a.sin_addr.s_addr = inet_addr("127.0.0.1");
  return a;
}

// A plain blocking client of port 8000; -1 with errno when refused.
int PlainClient(int sndbuf = 0) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sndbuf) ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
  const sockaddr_in a = GamePort();
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

// A plain listener on port 8000 for a connection to join.
int PlainListener(int rcvbuf = 0) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (rcvbuf) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
  const sockaddr_in a = GamePort();
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 1) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int Option(qintptr fd, int level, int name) {
  int value = -1;
  socklen_t length = sizeof value;
  ::getsockopt(static_cast<int>(fd), level, name, &value, &length);
  return value;
}

}  // namespace

class TestConnectionSockets : public QObject {
  Q_OBJECT

  // A server and a client joined as the game joins them.
  void Join(End& server, End& client) {
    server.link.Listen("127.0.0.1");
    QCOMPARE(server.log.events, QStringList{"listening"});
    client.link.ConnectTo("127.0.0.1");
    QTRY_VERIFY_WITH_TIMEOUT(server.Has("accepted 127.0.0.1"), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(client.Has("connected"), kWait);
    server.log.events.clear();
    client.log.events.clear();
  }

  // A client of the serving `server` that the test holds as a plain socket.
  int PlainPeerOf(End& server, int sndbuf = 0) {
    server.link.Listen("127.0.0.1");
    const int fd = PlainClient(sndbuf);
    if (fd < 0 || !QTest::qWaitFor([&] { return server.link.HasPeer(); }, kWait)) {
      if (fd >= 0) ::close(fd);
      return -1;
    }
    server.log.events.clear();
    return fd;
  }

 private slots:
  void initTestCase() {
    // A send into a closed connection must not end the process.
    std::signal(SIGPIPE, SIG_DFL);
  }

  // Neither the accept nor the connect is told from inside the call that
  // began it; once told, the listener is gone and each end has its peer.
  void acceptAndConnectComeFromTheEventLoop() {
    End server, client;
    server.link.Listen("127.0.0.1");
    QCOMPARE(server.log.events, QStringList{"listening"});
    QVERIFY(server.link.IsListening());
    client.link.ConnectTo("127.0.0.1");
    QVERIFY(client.log.events.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(server.log.events, (QStringList{"listening", "accepted 127.0.0.1"}),
                              kWait);
    QTRY_COMPARE_WITH_TIMEOUT(client.log.events, QStringList{"connected"}, kWait);
    QVERIFY(!server.link.IsListening());
    QVERIFY(server.link.HasPeer());
    QVERIFY(client.link.HasPeer());
    QVERIFY(server.link.PeerId() != client.link.PeerId());
  }

  void failedConnectIsTold_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("event");
    QTest::newRow("nobody listens") << "127.0.0.1" << QString::fromUtf8("connect failed: 接続が拒否された。");
    // A name that is not found is tried as the all-ones address.
    QTest::newRow("no such host") << "no-such-host.invalid"
                                  << QString::fromUtf8("connect failed: リモートホストのネットワークに接続できない。");
    QTest::newRow("no route") << "10.1.2.3"
                              << QString::fromUtf8("connect failed: リモートホストのネットワークに接続できない。");
  }
  // Told once, later than the call; the socket stays until it is closed.
  void failedConnectIsTold() {
    QFETCH(QString, address);
    QFETCH(QString, event);
    End client;
    client.link.ConnectTo(address);
    QVERIFY(client.log.events.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(client.log.events, QStringList{event}, kWait);
    QVERIFY(client.link.HasPeer());
    QVERIFY(!client.link.Send("x"));
    client.link.CloseSockets();
    QVERIFY(!client.link.HasPeer());
  }

  void bytesArriveWholeAndInOrder() {
    End server, client;
    Join(server, client);
    QByteArray sent;
    for (int i = 0; i < 300 * 1024; ++i) sent.append(char(i * 7 + i / 251));
    QVERIFY(client.link.Send(sent.left(1000)));
    QVERIFY(client.link.Send(sent.mid(1000)));
    QTRY_COMPARE_WITH_TIMEOUT(server.received.size(), sent.size(), kWait);
    QCOMPARE(server.received, sent);
  }

  // A read event reads what there is; more that comes while a reader runs
  // a modal box's event loop is told inside it, as the pass notice needs.
  void readsComeWhileTheReaderWaits() {
    End server, client;
    Join(server, client);
    bool nested = false;
    server.duringRead = [&] {
      QVERIFY(client.link.Send("second"));
      const int outer = server.reads;
      nested = QTest::qWaitFor([&] { return server.reads > outer; }, kWait);
    };
    QVERIFY(client.link.Send("first"));
    QTRY_VERIFY_WITH_TIMEOUT(server.received == "firstsecond", kWait);
    QVERIFY(nested);
  }

  // The close is told once every byte sent before it has been read.
  void orderlyCloseComesAfterTheData() {
    End server, client;
    Join(server, client);
    const QByteArray sent(200 * 1024, 'd');
    QVERIFY(client.link.Send(sent));
    client.link.CloseSockets();
    QTRY_COMPARE_WITH_TIMEOUT(server.log.events, QStringList{"closed"}, kWait);
    QCOMPARE(server.log.readAtClose, sent.size());
    QVERIFY(!server.link.HasPeer());
    QCOMPARE(server.link.CloseReason().error, QAbstractSocket::RemoteHostClosedError);
    // The end that closed hears nothing of it.
    QVERIFY(client.log.events.isEmpty());
  }

  void resetIsTakenAsClose() {
    End server;
    const int fd = PlainPeerOf(server);
    QVERIFY(fd >= 0);
    const linger hard{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(fd);
    QTRY_COMPARE_WITH_TIMEOUT(server.log.events, QStringList{"closed"}, kWait);
    QVERIFY(!server.link.HasPeer());
  }

  // The peer is gone and the sends find it so: one close, later than the
  // send, and no signal that ends the process.
  void sendIntoAGoneConnectionEndsItOnce() {
    End server;
    const int fd = PlainPeerOf(server);
    QVERIFY(fd >= 0);
    ::close(fd);
    bool refused = false;
    for (int i = 0; i < 100 && !refused && server.log.events.isEmpty(); ++i) {
      refused = !server.link.Send(QByteArray(1024, 's'));
      QVERIFY(server.log.events.isEmpty());
      QCoreApplication::processEvents();
    }
    QTRY_COMPARE_WITH_TIMEOUT(server.log.events, QStringList{"closed"}, kWait);
    QVERIFY(!server.link.Send("after"));
    QCOMPARE(server.log.events, QStringList{"closed"});
  }

  void sendQueueCap_data() {
    QTest::addColumn<qint64>("cap");
    QTest::newRow("set") << qint64(64 * 1024);
    QTest::newRow("default, one mebibyte") << qint64(0);
  }
  // A peer that never reads: the unsent bytes grow to the cap and no
  // further; the send that would pass it ends the connection as a close,
  // later, with the "no buffer" reason, and the queue is gone.
  void sendQueueCap() {
    QFETCH(qint64, cap);
    End server;
    const int fd = PlainPeerOf(server);
    QVERIFY(fd >= 0);
    if (cap) server.link.SetSendQueueLimit(cap);
    const qint64 limit = cap ? cap : net::Connection::kDefaultSendQueueLimit;
    QCOMPARE(net::Connection::kDefaultSendQueueLimit, qint64(1) << 20);
    const QByteArray chunk(16 * 1024, 'q');
    qint64 most = 0;
    bool refused = false;
    // The kernel's buffers take some megabytes first; bounded by count.
    for (int i = 0; i < 4000 && !refused; ++i) {
      refused = !server.link.Send(chunk);
      most = std::max(most, server.link.PendingSendBytes());
    }
    ::close(fd);
    QVERIFY(refused);
    QVERIFY(server.log.events.isEmpty());
    QVERIFY(most <= limit);
    QVERIFY(most > limit - chunk.size());
    QTRY_COMPARE_WITH_TIMEOUT(server.log.events, QStringList{"closed"}, kWait);
    QCOMPARE(platform::SocketErrorText(server.link.CloseReason()), QString::fromUtf8("バッファ領域不足。"));
    QCOMPARE(server.link.PendingSendBytes(), qint64(0));
  }

  void peerSocketsKeepAlive_data() {
    QTest::addColumn<bool>("accepted");
    QTest::newRow("connecting socket") << false;
    QTest::newRow("accepted socket") << true;
  }
  void peerSocketsKeepAlive() {
    QFETCH(bool, accepted);
    End server, client;
    Join(server, client);
    const qintptr fd = (accepted ? server : client).link.PeerDescriptor();
    QVERIFY(fd >= 0);
    QCOMPARE(Option(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
    QCOMPARE(Option(fd, IPPROTO_TCP, TCP_KEEPIDLE), 60);
  }

  // Once a client is in, the next is refused.
  void secondClientIsRefused() {
    End server, client;
    Join(server, client);
    QCOMPARE(PlainClient(), -1);
    QCOMPARE(errno, ECONNREFUSED);
    QVERIFY(server.log.events.isEmpty());
  }

  // Two clients before the event loop turns: the first is the peer, the
  // second never gets in, whether the kernel held it back or had taken it.
  void secondOfTwoWaitingClientsNeverGetsIn() {
    End server;
    server.link.Listen("127.0.0.1");
    const int first = PlainClient();
    QVERIFY(first >= 0);
    const int second = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const sockaddr_in a = GamePort();
    ::connect(second, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    QTRY_VERIFY_WITH_TIMEOUT(server.Has("accepted 127.0.0.1"), kWait);
    pollfd p{second, POLLOUT, 0};
    QCOMPARE(::poll(&p, 1, kWait), 1);
    int err = Option(second, SOL_SOCKET, SO_ERROR);
    if (err == 0) {
      char byte;
      pollfd r{second, POLLIN, 0};
      QCOMPARE(::poll(&r, 1, kWait), 1);
      err = ::recv(second, &byte, 1, 0) == 0 ? ECONNRESET : errno;
    }
    QVERIFY2(err == ECONNREFUSED || err == ECONNRESET, qPrintable(QString::number(err)));
    QCOMPARE(::send(first, "x", 1, MSG_NOSIGNAL), ssize_t(1));
    QTRY_COMPARE_WITH_TIMEOUT(server.received, QByteArray("x"), kWait);
    ::close(first);
    ::close(second);
  }

  // What was on its way when a socket closed is never told: neither the
  // connect of a client closed at once, nor the close of a peer whose
  // bytes and end came together.
  void nothingIsHeardAfterTheClose() {
    End server, client;
    server.link.Listen("127.0.0.1");
    client.link.ConnectTo("127.0.0.1");
    client.link.CloseSockets();
    // The server sees the client come and go; by then the client's own
    // events would have come too.
    QTRY_COMPARE_WITH_TIMEOUT(server.log.events,
                              (QStringList{"listening", "accepted 127.0.0.1", "closed"}), kWait);
    QVERIFY(client.log.events.isEmpty());

    End other;
    server.log.events.clear();
    Join(server, other);
    server.duringRead = [&] { server.link.CloseSockets(); };
    QVERIFY(other.link.Send("last words"));
    other.link.CloseSockets();
    QTRY_COMPARE_WITH_TIMEOUT(server.received, QByteArray("last words"), kWait);
    // A round trip on a fresh connection lets whatever was queued come.
    End third, fourth;
    Join(third, fourth);
    QVERIFY(fourth.link.Send("ping"));
    QTRY_COMPARE_WITH_TIMEOUT(third.received, QByteArray("ping"), kWait);
    QVERIFY(server.log.events.isEmpty());
  }

  void bindFailureIsToldWithItsReason_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("squat");
    QTest::addColumn<QString>("event");
    QTest::newRow("port in use") << "127.0.0.1" << true
                                 << QString::fromUtf8("bind failed: 指定されたアドレスは使用中。");
    QTest::newRow("address of no interface") << "192.0.2.1" << false
                                             << QString::fromUtf8("bind failed: 指定されたアドレスは使用できない。");
  }
  void bindFailureIsToldWithItsReason() {
    QFETCH(QString, address);
    QFETCH(bool, squat);
    QFETCH(QString, event);
    const int squatter = squat ? PlainListener() : -1;
    QVERIFY(!squat || squatter >= 0);
    End server;
    server.link.Listen(address);
    if (squatter >= 0) ::close(squatter);
    QCOMPARE(server.log.events, QStringList{event});
    QVERIFY(!server.link.IsListening());
  }

  // A server on every address takes IPv4 and IPv6 clients on its one
  // socket; an IPv4 one comes as the IPv4-mapped address.
  void servingEveryAddressTakesBothFamilies_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("peer");
    QTest::newRow("IPv4") << "127.0.0.1" << "::ffff:127.0.0.1";
    QTest::newRow("IPv6") << "::1" << "::1";
    QTest::newRow("IPv6 in brackets") << "[::1]" << "::1";
  }
  void servingEveryAddressTakesBothFamilies() {
    QFETCH(QString, address);
    QFETCH(QString, peer);
    End server, client;
    server.link.ListenOnAll();
    QCOMPARE(server.log.events, QStringList{"listening"});
    client.link.ConnectTo(address);
    QTRY_VERIFY_WITH_TIMEOUT(client.Has("connected"), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(server.log.events, (QStringList{"listening", "accepted " + peer}),
                              kWait);
    QVERIFY(server.link.Send("hi"));
    QTRY_COMPARE_WITH_TIMEOUT(client.received, QByteArray("hi"), kWait);
  }

  // The port held on one address keeps a server on every address out.
  void servingEveryAddressOnAPortInUse() {
    const int squatter = PlainListener();
    QVERIFY(squatter >= 0);
    End server;
    server.link.ListenOnAll();
    ::close(squatter);
    QCOMPARE(server.log.events,
             QStringList{QString::fromUtf8("bind failed: 指定されたアドレスは使用中。")});
    QVERIFY(!server.link.IsListening());
  }

  // The port is free again at once after a game: its last connection's
  // TIME_WAIT does not hold it.
  void servingAgainRightAfterAGame() {
    for (int round = 0; round < 2; ++round) {
      End server, client;
      Join(server, client);
      QVERIFY(server.link.Send("bye"));
      QTRY_COMPARE_WITH_TIMEOUT(client.received, QByteArray("bye"), kWait);
      server.link.CloseSockets();
      QTRY_COMPARE_WITH_TIMEOUT(client.log.events, QStringList{"closed"}, kWait);
    }
  }

  // After the cleanup nothing is made: the server is told so, the client
  // nothing; the start-up makes the connection usable again.
  void cleanupEndsTheConnection() {
    End server, client;
    Join(server, client);
    server.link.Cleanup();
    QVERIFY(!server.link.HasPeer());
    QVERIFY(!server.link.Started());
    QTRY_COMPARE_WITH_TIMEOUT(client.log.events, QStringList{"closed"}, kWait);
    server.link.Listen("127.0.0.1");
    QCOMPARE(server.log.events, QStringList{"no listener"});
    End lone;
    lone.link.Cleanup();
    lone.link.ConnectTo("127.0.0.1");
    QVERIFY(!lone.link.HasPeer());
    QVERIFY(server.link.Startup());
    server.link.Listen("127.0.0.1");
    QCOMPARE(server.log.events, (QStringList{"no listener", "listening"}));
  }

  // Qt takes a socket connected elsewhere as the peer; its bytes are read
  // like any other's.
  void adoptedSocketIsThePeer() {
    int ends[2];
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    End lone;
    QVERIFY(lone.link.AdoptPeer(ends[0]));
    QVERIFY(lone.link.HasPeer());
    QCOMPARE(::send(ends[1], "hi", 2, MSG_NOSIGNAL), ssize_t(2));
    QTRY_COMPARE_WITH_TIMEOUT(lone.received, QByteArray("hi"), kWait);
    ::close(ends[1]);
    QTRY_COMPARE_WITH_TIMEOUT(lone.log.events, QStringList{"closed"}, kWait);
  }
};

QTEST_GUILESS_MAIN(TestConnectionSockets)
#include "test_connection_sockets.moc"
