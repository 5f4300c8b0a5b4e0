// SPDX-License-Identifier: GPL-3.0-or-later
// The socket layer against real loopback connections on port 8000. Runs in a
// network namespace of its own, so the port and 127.0.0.1 are private to it.

#include "platform/winsock.h"
#include "platform/wsa_errors.h"

#include <QtTest>

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <vector>

using namespace platform;

namespace {

// Drives two SocketLayer objects, one as server and one as client, over real TCP connections and
// checks their return codes, last errors and notifications. Socket events reach a Window, which
// stores each as a Note, and the tests compare those records. init builds new layers and windows
// for every test row; Connect then brings up an accepted connection and empties both records. Many
// tests wait with a QTRY macro until an expected note arrives, then call Spin to show that no
// further one follows.
constexpr uint16_t kPort = 8000;
// Milliseconds, and only an upper bound: the QTRY macros return as soon as their condition holds.
constexpr int kWait = 5000;

// One notification as received. lParam holds the event in its low 16 bits and the error in its
// high 16, so a bare FD_CONNECT equals a reply whose error is 0.
struct Note {
  SOCKET socket;
  uint32_t lParam;
  bool operator==(const Note& o) const { return socket == o.socket && lParam == o.lParam; }
};

// QCOMPARE finds this by argument-dependent lookup and prints its text on a mismatch. The returned
// buffer is on the heap and the caller frees it with delete[], hence QTest::toString.
char* toString(const Note& n) {
  return QTest::toString(QStringLiteral("(%1, %2<<16|%3)")
                             .arg(n.socket)
                             .arg(WSAGETSELECTERROR(n.lParam))
                             .arg(WSAGETSELECTEVENT(n.lParam)));
}

// Stands for a game window: keeps every notification in arrival order.
class Window : public QObject {
 public:
  std::vector<Note> notes;
  // Optional; runs after the note is stored, so a test can react during delivery. Its argument
  // refers into notes and is invalid once another push_back reallocates the vector.
  std::function<void(const Note&)> onNote;

  // Looks at the event half only, so an FD_CLOSE carrying an error counts like an orderly one.
  int count(uint32_t event) const {
    return static_cast<int>(std::count_if(notes.begin(), notes.end(), [&](const Note& n) {
      return WSAGETSELECTEVENT(n.lParam) == event;
    }));
  }

 protected:
  bool event(QEvent* e) override {
    // This test makes the static_cast below valid; other events still need QObject's own handling.
    if (e->type() != SockNotifyEvent::type()) return QObject::event(e);
    auto* n = static_cast<SockNotifyEvent*>(e);
    notes.push_back({n->socket(), n->lParam()});
    if (onNote) onNote(notes.back());
    return true;
  }
};

sockaddr_in Address(const char* ip) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(kPort);
  a.sin_addr.s_addr = inet_addr(ip);
  return a;
}

// Lets the event loop go round a few times. Readiness that is already there
// is seen on the first round, so a notifier that ought to be off, or a
// notification that ought not to exist, shows up here; no waiting involved.
void Spin() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    // Delivers what the round above has posted, so a notification raised in the last round is not
    // left in the queue.
    QCoreApplication::sendPostedEvents();
  }
}

}  // namespace

class TestWinsock : public QObject {
  Q_OBJECT

 private:
  // A handle goes with the layer that issued it: peer with client, listener and accepted with
  // server.
  std::unique_ptr<SocketLayer> server, client;
  std::unique_ptr<Window> serverWin, clientWin;
  // init does not reset these. Qt Test runs all slots on one object, so they keep an earlier
  // test's handles until a test or Connect assigns them.
  SOCKET listener = INVALID_SOCKET, peer = INVALID_SOCKET, accepted = INVALID_SOCKET;

