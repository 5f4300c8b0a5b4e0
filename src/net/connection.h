// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one TCP connection on port 8000, in the server or the client role: its
// sockets from the listen or the connect to the close, and the events the
// socket layer reports on them. What each of them means to the players is
// not said here: the connection tells its user through ConnectionEvents, at
// the moment it happens, and the user decides what to show.

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "platform/winsock.h"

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
  // bound (`code` the reason; the listener is closed once this returns);
  // the socket could not listen (closed once this returns); it listens.
  virtual void NoListener() = 0;
  virtual void BindFailed(int code) = 0;
  virtual void ListenFailed() = 0;
  virtual void Listening() = 0;
  // A client from `peerAddress` (network order) is the peer now, and no
  // other can connect.
  virtual void Accepted(uint32_t peerAddress) = 0;
  // A client could not be taken (`code` why): the listener is forgotten
  // already, so that events met in a box shown here do not reach it, and it
  // is closed once this returns.
  virtual void AcceptFailed(int code) = 0;
  // Joining: the server took the connection, or did not (`code` why).
  virtual void Connected() = 0;
  virtual void ConnectFailed(int code) = 0;
  // The peer closed, was reset, or was found gone by a send; its socket is
  // closed by now.
  virtual void Closed() = 0;
};

class Connection {
 public:
  // `events` is used only once an event comes, so it may be made after this.
  Connection(platform::SocketLayer& sockets, ConnectionEvents& events);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Socket layer start-up (version 1.1); false when it failed.
  bool Startup();
  void Cleanup();
  // Closes both sockets; the layer itself is shut down by Cleanup.
  void CloseSockets();

  // Listens on `address` alone, port 8000, for one client.
  void Listen(const QString& address);
  // Starts connecting to `address`, port 8000; a lookup that fails gives
  // the all-ones address, which is tried as it is.
  void ConnectTo(const QString& address);

  // A notification of the socket layer: the socket that raised it and its
  // event word, an error code in the high 16 bits.
  void OnNotify(platform::SOCKET sock, uint32_t event);
  // The object every socket of the connection reports to; a test hands it
  // notifications as the layer does.
  QObject& EventTarget();
  // What runs when the peer socket has bytes to read: the messaging's read.
  void SetReader(std::function<void()> reader) { reader_ = std::move(reader); }

  // The accept, connect and close events.
  void OnAccept();
  void OnConnect();
  void OnClose();

  platform::SOCKET PeerSock = 0;    // 0: none
  platform::SOCKET ListenSock = 0;  // 0: none

 private:
  class Notifications;

  platform::SocketLayer& sockets_;
  ConnectionEvents& events_;
  std::function<void()> reader_;
  std::unique_ptr<Notifications> target_;
};

}  // namespace net
