// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one TCP connection on port 8000, in the server or the client role: a
// QTcpServer from the listen to the first client, and the peer's QTcpSocket
// from the accept or the connect to the close. What each event means to the
// players is not said here: the connection tells its user through
// ConnectionEvents, and the user decides what to show.
//
// Every event reaches the user from the event loop, one at a time and in
// the order it occurred, never from inside a call of the connection (a
// send that finds the peer gone reports the close later); one that comes
// after its socket was closed is dropped, so nothing is heard of a socket
// after its close. The peer's bytes are read by the reader whenever they
// come, also from a nested event loop (a modal box) while the reader runs.

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/socket_errors.h"

struct sockaddr_storage;
class QTcpServer;
class QTcpSocket;

namespace net {

constexpr uint16_t kGamePort = 8000;

// This machine's address as the other player reaches it.
QString OwnAddress();

// What the connection tells its user, each when it happens; a box shown in
// one of them runs while the socket it names is still as described.
class ConnectionEvents {
 public:
  virtual ~ConnectionEvents() = default;
  // Serving: no listening socket could be made; the address could not be
  // bound (`why`; the listener is closed once this returns); the socket
  // could not listen (closed once this returns); it listens.
  virtual void NoListener() = 0;
  virtual void BindFailed(const platform::SocketFailure& why) = 0;
  virtual void ListenFailed() = 0;
  virtual void Listening() = 0;
  // A client from `peer` is the peer now, and no other can connect.
  virtual void Accepted(const QHostAddress& peer) = 0;
  // A client could not be taken (`why`): the listener is forgotten
  // already, so that events met in a box shown here do not reach it, and it
  // is closed once this returns.
  virtual void AcceptFailed(const platform::SocketFailure& why) = 0;
  // Joining: the server took the connection, or did not (`why`).
  virtual void Connected() = 0;
  virtual void ConnectFailed(const platform::SocketFailure& why) = 0;
  // The peer closed, was reset, or was found gone by a send; its socket is
  // closed by now.
  virtual void Closed() = 0;
};

class Connection {
 public:
  // `events` is used only once an event comes, so it may be made after this.
  explicit Connection(ConnectionEvents& events);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Makes the connection usable; Qt's sockets need nothing more, so it
  // never fails. After Cleanup no socket is made until Startup again.
  bool Startup();
  void Cleanup();
  bool Started() const { return started_; }
  // Closes both sockets: bytes not yet sent get one last try.
  void CloseSockets();

  // Listens on `address` alone, port 8000, for one client.
  void Listen(const QString& address);
  // Listens on every address of this machine, IPv6 and IPv4 on one socket
  // (IPv4 alone where the kernel has no IPv6), port 8000, for one client.
  void ListenOnAll();
  // Starts connecting to `address`, port 8000: an IPv6 literal (brackets
  // or not), a dotted IPv4 address or a host name (IPv4 first, else IPv6);
  // a lookup that fails gives the all-ones address, which is tried as it is.
  void ConnectTo(const QString& address);
  // A socket connected elsewhere becomes the peer, as an accepted one does
  // but without the Accepted event: a test's own far end. False when Qt
  // does not take the descriptor, which then stays the caller's.
  bool AdoptPeer(qintptr descriptor);

  // The peer socket: 0 for none, else a number of its own, never reused.
  uint64_t PeerId() const { return peerId_; }
  bool HasPeer() const { return peerId_ != 0; }
  bool IsListening() const { return listenerId_ != 0; }
  // The descriptor of the peer socket, -1 for none.
  qintptr PeerDescriptor() const;

  // What runs when the peer socket has bytes to read: the messaging's read.
  void SetReader(std::function<void()> reader) { reader_ = std::move(reader); }
  // Up to `max` of the bytes the peer has sent, into `data`; 0 when there
  // are none (yet, or any more).
  qint64 Read(char* data, qint64 max);
  // Takes every byte: what the kernel does not take at once goes, in order,
  // when the socket is writable. False when there is no peer or it is gone.
  // Past the cap on unsent bytes the peer is taken to read no more: the
  // unsent bytes are dropped and the connection ends as a close.
  bool Send(const QByteArray& bytes);
  // Bytes taken by Send and not yet by the kernel.
  qint64 PendingSendBytes() const;
  static constexpr qint64 kDefaultSendQueueLimit = 1 << 20;
  void SetSendQueueLimit(qint64 bytes) { sendQueueLimit_ = bytes; }
  // Why the last peer socket ended; an orderly close and a reset alike give
  // RemoteHostClosedError, as Qt reads both as the end of the stream.
  platform::SocketFailure CloseReason() const { return closeReason_; }

  // The peer is gone: its socket is closed and Closed is told.
  void OnClose();

 private:
  void ListenOn(const sockaddr_storage& address);
  void Accept(uint64_t listener);
  void AcceptFailed(uint64_t listener, const platform::SocketFailure& why);
  void Watch(QTcpSocket& socket, uint64_t id);
  void PeerFailed(uint64_t id, const platform::SocketFailure& why);
  void PeerGone(uint64_t id);
  // Runs `step` from the event loop, unless the socket `id` names is closed
  // by then.
  void Post(uint64_t id, std::function<void()> step);
  void DropPeer();
  void DropListener();
  void Retire(QObject* socket);

  ConnectionEvents& events_;
  std::function<void()> reader_;
  QObject context_;  // the queued events; those still queued go with it
  QTcpServer* server_ = nullptr;
  QTcpSocket* peer_ = nullptr;
  uint64_t nextId_ = 0;
  uint64_t listenerId_ = 0;
  uint64_t peerId_ = 0;
  bool started_ = false;
  bool peerConnected_ = false;  // ConnectedState reached: a failure now is a close
  qint64 sendQueueLimit_ = kDefaultSendQueueLimit;
  platform::SocketFailure closeReason_;
  // Closed sockets, deleted from the event loop: a socket may be closed from
  // inside one of its own signals. Any still here go with the connection.
  std::vector<QPointer<QObject>> retired_;
};

}  // namespace net