  SOCKET Listen(int backlog = 0, int rcvbuf = 0) {
    const SOCKET s = server->socket(AF_INET, SOCK_STREAM, 0);
    // Must come before listen: accepted sockets inherit the listener's receive buffer, which also
    // limits the window offered in the handshake.
    if (rcvbuf) server->setsockopt(s, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
    server->WSAAsyncSelect(s, serverWin.get(), SOCK_NOTIFY, FD_ACCEPT);
    if (server->bind(s, Address("127.0.0.1")) != 0 || server->listen(s, backlog) != 0) {
      return INVALID_SOCKET;
    }
    return s;
  }

  // Returns while the connection may still be under way; the outcome comes later as FD_CONNECT.
  // WSAEWOULDBLOCK therefore counts as success here, and INVALID_SOCKET means that connect failed
  // at once for another reason.
  SOCKET StartClient(SocketLayer& layer, Window& win, const char* ip, int sndbuf = 0) {
    const SOCKET s = layer.socket(AF_INET, SOCK_STREAM, 0);
    // A small send buffer fills quickly, so that bytes have to queue in the layer.
    if (sndbuf) layer.setsockopt(s, SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
    // Comes before connect so that the outcome already has a window to go to.
    layer.WSAAsyncSelect(s, &win, SOCK_NOTIFY, FD_READ | FD_CONNECT | FD_CLOSE);
    const int r = layer.connect(s, Address(ip));
    if (r != 0 && layer.WSAGetLastError() != WSAEWOULDBLOCK) return INVALID_SOCKET;
    return s;
  }

  // A connection as the game makes it: the listener goes once a client is in.
  void Connect(int buffers = 0) {
    listener = Listen(0, buffers);
    // On failure the test macros return from this helper only, not from the test. A caller must
    // therefore check QTest::currentTestFailed() before it uses accepted.
    QVERIFY(listener != INVALID_SOCKET);
    peer = StartClient(*client, *clientWin, "127.0.0.1", buffers);
    QVERIFY(peer != INVALID_SOCKET);
    // Both notes come before accept is called, because the kernel completes the handshake while
    // the client waits in the backlog.
    QTRY_COMPARE_WITH_TIMEOUT(serverWin->notes.size(), size_t(1), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(clientWin->notes.size(), size_t(1), kWait);
    QCOMPARE(clientWin->notes[0], (Note{peer, FD_CONNECT}));
    accepted = server->accept(listener, nullptr);
    QVERIFY(accepted != INVALID_SOCKET);
    // The listener asked for FD_ACCEPT only, so the accepted socket makes its own request for
    // reads and closes.
    QCOMPARE(server->WSAAsyncSelect(accepted, serverWin.get(), SOCK_NOTIFY, FD_READ | FD_CLOSE), 0);
    QCOMPARE(server->closesocket(listener), 0);
    // With the handshake notes gone, index 0 in a test is the first note after the connection was
    // made.
    serverWin->notes.clear();
    clientWin->notes.clear();
  }

  // Reads until recv gives 0 at the end of the stream or SOCKET_ERROR when nothing is waiting; the
  // result does not tell which. With "hello" waiting, the first recv gives 5 and the second ends
  // the loop.
  QByteArray Receive(SocketLayer& layer, SOCKET s) {
    QByteArray got;
    char buf[4096];
    int n;
    while ((n = layer.recv(s, buf, sizeof buf, 0)) > 0) got.append(buf, n);
    return got;
  }

 private slots:
  // The default action of SIGPIPE ends the process. Setting it here makes a raised signal show up
  // even if the test was started with SIGPIPE ignored.
  void initTestCase() {
    // A send into a closed connection must not end the process.
    std::signal(SIGPIPE, SIG_DFL);
  }

  void init() {
    server = std::make_unique<SocketLayer>();
    client = std::make_unique<SocketLayer>();
    serverWin = std::make_unique<Window>();
    clientWin = std::make_unique<Window>();
    QCOMPARE(server->WSAStartup(0x0101), 0);
    QCOMPARE(client->WSAStartup(0x0101), 0);
  }

  // The layers go first because they were given raw pointers to the windows, which must outlive
  // them.
  void cleanup() {
    server.reset();
    client.reset();
    serverWin.reset();
    clientWin.reset();
  }

  // The low byte is the major version and the high byte the minor one, so 0x0002 is 2.0 and 0x0900
  // is 0.9.
  void startupVersion_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("result");
    QTest::newRow("1.1") << 0x0101 << 0;
    QTest::newRow("2.2") << 0x0202 << 0;
    QTest::newRow("2.0") << 0x0002 << 0;
    QTest::newRow("1.0") << 0x0001 << WSAVERNOTSUPPORTED;
    QTest::newRow("0.9") << 0x0900 << WSAVERNOTSUPPORTED;
  }

  void startupVersion() {
    QFETCH(int, version);
    QFETCH(int, result);
    SocketLayer layer;
    QCOMPARE(layer.WSAStartup(static_cast<uint16_t>(version)), result);
    // A refused version must leave the layer unstarted, so socket succeeds exactly when the
    // startup did.
    QCOMPARE(layer.socket(AF_INET, SOCK_STREAM, 0) != INVALID_SOCKET, result == 0);
    if (result != 0) QCOMPARE(layer.WSAGetLastError(), WSANOTINITIALISED);
  }

  void handlesAreNonZeroAndNeverReused() {
    const SOCKET a = client->socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(a > 0);
    QCOMPARE(client->closesocket(a), 0);
    QVERIFY(!client->isOpen(a));
    // The system hands out the lowest free descriptor, so it may well reuse the one just closed.
    // The handle must still differ, or the stale a would act on the new socket instead of giving
    // WSAENOTSOCK.
    const SOCKET b = client->socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(b > 0 && b != a);
    QCOMPARE(client->closesocket(a), SOCKET_ERROR);
    QCOMPARE(client->WSAGetLastError(), WSAENOTSOCK);
  }

  // Makes the connection step by step without Connect and never clears the records, so the indices
  // run on: note 0 is the handshake, note 1 the data.
  void acceptAndConnectArriveInOrder() {
    listener = Listen();
    QVERIFY(listener != INVALID_SOCKET);
    peer = StartClient(*client, *clientWin, "127.0.0.1");
    QVERIFY(peer != INVALID_SOCKET);
    QVERIFY(clientWin->notes.empty());  // never from inside the call
    QTRY_COMPARE_WITH_TIMEOUT(serverWin->notes.size(), size_t(1), kWait);
    QCOMPARE(serverWin->notes[0], (Note{listener, FD_ACCEPT}));
    QTRY_COMPARE_WITH_TIMEOUT(clientWin->notes.size(), size_t(1), kWait);
    QCOMPARE(clientWin->notes[0], (Note{peer, FD_CONNECT}));
    Spin();
    QCOMPARE(serverWin->notes.size(), size_t(1));  // the client still waits: no repeat

    sockaddr_in from{};
    accepted = server->accept(listener, &from);
    QVERIFY(accepted > 0 && accepted != listener);
    QCOMPARE(from.sin_addr.s_addr, inet_addr("127.0.0.1"));
    QCOMPARE(server->WSAAsyncSelect(accepted, serverWin.get(), SOCK_NOTIFY, FD_READ | FD_CLOSE), 0);

    QCOMPARE(client->send(peer, "hello", 5, 0), 5);
    QTRY_COMPARE_WITH_TIMEOUT(serverWin->notes.size(), size_t(2), kWait);
    QCOMPARE(serverWin->notes[1], (Note{accepted, FD_READ}));
    QCOMPARE(Receive(*server, accepted), QByteArray("hello"));

    QCOMPARE(server->send(accepted, "hi", 2, 0), 2);
    QTRY_COMPARE_WITH_TIMEOUT(clientWin->notes.size(), size_t(2), kWait);
    QCOMPARE(clientWin->notes[1], (Note{peer, FD_READ}));
  }

  // A further FD_READ is posted only after a recv that leaves data behind. Here "a" and "b" give
  // one note; reading "a" leaves "b" and gives the second; reading "b" leaves nothing, so there is
  // no third.
  void readIsReportedOncePerRecv() {
    Connect();
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(client->send(peer, "a", 1, 0), 1);
    QCOMPARE(client->send(peer, "b", 1, 0), 1);
    QTRY_COMPARE_WITH_TIMEOUT(serverWin->notes.size(), size_t(1), kWait);
    Spin();
    QCOMPARE(serverWin->notes.size(), size_t(1));

    char c = 0;
    QCOMPARE(server->recv(accepted, &c, 1, 0), 1);
    QCOMPARE(c, 'a');
    QTRY_COMPARE_WITH_TIMEOUT(serverWin->notes.size(), size_t(2), kWait);
    QCOMPARE(serverWin->notes[1], (Note{accepted, FD_READ}));
    QCOMPARE(server->recv(accepted, &c, 1, 0), 1);
    QCOMPARE(c, 'b');
    QCOMPARE(server->recv(accepted, &c, 1, 0), SOCKET_ERROR);
    QCOMPARE(server->WSAGetLastError(), WSAEWOULDBLOCK);
    Spin();
    QCOMPARE(serverWin->notes.size(), size_t(2));
  }

  void orderlyCloseComesAfterTheData() {
    Connect();
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(server->send(accepted, "xyz", 3, 0), 3);
    QCOMPARE(server->closesocket(accepted), 0);
    QTRY_COMPARE_WITH_TIMEOUT(clientWin->notes.size(), size_t(1), kWait);
    // Gives a premature FD_CLOSE the chance to appear: the connection has ended, but "xyz" is
    // still unread and the close must wait for it.
    Spin();
    QCOMPARE(clientWin->notes, (std::vector<Note>{{peer, FD_READ}}));

    char buf[16];
    QCOMPARE(client->recv(peer, buf, sizeof buf, 0), 3);
    QTRY_COMPARE_WITH_TIMEOUT(clientWin->notes.size(), size_t(2), kWait);
    QCOMPARE(clientWin->notes[1], (Note{peer, FD_CLOSE}));
    // The end of the stream reads as 0, not as SOCKET_ERROR, and reading it must not raise a
    // second FD_CLOSE.
    QCOMPARE(client->recv(peer, buf, sizeof buf, 0), 0);
    Spin();
    QCOMPARE(clientWin->notes.size(), size_t(2));
  }

  void resetReportsCloseWithError() {
    Connect();
    QVERIFY(!QTest::currentTestFailed());
    // Lingering switched on with a time of 0 makes closesocket reset the connection instead of
    // ending it in order.
    const linger abort{1, 0};
    QCOMPARE(server->setsockopt(accepted, SOL_SOCKET, SO_LINGER, &abort, sizeof abort), 0);
    QCOMPARE(server->closesocket(accepted), 0);
    QTRY_COMPARE_WITH_TIMEOUT(clientWin->notes.size(), size_t(1), kWait);
    QCOMPARE(clientWin->notes[0], (Note{peer, WSAMAKESELECTREPLY(FD_CLOSE, WSAECONNRESET)}));
    Spin();
    QCOMPARE(clientWin->notes.size(), size_t(1));
  }

  void failedConnectReportsError_data() {
    QTest::addColumn<QByteArray>("ip");
    QTest::addColumn<int>("error");
    QTest::newRow("nobody listens") << QByteArray("127.0.0.1") << WSAECONNREFUSED;
    QTest::newRow("no route") << QByteArray("255.255.255.255") << WSAENETUNREACH;
  }

  void failedConnectReportsError() {
    QFETCH(QByteArray, ip);
    QFETCH(int, error);
    peer = StartClient(*client, *clientWin, ip.constData());
    // Even a failure known at once has to come through the window, so StartClient still returns a
    // socket and the record stays empty until the event loop runs.
    QVERIFY(peer != INVALID_SOCKET);
    QVERIFY(clientWin->notes.empty());
    QTRY_COMPARE_WITH_TIMEOUT(clientWin->notes.size(), size_t(1), kWait);
    QCOMPARE(clientWin->notes[0],
             (Note{peer, WSAMAKESELECTREPLY(FD_CONNECT, static_cast<uint32_t>(error))}));
    Spin();
    QCOMPARE(clientWin->notes.size(), size_t(1));
    QCOMPARE(client->send(peer, "x", 1, 0), SOCKET_ERROR);
    // The handle outlives the failed connect, hence WSAENOTCONN and not WSAENOTSOCK.
    QCOMPARE(client->WSAGetLastError(), WSAENOTCONN);
  }

  void closedSocketHearsNothingMore() {
    // This failure is known before connect returns, so its notification is
    // already queued when the socket is closed.
    peer = StartClient(*client, *clientWin, "255.255.255.255");
    QVERIFY(peer != INVALID_SOCKET);
    QCOMPARE(client->closesocket(peer), 0);
    Spin();
    QVERIFY(clientWin->notes.empty());
  }

  void largeSendArrivesWholeAndInOrder() {
    Connect(4096);
    QVERIFY(!QTest::currentTestFailed());
    QByteArray received;
    serverWin->onNote = [&](const Note& n) {
      // Reading everything on each note makes room in the kernel's buffers, which lets the layer
      // send more of its queue.
      if (n == Note{accepted, FD_READ}) received += Receive(*server, accepted);
    };
    QByteArray big(1 << 20, Qt::Uninitialized);
    // The pattern repeats every 251 bytes, a prime, so it does not line up with power-of-two
    // blocks. A block lost or moved by 4096 bytes shifts it by 4096 % 251 = 80 places and shows in
    // the comparison.
    for (int i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 % 251);
    // send takes all the bytes although the kernel has room for only some; pendingSendBytes counts
    // the rest.
    QCOMPARE(client->send(peer, big.constData(), big.size(), 0), big.size());
    QVERIFY(client->pendingSendBytes(peer) > 0);
    // Emptying the kernel's buffers leaves room there while the layer still
    // holds bytes: a later send must still wait behind them.
    received += Receive(*server, accepted);
    QCOMPARE(client->send(peer, "TAIL", 4, 0), 4);
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), big.size() + 4, 30000);
    QVERIFY(received == big + "TAIL");
    QCOMPARE(client->pendingSendBytes(peer), 0);
    QCOMPARE(clientWin->count(FD_CLOSE), 0);
  }

