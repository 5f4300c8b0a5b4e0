// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/winsock.h"

#include "platform/wsa_errors.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

// A notification on its way: it goes to the layer first, which hands it to
// the window only if the socket is still open when its turn comes.
class QueuedNotify : public QEvent {
 public:
  // Registered once, on first use, and separate from SockNotifyEvent's type, so that event() can
  // tell the layer's own notifications from those meant for windows.
  static QEvent::Type Type() {
    static const int type = QEvent::registerEventType();
    return static_cast<QEvent::Type>(type);
  }
  QueuedNotify(QObject* target, SOCKET s, uint32_t lParam, uint32_t message)
      : QEvent(Type()), window(target), socket(s), lParam(lParam), message(message) {}

  // Becomes null if the window is destroyed while the notification is queued, and event() then
  // drops it.
  QPointer<QObject> window;
  SOCKET socket;
  uint32_t lParam;
  uint32_t message;
};

// The current flags are read first so that adding O_NONBLOCK leaves the others as they were.
bool SetNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags != -1 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Failures Winsock reports through FD_CONNECT even when Linux knows them
// before connect returns.
bool IsAsyncConnectFailure(int err) {
  return err == ECONNREFUSED || err == ENETUNREACH || err == EHOSTUNREACH || err == ETIMEDOUT;
}

// Separates errors that end the connection, which send, recv and OnWritable follow with FD_CLOSE,
// from those that fail just the one call.
bool IsConnectionGone(int err) {
  switch (err) {
    case EPIPE: case ECONNRESET: case ENOTCONN: case ECONNABORTED: case ETIMEDOUT:
    case ENETRESET: case ENETUNREACH: case EHOSTUNREACH: case ESHUTDOWN:
      return true;
    default:
      return false;
  }
}

// A peer that vanished without a close (power cut, cable pulled) would
// otherwise leave the game waiting for a move for ever: after a minute of
// silence the kernel probes, and a peer that answers none of the probes ends
// the connection with ETIMEDOUT, which is reported as a close.
void KeepPeerAlive(int fd) {
  const int on = 1, idleSecs = 60, intervalSecs = 10, probes = 3;
  ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idleSecs, sizeof idleSecs);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &intervalSecs, sizeof intervalSecs);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

}  // namespace

QEvent::Type SockNotifyEvent::type() {
  static const int type = QEvent::registerEventType();
  return static_cast<QEvent::Type>(type);
}

// What the layer keeps for one handle. The map owns it through a unique_ptr, so references to it
// stay valid while other sockets are added or removed.
struct SocketLayer::Socket {
  // listen leads to Listening; connect leads to Connected, either directly or by way of
  // Connecting; an accepted socket starts as Connected. Failed follows a connect whose failure is
  // reported through FD_CONNECT.
  enum class State { Fresh, Listening, Connecting, Connected, Failed };

  int fd = -1;
  State state = State::Fresh;
  bool nonBlocking = false;
  QPointer<QObject> window;
  uint32_t message = 0;
  uint32_t events = 0;
  // Both notifiers are null until Watch makes them, which happens once the socket is non-blocking.
  std::unique_ptr<QSocketNotifier> readable;
  std::unique_ptr<QSocketNotifier> writable;
  bool readPaused = false;     // FD_READ or FD_ACCEPT reported; waits for recv or accept
  bool readEnded = false;      // the peer's end of stream, or a reset, has been seen
  bool broken = false;         // a send found the connection gone
  bool closeReported = false;  // FD_CLOSE comes at most once
  bool sendShut = false;
  int shutdownAfterFlush = -1;  // a shutdown that must wait for the queue
  QByteArray queued;            // taken by send, not yet by the kernel
};

SocketLayer::SocketLayer(QObject* parent) : QObject(parent) {}

SocketLayer::~SocketLayer() { CloseAll(); }

