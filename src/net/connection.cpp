// SPDX-License-Identifier: GPL-3.0-or-later
// One connection at a time. The server listens on the one address it shows,
// and closes its listening socket as soon as a client is accepted, so a
// second client is refused. A reset, or a send that finds the connection
// gone, is taken as the peer's close: otherwise the copy would stay
// "connected" and lose every move.
//
// The listening socket is made, bound and set listening here and then
// handed to the QTcpServer: the players are told a socket that could not be
// made, an address that could not be bound (and why) and a socket that
// could not listen apart, which QTcpServer::listen does not tell.
//
// Qt's own signals come from the event loop, but some also from inside a
// call (a connect that fails at once, a write into a reset connection), so
// all but the reads are queued; a read is handed on at once, since each
// queued hop would cost every received message a turn of the event loop.
// Qt emits channelReadyRead also while an earlier one is being handled, in
// a modal box's event loop, as the reader expects.
#include "net/connection.h"

#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/host_address.h"
#include "platform/ipv6_address.h"

namespace net {

namespace {

constexpr qint64 kReadBufferLimit = 1 << 20;

sockaddr_storage GameAddress(uint32_t address) {
  sockaddr_storage s{};
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(kGamePort);
  a.sin_addr.s_addr = address;
  std::memcpy(&s, &a, sizeof a);
  return s;
}

sockaddr_storage AnyGameAddress() {
  sockaddr_storage s{};
  sockaddr_in6 a{};
  a.sin6_family = AF_INET6;
  a.sin6_port = htons(kGamePort);
  a.sin6_addr = in6addr_any;
  std::memcpy(&s, &a, sizeof a);
  return s;
}

socklen_t LengthOf(const sockaddr_storage& a) {
  return a.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}

// As Qt reads the errno of a failed bind.
QAbstractSocket::SocketError BindError(int err) {
  switch (err) {
    case EADDRINUSE: return QAbstractSocket::AddressInUseError;
    case EACCES: case EPERM: return QAbstractSocket::SocketAccessError;
    case EADDRNOTAVAIL: return QAbstractSocket::SocketAddressNotAvailableError;
    case EINVAL: return QAbstractSocket::UnsupportedSocketOperationError;
    case ENOBUFS: case ENOMEM: return QAbstractSocket::SocketResourceError;
    default: return QAbstractSocket::UnknownSocketError;
  }
}

// A peer that vanished without a close (power cut, cable pulled) would
// otherwise leave the game waiting for a move for ever: after a minute of
// silence the kernel probes, and a peer that answers none of the probes ends
// the connection, which is taken as a close.
void KeepPeerAlive(qintptr fd) {
  if (fd < 0) return;
  const int on = 1, idleSecs = 60, intervalSecs = 10, probes = 3;
  const int s = static_cast<int>(fd);
  ::setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  ::setsockopt(s, IPPROTO_TCP, TCP_KEEPIDLE, &idleSecs, sizeof idleSecs);
  ::setsockopt(s, IPPROTO_TCP, TCP_KEEPINTVL, &intervalSecs, sizeof intervalSecs);
  ::setsockopt(s, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

}  // namespace

QString OwnAddress() {
  return platform::ShownOwnAddress(platform::GetMyLocalIPAddress(QString()),
                                   platform::ChooseOwnIPv6(platform::LocalInterfaceIPv6Addresses()));
}

Connection::Connection(ConnectionEvents& events) : events_(events) {}

Connection::~Connection() {
  CloseSockets();
  for (const QPointer<QObject>& socket : retired_) delete socket.data();
}

bool Connection::Startup() {
  started_ = true;
  return true;
}

void Connection::Cleanup() {
  CloseSockets();
  started_ = false;
}

void Connection::CloseSockets() {
  DropListener();
  DropPeer();
}

void Connection::Listen(const QString& address) {
  ListenOn(GameAddress(platform::ResolveHost(address)));
}

void Connection::ListenOnAll() {
  // A kernel without IPv6 still serves every IPv4 address.
  const int probe = started_ ? ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
  if (probe >= 0) {
    ::close(probe);
    ListenOn(AnyGameAddress());
  } else {
    ListenOn(GameAddress(htonl(INADDR_ANY)));
  }
}

void Connection::ListenOn(const sockaddr_storage& a) {
  const int fd = started_ ? ::socket(a.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
  if (fd < 0) {
    events_.NoListener();
    return;
  }
  // A game's port is free again at once, though its last connection may
  // still linger in TIME_WAIT.
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (a.ss_family == AF_INET6) {
    // IPv4 clients come to the same socket, as IPv4-mapped addresses.
    const int zero = 0;
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
  }
  listenerId_ = ++nextId_;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), LengthOf(a)) != 0) {
    const int err = errno;
    events_.BindFailed({BindError(err), err});
    ::close(fd);
    listenerId_ = 0;
    return;
  }
  server_ = new QTcpServer;
  // One client at a time: Qt takes no second one while the first waits.
  server_->setMaxPendingConnections(1);
  if (::listen(fd, 0) != 0 || !server_->setSocketDescriptor(fd)) {
    events_.ListenFailed();
    ::close(fd);
    DropListener();
    return;
  }
  const uint64_t id = listenerId_;
  QObject::connect(server_, &QTcpServer::newConnection, &context_,
                   [this, id] { Post(id, [this, id] { Accept(id); }); });
  QObject::connect(server_, &QTcpServer::acceptError, &context_,
                   [this, id](QAbstractSocket::SocketError error) {
                     const platform::SocketFailure why{error, errno};
                     Post(id, [this, id, why] { AcceptFailed(id, why); });
                   });
  events_.Listening();
}

void Connection::ConnectTo(const QString& address) {
  // A failure to connect is told when its event comes.
  if (!started_) return;
  DropPeer();
  peer_ = new QTcpSocket;
  peer_->setProxy(QNetworkProxy::NoProxy);
  peerId_ = ++nextId_;
  peerConnected_ = false;
  closeReason_ = {};
  Watch(*peer_, peerId_);
  peer_->connectToHost(platform::ResolvePeerAddress(address), kGamePort);
}

bool Connection::AdoptPeer(qintptr descriptor) {
  auto* socket = new QTcpSocket;
  if (!socket->setSocketDescriptor(descriptor)) {
    delete socket;
    return false;
  }
  DropPeer();
  peer_ = socket;
  peerId_ = ++nextId_;
  peerConnected_ = true;
  closeReason_ = {};
  KeepPeerAlive(descriptor);
  Watch(*socket, peerId_);
  return true;
}

void Connection::Accept(uint64_t listener) {
  QTcpSocket* socket = listener == listenerId_ ? server_->nextPendingConnection() : nullptr;
  if (!socket) return;
  socket->setParent(nullptr);
  DropListener();
  peer_ = socket;
  const uint64_t id = peerId_ = ++nextId_;
  peerConnected_ = true;
  closeReason_ = {};
  KeepPeerAlive(socket->socketDescriptor());
  Watch(*socket, id);
  events_.Accepted(socket->peerAddress());
  // What came before the socket was watched is read, or its close told, now.
  if (peerId_ == id && socket->bytesAvailable() > 0) {
    Post(id, [this] {
      if (reader_) reader_();
    });
  }
  if (peerId_ == id && socket->state() != QAbstractSocket::ConnectedState) {
    Post(id, [this, id] { PeerGone(id); });
  }
}

void Connection::AcceptFailed(uint64_t listener, const platform::SocketFailure& why) {
  if (listener != listenerId_) return;
  QTcpServer* server = server_;
  server_ = nullptr;
  listenerId_ = 0;
  events_.AcceptFailed(why);
  QObject::disconnect(server, nullptr, &context_, nullptr);
  server->close();
  Retire(server);
}

void Connection::Watch(QTcpSocket& socket, uint64_t id) {
  // Bytes the reader has not taken yet stay with the kernel beyond this, so
  // that a peer that sends faster than the game reads is held back by TCP.
  socket.setReadBufferSize(kReadBufferLimit);
  QObject::connect(&socket, &QIODevice::channelReadyRead, &context_, [this, id](int) {
    if (id == peerId_ && reader_) reader_();
  });
  QObject::connect(&socket, &QAbstractSocket::connected, &context_, [this, id] {
    if (id != peerId_) return;
    peerConnected_ = true;
    KeepPeerAlive(peer_->socketDescriptor());
    Post(id, [this] { events_.Connected(); });
  });
  QObject::connect(&socket, &QAbstractSocket::errorOccurred, &context_,
                   [this, id](QAbstractSocket::SocketError error) {
                     PeerFailed(id, {error, errno});
                   });
  QObject::connect(&socket, &QAbstractSocket::disconnected, &context_,
                   [this, id] { Post(id, [this, id] { PeerGone(id); }); });
}

void Connection::PeerFailed(uint64_t id, const platform::SocketFailure& why) {
  if (id != peerId_) return;
  if (!peerConnected_) {
    // The socket stays until 切断, as the copy stays "connecting".
    Post(id, [this, why] { events_.ConnectFailed(why); });
    return;
  }
  // A cap already met is the reason, whatever the abort brings after it.
  if (closeReason_.error == QAbstractSocket::UnknownSocketError) closeReason_ = why;
  Post(id, [this, id] { PeerGone(id); });
}

void Connection::PeerGone(uint64_t id) {
  if (id != peerId_) return;
  // An orderly close is told once everything sent before it has been read.
  if (reader_ && peer_->bytesAvailable() > 0) {
    reader_();
    if (id != peerId_) return;
  }
  OnClose();
}

void Connection::OnClose() {
  DropPeer();
  events_.Closed();
}

void Connection::Post(uint64_t id, std::function<void()> step) {
  QMetaObject::invokeMethod(
      &context_,
      [this, id, step = std::move(step)] {
        if (id == peerId_ || id == listenerId_) step();
      },
      Qt::QueuedConnection);
}

qintptr Connection::PeerDescriptor() const { return peer_ ? peer_->socketDescriptor() : -1; }

qint64 Connection::Read(char* data, qint64 max) {
  if (!peer_ || !peer_->isOpen()) return 0;
  return std::max<qint64>(peer_->read(data, max), 0);
}

bool Connection::Send(const QByteArray& bytes) {
  if (!peer_ || !peerConnected_ || peer_->state() != QAbstractSocket::ConnectedState) {
    return false;
  }
  if (peer_->bytesToWrite() + bytes.size() > sendQueueLimit_) {
    closeReason_ = {QAbstractSocket::SocketResourceError, ENOBUFS};
    const uint64_t id = peerId_;
    peer_->abort();
    Post(id, [this, id] { PeerGone(id); });
    return false;
  }
  peer_->write(bytes);
  // Out now rather than at the next turn of the event loop; what the
  // kernel does not take waits in the socket.
  peer_->flush();
  return true;
}

qint64 Connection::PendingSendBytes() const { return peer_ ? peer_->bytesToWrite() : 0; }

void Connection::DropPeer() {
  if (!peer_) return;
  QTcpSocket* socket = peer_;
  peer_ = nullptr;
  peerId_ = 0;
  peerConnected_ = false;
  QObject::disconnect(socket, nullptr, &context_, nullptr);
  if (socket->state() == QAbstractSocket::ConnectedState) socket->flush();
  socket->abort();
  Retire(socket);
}

void Connection::DropListener() {
  listenerId_ = 0;
  if (!server_) return;
  QTcpServer* server = server_;
  server_ = nullptr;
  QObject::disconnect(server, nullptr, &context_, nullptr);
  server->close();
  Retire(server);
}

void Connection::Retire(QObject* socket) {
  retired_.erase(std::remove_if(retired_.begin(), retired_.end(),
                                [](const QPointer<QObject>& p) { return p.isNull(); }),
                 retired_.end());
  retired_.emplace_back(socket);
  socket->deleteLater();
}

}  // namespace net