  void sendIntoClosedConnectionReportsCloseOnce() {
    Connect();
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(server->closesocket(accepted), 0);
    // No event loop yet: the send itself must find the connection gone.
    int result = 0;
    // The first sends may still succeed, since the kernel accepts a byte before the peer's reset
    // comes back. The limit of 1000 keeps the loop finite.
    for (int i = 0; i < 1000 && result != SOCKET_ERROR; ++i) result = client->send(peer, "x", 1, 0);
    QCOMPARE(result, SOCKET_ERROR);
    QCOMPARE(client->WSAGetLastError(), WSAECONNRESET);
    // Another failing send must not add a second FD_CLOSE to the one checked below.
    QCOMPARE(client->send(peer, "x", 1, 0), SOCKET_ERROR);
    QTRY_COMPARE_WITH_TIMEOUT(clientWin->notes.size(), size_t(1), kWait);
    QCOMPARE(clientWin->notes[0], (Note{peer, WSAMAKESELECTREPLY(FD_CLOSE, WSAECONNRESET)}));
    Spin();
    QCOMPARE(clientWin->notes.size(), size_t(1));
  }

  // A peer that never reads: once the layer holds more unsent bytes than
  // the cap, the connection is gone, as a send into a reset one finds it.
  void sendQueuePastItsCapEndsTheConnection() {
    Connect(4096);
    QVERIFY(!QTest::currentTestFailed());
    constexpr int kCap = 16 * 1024;
    client->setSendQueueLimit(kCap);
    const QByteArray chunk(1000, 'f');
    int result = 0, sends = 0, mostQueued = 0;
    // The kernel's buffers take a few hundred KiB at most before the queue.
    while (result != SOCKET_ERROR && sends < 100000) {
      result = client->send(peer, chunk.constData(), chunk.size(), 0);
      mostQueued = std::max(mostQueued, client->pendingSendBytes(peer));
      ++sends;
    }
    QCOMPARE(result, SOCKET_ERROR);
    QCOMPARE(client->WSAGetLastError(), WSAENOBUFS);
    // A chunk is refused only if it would pass the cap, so the queue must already have held more
    // than 16384 - 1000 = 15384 bytes.
    QVERIFY(mostQueued > kCap - chunk.size());
    QVERIFY(mostQueued <= kCap);
    // Passing the cap drops what was queued as well as ending the connection.
    QCOMPARE(client->pendingSendBytes(peer), 0);
    QCOMPARE(client->send(peer, "x", 1, 0), SOCKET_ERROR);
    QTRY_COMPARE_WITH_TIMEOUT(clientWin->count(FD_CLOSE), 1, kWait);
    QCOMPARE(clientWin->notes.back(), (Note{peer, WSAMAKESELECTREPLY(FD_CLOSE, WSAENOBUFS)}));
    Spin();
    QCOMPARE(clientWin->count(FD_CLOSE), 1);
    // Closing it as the game does sends nothing more.
    QCOMPARE(client->shutdown(peer, SD_BOTH), 0);
    QCOMPARE(client->closesocket(peer), 0);
  }