int SocketLayer::WSAStartup(uint16_t version) {
  // The low byte is the major version and the high byte the minor: 0x0101 asks for 1.1 and is
  // accepted, 0x0001 asks for 1.0 and is refused.
  const int major = version & 0xFF;
  const int minor = version >> 8;
  if (major < 1 || (major == 1 && minor < 1)) return WSAVERNOTSUPPORTED;
  started_ = true;
  return 0;
}

// Startups are not counted: one cleanup closes every socket, however often WSAStartup was called.
int SocketLayer::WSACleanup() {
  if (!started_) return Fail(WSANOTINITIALISED);
  CloseAll();
  started_ = false;
  return 0;
}

SOCKET SocketLayer::socket(int af, int type, int protocol) {
  if (!started_) {
    Fail(WSANOTINITIALISED);
    return INVALID_SOCKET;
  }
  const int fd = ::socket(af, type | SOCK_CLOEXEC, protocol);
  if (fd < 0) {
    FailErrno();
    return INVALID_SOCKET;
  }
  return Adopt(fd, false, false);
}

int SocketLayer::WSAAsyncSelect(SOCKET s, QObject* window, uint32_t msg, uint32_t events) {
  Socket* sock = Checked(s);
  if (!sock) return SOCKET_ERROR;
  if (events != 0 && !window) return Fail(WSAEINVAL);
  // The switch to non-blocking is made even when events is 0, and selecting no events later does
  // not undo it.
  if (!sock->nonBlocking) {
    if (!SetNonBlocking(sock->fd)) return FailErrno();
    sock->nonBlocking = true;
  }
  // A new selection replaces the earlier one entirely. Notifications already queued carry their
  // own window and message, so they still go where they were first addressed.
  sock->window = window;
  sock->message = msg;
  sock->events = events;
  // A condition that already holds is reported anew, as Winsock does.
  sock->readPaused = false;
  // Watch has to come first, because UpdateNotifiers does nothing while the notifiers do not
  // exist.
  Watch(s, *sock);
  UpdateNotifiers(*sock);
  return 0;
}