  void sendQueueCapDefaultsToOneMebibyte() {
    QCOMPARE(SocketLayer::kDefaultSendQueueLimit, 1 << 20);
    Connect(4096);
    QVERIFY(!QTest::currentTestFailed());
    const QByteArray big((1 << 20) - 1, 'b');
    // The queue itself may hold a whole MiB.
    QCOMPARE(client->send(peer, big.constData(), big.size(), 0), big.size());
    QVERIFY(client->pendingSendBytes(peer) > 0);
    QCOMPARE(clientWin->count(FD_CLOSE), 0);
    int result = 0;
    // Up to 2000 * 1024 = 2048000 further bytes, well over the cap, while nobody reads at the
    // other end.
    for (int i = 0; i < 2000 && result != SOCKET_ERROR; ++i) result = client->send(peer, big.constData(), 1024, 0);
    QCOMPARE(result, SOCKET_ERROR);
    QCOMPARE(client->WSAGetLastError(), WSAENOBUFS);
  }

  void queuedBytesMeetingResetReportCloseOnce() {
    Connect(4096);
    QVERIFY(!QTest::currentTestFailed());
    const QByteArray big(1 << 20, 'q');
    QCOMPARE(client->send(peer, big.constData(), big.size(), 0), big.size());
    QVERIFY(client->pendingSendBytes(peer) > 0);
    const linger abort{1, 0};
    QCOMPARE(server->setsockopt(accepted, SOL_SOCKET, SO_LINGER, &abort, sizeof abort), 0);
    QCOMPARE(server->closesocket(accepted), 0);
    // Both the receiving side and the waiting queue can run into the reset; together they must
    // report it once.
    QTRY_COMPARE_WITH_TIMEOUT(clientWin->count(FD_CLOSE), 1, kWait);
    QCOMPARE(WSAGETSELECTERROR(clientWin->notes.back().lParam), uint32_t(WSAECONNRESET));
    QTRY_COMPARE_WITH_TIMEOUT(client->pendingSendBytes(peer), 0, kWait);
    Spin();
    QCOMPARE(clientWin->count(FD_CLOSE), 1);
  }

  // Both ends of a game's connection probe a silent peer after about a
  // minute, so a half-open connection does not leave a copy waiting for ever.
  void peerSocketsKeepAlive_data() {
    QTest::addColumn<bool>("accepted");
    QTest::newRow("connecting socket") << false;
    QTest::newRow("accepted socket") << true;
  }
  void peerSocketsKeepAlive() {
    QFETCH(bool, accepted);
    Connect();
    SocketLayer& layer = accepted ? *server : *client;
    // The fetched bool hides the member of the same name, hence this->.
    const SOCKET s = accepted ? this->accepted : peer;
    auto option = [&](int level, int name) {
      int value = -1, length = sizeof value;
      // A failed call gives -1, a value that none of the checks below accepts.
      return layer.getsockopt(s, level, name, &value, &length) == 0 ? value : -1;
    };
    QCOMPARE(option(SOL_SOCKET, SO_KEEPALIVE), 1);
    const int idle = option(IPPROTO_TCP, TCP_KEEPIDLE);
    QVERIFY2(idle >= 30 && idle <= 120, QByteArray::number(idle));
    const int interval = option(IPPROTO_TCP, TCP_KEEPINTVL);
    const int probes = option(IPPROTO_TCP, TCP_KEEPCNT);
    // Bounds the seconds until a dead peer is noticed: the idle time plus all probes. 60 + 10 * 6
    // = 120 would pass, 120 + 20 * 4 = 200 would not.
    QVERIFY2(interval >= 1 && probes >= 1 && idle + interval * probes <= 180,
             QByteArray::number(interval) + " x " + QByteArray::number(probes));
  }