int SocketLayer::bind(SOCKET s, const sockaddr_in& addr) {
  Socket* sock = Checked(s);
  if (!sock) return SOCKET_ERROR;
  // Lets a port be bound again while connections of an earlier listener linger in TIME_WAIT. A
  // failure to set the option is ignored; bind itself then decides.
  const int one = 1;
  ::setsockopt(sock->fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (::bind(sock->fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    return FailErrno();
  }
  return 0;
}

int SocketLayer::listen(SOCKET s, int backlog) {
  Socket* sock = Checked(s);
  if (!sock) return SOCKET_ERROR;
  if (::listen(sock->fd, backlog) != 0) return FailErrno();
  sock->state = Socket::State::Listening;
  UpdateNotifiers(*sock);
  return 0;
}

SOCKET SocketLayer::accept(SOCKET s, sockaddr_in* peer) {
  Socket* sock = Checked(s);
  if (!sock) return INVALID_SOCKET;
  sockaddr_in from{};
  socklen_t length = sizeof from;
  const int fd = ::accept4(sock->fd, reinterpret_cast<sockaddr*>(&from), &length,
                           SOCK_CLOEXEC | (sock->nonBlocking ? SOCK_NONBLOCK : 0));
  // Saved at once, since updating the notifiers may change errno before the result is examined.
  const int err = errno;
  // Cleared even when accept fails, so that the next waiting connection is announced again.
  sock->readPaused = false;
  UpdateNotifiers(*sock);
  if (fd < 0) {
    Fail(WsaErrorFromErrno(err));
    return INVALID_SOCKET;
  }
  if (peer) *peer = from;
  KeepPeerAlive(fd);
  // The new socket takes over non-blocking mode but no window or events, so nothing is posted for
  // it until WSAAsyncSelect is called on its own handle.
  return Adopt(fd, true, sock->nonBlocking);
}

int SocketLayer::connect(SOCKET s, const sockaddr_in& addr) {
  Socket* sock = Checked(s);
  if (!sock) return SOCKET_ERROR;
  if (sock->state == Socket::State::Connecting) return Fail(WSAEALREADY);
  KeepPeerAlive(sock->fd);
  if (::connect(sock->fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
    // Even a connection made at once is announced by FD_CONNECT, so a window that selected it can
    // handle both outcomes in one place.
    sock->state = Socket::State::Connected;
    Post(s, *sock, FD_CONNECT);
    UpdateNotifiers(*sock);
    return 0;
  }
  const int err = errno;
  // The attempt goes on in the kernel. Connecting turns the writable notifier on, and OnWritable
  // picks up the result through FinishConnect.
  if (err == EINPROGRESS) {
    sock->state = Socket::State::Connecting;
    UpdateNotifiers(*sock);
    return Fail(WSAEWOULDBLOCK);
  }
  // The caller is told to wait, as for an attempt still under way, and the real error arrives with
  // the posted FD_CONNECT.
  if (sock->nonBlocking && IsAsyncConnectFailure(err)) {
    sock->state = Socket::State::Failed;
    Post(s, *sock, FD_CONNECT, WsaErrorFromErrno(err));
    return Fail(WSAEWOULDBLOCK);
  }
  return Fail(WsaErrorFromErrno(err));
}

int SocketLayer::send(SOCKET s, const char* data, int len, int flags) {
  Socket* sock = Checked(s);
  if (!sock) return SOCKET_ERROR;
  if (len < 0 || (len > 0 && !data)) return Fail(WSAEFAULT);
  if (sock->sendShut) return Fail(WSAESHUTDOWN);
  if (sock->state != Socket::State::Connected) return Fail(WSAENOTCONN);
  if (sock->broken) return Fail(WSAECONNRESET);
  // Bytes behind a queue must not overtake it.
  if (!sock->queued.isEmpty()) return QueueForLater(s, *sock, data, len);
  int sent = 0;
  // The kernel may take only part. If it accepts 600 of 1000 bytes and then reports EAGAIN, the
  // other 400 are queued and the caller is told 1000.
  while (sent < len) {
    const ssize_t n = ::send(sock->fd, data + sent, len - sent, flags | MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<int>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && sock->nonBlocking) break;
    // A result of 0 for a non-empty block leaves no errno to read, so it is treated as EPIPE.
    const int err = n < 0 ? errno : EPIPE;
    if (IsConnectionGone(err)) {
      // From here on send fails without asking the kernel, and Close does not try to flush.
      sock->broken = true;
      ReportClose(s, *sock, err);
    }
    return Fail(WsaErrorFromErrno(err));
  }
  if (sent < len && QueueForLater(s, *sock, data + sent, len - sent) == SOCKET_ERROR) {
    return SOCKET_ERROR;
  }
  return len;
}

// The kernel's buffers are full; a peer that has let the layer's queue too
// grow past the cap as well is taken to read no more.
int SocketLayer::QueueForLater(SOCKET s, Socket& sock, const char* data, int len) {
  // Reaching the limit exactly is allowed: with a limit of 100 and 60 bytes queued, 40 more are
  // taken and 41 are refused. A refusal discards the whole queue and counts the connection as
  // gone.
  if (sock.queued.size() + len > sendQueueLimit_) {
    sock.broken = true;
    sock.queued.clear();
    ReportClose(s, sock, ENOBUFS);
    UpdateNotifiers(sock);
    return Fail(WSAENOBUFS);
  }
  sock.queued.append(data, len);
  // With bytes queued this turns the writable notifier on, and OnWritable drains the queue as the
  // kernel makes room.
  UpdateNotifiers(sock);
  return len;
}

int SocketLayer::recv(SOCKET s, char* buf, int len, int flags) {
  Socket* sock = Checked(s);
  if (!sock) return SOCKET_ERROR;
  ssize_t n;
  do {
    n = ::recv(sock->fd, buf, len, flags);
  } while (n < 0 && errno == EINTR);
  const int err = errno;
  // Each recv rearms reading. The notifier is level-triggered, so bytes left behind raise another
  // FD_READ. A result of 0 needs no handling here: unlike a reset, the end of stream can be seen
  // again, and OnReadable's peek reports it.
  if (sock->state == Socket::State::Connected) {
    sock->readPaused = false;
    // The kernel tells of a reset only once; whoever hears it must report it.
    if (n < 0 && IsConnectionGone(err)) {
      sock->readEnded = true;
      ReportClose(s, *sock, err);
    }
    UpdateNotifiers(*sock);
  }
  if (n < 0) return Fail(WsaErrorFromErrno(err));
  return static_cast<int>(n);
}

int SocketLayer::setsockopt(SOCKET s, int level, int name, const void* value, int len) {
  Socket* sock = Checked(s);
  if (!sock) return SOCKET_ERROR;
  if (::setsockopt(sock->fd, level, name, value, static_cast<socklen_t>(len)) != 0) {
    return FailErrno();
  }
  return 0;
}

int SocketLayer::getsockopt(SOCKET s, int level, int name, void* value, int* len) {
  Socket* sock = Checked(s);
  if (!sock) return SOCKET_ERROR;
  if (!value || !len || *len < 0) return Fail(WSAEFAULT);
  socklen_t length = static_cast<socklen_t>(*len);
  if (::getsockopt(sock->fd, level, name, value, &length) != 0) return FailErrno();
  *len = static_cast<int>(length);
  return 0;
}

int SocketLayer::shutdown(SOCKET s, int how) {
  Socket* sock = Checked(s);
  if (!sock) return SOCKET_ERROR;
  // Indexed by the SD_ value, so the order must be receive, send, both.
  static const int kHow[] = {SHUT_RD, SHUT_WR, SHUT_RDWR};
  if (how < SD_RECEIVE || how > SD_BOTH) return Fail(WSAEINVAL);
  // A deferred SD_BOTH holds back the receiving side as well, until OnWritable has emptied the
  // queue.
  if (how != SD_RECEIVE && !sock->queued.isEmpty()) {
    // The end of stream must follow the queued bytes, not overtake them.
    sock->shutdownAfterFlush = kHow[how];
  } else if (::shutdown(sock->fd, kHow[how]) != 0) {
    return FailErrno();
  }
  // Set even while the real shutdown waits, so no new bytes can join the queue behind the promised
  // end of stream.
  if (how != SD_RECEIVE) sock->sendShut = true;
  return 0;
}

int SocketLayer::closesocket(SOCKET s) {
  Socket* sock = Checked(s);
  if (!sock) return SOCKET_ERROR;
  // Erasing the entry also silences notifications still queued for this handle, because event()
  // checks that the socket is open.
  Close(*sock);
  sockets_.erase(s);
  return 0;
}

// An unknown handle gives 0 and leaves the last error as it was.
int SocketLayer::pendingSendBytes(SOCKET s) const {
  auto it = sockets_.find(s);
  return it == sockets_.end() ? 0 : static_cast<int>(it->second->queued.size());
}

bool SocketLayer::event(QEvent* e) {
  if (e->type() != QueuedNotify::Type()) return QObject::event(e);
  auto* n = static_cast<QueuedNotify*>(e);
  if (isOpen(n->socket) && n->window) {
    // sendEvent runs the window's handler before returning, so the event can live on the stack.
    // The handler may close the socket; nothing of it is touched afterwards.
    SockNotifyEvent notify(n->socket, n->lParam, n->message);
    QCoreApplication::sendEvent(n->window, &notify);
  }
  return true;
}

// For the calls a program makes: a failed lookup records the error it will ask for. The notifier
// callbacks use Find instead, which leaves the last error alone.
SocketLayer::Socket* SocketLayer::Checked(SOCKET s) {
  if (!started_) {
    Fail(WSANOTINITIALISED);
    return nullptr;
  }
  auto it = sockets_.find(s);
  if (it == sockets_.end()) {
    Fail(WSAENOTSOCK);
    return nullptr;
  }
  return it->second.get();
}

SocketLayer::Socket* SocketLayer::Find(SOCKET s) {
  auto it = sockets_.find(s);
  return it == sockets_.end() ? nullptr : it->second.get();
}

// Returns SOCKET_ERROR so that callers can record the error and leave in a single statement.
int SocketLayer::Fail(int wsaError) {
  lastError_ = wsaError;
  return SOCKET_ERROR;
}

int SocketLayer::FailErrno() { return Fail(WsaErrorFromErrno(errno)); }

SOCKET SocketLayer::Adopt(int fd, bool connected, bool nonBlocking) {
  // Handles count upwards instead of repeating the descriptor, whose number the kernel reuses. A
  // late notification for a closed socket therefore cannot be taken for one of a newer socket on
  // the same descriptor.
  const SOCKET s = nextHandle_++;
  auto sock = std::make_unique<Socket>();
  sock->fd = fd;
  if (connected) sock->state = Socket::State::Connected;
  sock->nonBlocking = nonBlocking;
  if (nonBlocking) Watch(s, *sock);
  sockets_.emplace(s, std::move(sock));
  return s;
}

void SocketLayer::Watch(SOCKET s, Socket& sock) {
  // Repeated selections keep the existing notifiers. They start disabled until UpdateNotifiers
  // finds a use for them, and their callbacks capture the handle, not a pointer, so each looks the
  // socket up afresh.
  if (sock.readable) return;
  sock.readable = std::make_unique<QSocketNotifier>(sock.fd, QSocketNotifier::Read);
  sock.writable = std::make_unique<QSocketNotifier>(sock.fd, QSocketNotifier::Write);
  sock.readable->setEnabled(false);
  sock.writable->setEnabled(false);
  QObject::connect(sock.readable.get(), &QSocketNotifier::activated, this,
                   [this, s] { OnReadable(s); });
  QObject::connect(sock.writable.get(), &QSocketNotifier::activated, this,
                   [this, s] { OnWritable(s); });
}

// The notifiers are level-triggered, so each is on only while its readiness
// can lead to something: otherwise a ready socket would wake the loop for ever.
void SocketLayer::UpdateNotifiers(Socket& sock) {
  if (!sock.readable) return;
  // For example, once FD_READ is posted readPaused keeps this false, and one burst of data gives
  // one notification until recv is called.
  bool read = false;
  if (!sock.readPaused && sock.state == Socket::State::Listening) {
    read = sock.events & FD_ACCEPT;
  } else if (!sock.readPaused && sock.state == Socket::State::Connected) {
    read = !sock.readEnded && (sock.events & (FD_READ | FD_CLOSE));
  }
  // An idle connected socket is nearly always writable, so this is watched only while a connect is
  // pending or bytes are queued.
  const bool write = sock.state == Socket::State::Connecting ||
                     (sock.state == Socket::State::Connected && !sock.queued.isEmpty());
  sock.readable->setEnabled(read);
  sock.writable->setEnabled(write);
}

void SocketLayer::OnReadable(SOCKET s) {
  Socket* sock = Find(s);
  if (!sock) return;
  if (sock->state == Socket::State::Listening) {
    sock->readPaused = true;
    Post(s, *sock, FD_ACCEPT);
  } else if (sock->state == Socket::State::Connected) {
    // A peek tells data from the end of stream without consuming either.
    char probe;
    // MSG_DONTWAIT keeps a spurious wake-up from blocking the event loop; EAGAIN and EINTR then
    // simply leave the notifier on for another try.
    const ssize_t n = ::recv(sock->fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
      sock->readPaused = true;
      Post(s, *sock, FD_READ);
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      // The end of stream stays readable for good, so without this the notifier would fire
      // endlessly.
      sock->readEnded = true;
      ReportClose(s, *sock, n == 0 ? 0 : errno);
    }
  }
  UpdateNotifiers(*sock);
}

void SocketLayer::OnWritable(SOCKET s) {
  Socket* sock = Find(s);
  if (!sock) return;
  // A pending connect turns writable on failure as well as on success, so the outcome still has to
  // be asked for.
  if (sock->state == Socket::State::Connecting) {
    FinishConnect(s, *sock);
  } else if (sock->state == Socket::State::Connected && !sock->queued.isEmpty()) {
    const int err = Flush(*sock);
    if (err != 0) {
      // The bytes left can no longer be delivered. Emptying the queue also lets UpdateNotifiers
      // turn the writable notifier off.
      sock->broken = true;
      sock->queued.clear();
      if (IsConnectionGone(err)) ReportClose(s, *sock, err);
    } else if (sock->queued.isEmpty() && sock->shutdownAfterFlush >= 0) {
      ::shutdown(sock->fd, sock->shutdownAfterFlush);
      sock->shutdownAfterFlush = -1;
    }
  }
  UpdateNotifiers(*sock);
}

void SocketLayer::FinishConnect(SOCKET s, Socket& sock) {
  int err = 0;
  socklen_t length = sizeof err;
  // SO_ERROR holds the result of the attempt, 0 for success. If even the query fails, its own
  // errno stands in as the reason.
  if (::getsockopt(sock.fd, SOL_SOCKET, SO_ERROR, &err, &length) != 0) err = errno;
  sock.state = err == 0 ? Socket::State::Connected : Socket::State::Failed;
  // Posted before the caller enables reading, so FD_CONNECT is queued ahead of any FD_READ for the
  // same connection.
  Post(s, sock, FD_CONNECT, WsaErrorFromErrno(err));
}

// Returns the errno that stopped the queue, 0 when it is empty or the kernel
// wants no more for now.
int SocketLayer::Flush(Socket& sock) {
  while (!sock.queued.isEmpty()) {
    const ssize_t n = ::send(sock.fd, sock.queued.constData(), sock.queued.size(),
                             MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      // Only what the kernel took is removed; the rest keeps its order for the next round.
      sock.queued.remove(0, static_cast<qsizetype>(n));
    } else if (n == 0 || errno == EAGAIN) {
      // Bytes may remain here, and the caller tells this from a finished flush by looking at the
      // queue.
      return 0;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

void SocketLayer::ReportClose(SOCKET s, Socket& sock, int err) {
  if (sock.closeReported) return;
  // Send, recv and the notifiers can each discover the same loss; the first to do so supplies the
  // error code.
  sock.closeReported = true;
  Post(s, sock, FD_CLOSE, WsaErrorFromErrno(err));
}

void SocketLayer::Post(SOCKET s, const Socket& sock, uint32_t event, int wsaError) {
  if (!(sock.events & event) || !sock.window) return;
  // Posted rather than sent, so the window's handler never runs inside the send, recv or connect
  // that caused it. The event is packed in the low half of lParam and the error in the high half.
  QCoreApplication::postEvent(
      this, new QueuedNotify(sock.window, s,
                             WSAMAKESELECTREPLY(event, static_cast<uint32_t>(wsaError)),
                             sock.message));
}

void SocketLayer::Close(Socket& sock) {
  // One last attempt that does not wait: bytes the kernel will not take now are lost.
  if (sock.state == Socket::State::Connected && !sock.broken) Flush(sock);
  // The notifiers go before the descriptor is closed, so they never watch a number that is invalid
  // or already reused.
  sock.readable.reset();
  sock.writable.reset();
  ::close(sock.fd);
}

void SocketLayer::CloseAll() {
  // Descriptors are closed explicitly first, since destroying a Socket does not close its fd.
  for (auto& entry : sockets_) Close(*entry.second);
  sockets_.clear();
}

}  // namespace platform