  void secondBindWhileListeningIsInUse() {
    listener = Listen();
    QVERIFY(listener != INVALID_SOCKET);
    const SOCKET other = server->socket(AF_INET, SOCK_STREAM, 0);
    // Being able to serve again over a port in TIME_WAIT, as servingAgainRightAfterAGame needs,
    // must not allow two listeners at once.
    QCOMPARE(server->bind(other, Address("127.0.0.1")), SOCKET_ERROR);
    QCOMPARE(server->WSAGetLastError(), WSAEADDRINUSE);
  }

  void listenerClosedAfterAcceptRefusesNextClient() {
    Connect();
    QVERIFY(!QTest::currentTestFailed());
    SocketLayer third;
    Window thirdWin;
    QCOMPARE(third.WSAStartup(0x0101), 0);
    const SOCKET late = StartClient(third, thirdWin, "127.0.0.1");
    QVERIFY(late != INVALID_SOCKET);
    QTRY_COMPARE_WITH_TIMEOUT(thirdWin.notes.size(), size_t(1), kWait);
    QCOMPARE(thirdWin.notes[0], (Note{late, WSAMAKESELECTREPLY(FD_CONNECT, WSAECONNREFUSED)}));
    QVERIFY(serverWin->notes.empty());
  }

  void servingAgainRightAfterAGame() {
    Connect();
    QVERIFY(!QTest::currentTestFailed());
    // The server side closes first, leaving its end of port 8000 in TIME_WAIT.
    QCOMPARE(server->closesocket(accepted), 0);
    // The client closes only after it has seen the server's close, which fixes the order that puts
    // TIME_WAIT on the server's side.
    QTRY_COMPARE_WITH_TIMEOUT(clientWin->count(FD_CLOSE), 1, kWait);
    QCOMPARE(client->closesocket(peer), 0);
    QVERIFY(Listen() != INVALID_SOCKET);
  }

  void shutdownEndsTheLayer_data() {
    QTest::addColumn<bool>("destroy");
    QTest::newRow("WSACleanup") << false;
    QTest::newRow("destructor") << true;
  }

  void shutdownEndsTheLayer() {
    QFETCH(bool, destroy);
    Connect();
    QVERIFY(!QTest::currentTestFailed());
    if (destroy) {
      client.reset();
    } else {
      QCOMPARE(client->WSACleanup(), 0);
      QVERIFY(!client->isOpen(peer));
      QCOMPARE(client->socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
      QCOMPARE(client->WSAGetLastError(), WSANOTINITIALISED);
    }
    QTRY_COMPARE_WITH_TIMEOUT(serverWin->notes.size(), size_t(1), kWait);
    // No error in the note: both ways of ending the layer must close the connection in order, not
    // reset it.
    QCOMPARE(serverWin->notes[0], (Note{accepted, FD_CLOSE}));
  }
};

// A QCoreApplication is enough for events and socket notifiers, so no display is needed.
QTEST_GUILESS_MAIN(TestWinsock)
#include "test_winsock.moc"
