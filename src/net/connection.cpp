// SPDX-License-Identifier: GPL-3.0-or-later
// One connection at a time. The server listens on the one address it shows,
// and closes its listening socket as soon as a client is accepted, so a
// second client is refused. Every socket reports to the connection's own
// notification object, not to a window: the events of the socket layer
// reach the game without passing through anything that draws. A reset, or a
// send that finds the connection gone, is taken as the peer's close.
#include "net/connection.h"

#include <arpa/inet.h>

#include "platform/host_address.h"

namespace net {

namespace {

sockaddr_in GameAddress(uint32_t address) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(kGamePort);
  a.sin_addr.s_addr = address;
  return a;
}

platform::SOCKET NoneIfInvalid(platform::SOCKET s) { return s == platform::INVALID_SOCKET ? 0 : s; }

}  // namespace

QString OwnAddress() { return platform::GetMyLocalIPString(platform::GetMyLocalIPAddress(QString())); }

// The socket layer sends each notification to the object a socket was
// registered with; this one hands those of SOCK_NOTIFY to the connection.
class Connection::Notifications : public QObject {
 public:
  explicit Notifications(Connection& connection) : connection_(connection) {}

 protected:
  bool event(QEvent* e) override {
    if (e->type() != platform::SockNotifyEvent::type()) return QObject::event(e);
    const auto* n = static_cast<const platform::SockNotifyEvent*>(e);
    if (n->message() == platform::SOCK_NOTIFY) connection_.OnNotify(n->socket(), n->lParam());
    return true;
  }

 private:
  Connection& connection_;
};

Connection::Connection(platform::SocketLayer& sockets, ConnectionEvents& events)
    : sockets_(sockets), events_(events), target_(std::make_unique<Notifications>(*this)) {}

Connection::~Connection() = default;

QObject& Connection::EventTarget() { return *target_; }

bool Connection::Startup() { return sockets_.WSAStartup(0x0101) == 0; }

void Connection::Cleanup() { sockets_.WSACleanup(); }

void Connection::CloseSockets() {
  if (ListenSock != 0) {
    sockets_.closesocket(ListenSock);
    ListenSock = 0;
  }
  if (PeerSock != 0) {
    sockets_.closesocket(PeerSock);
    PeerSock = 0;
  }
}

void Connection::Listen(const QString& address) {
  ListenSock = NoneIfInvalid(sockets_.socket(AF_INET, SOCK_STREAM, 0));
  if (ListenSock == 0) {
    events_.NoListener();
    return;
  }
  sockets_.WSAAsyncSelect(ListenSock, target_.get(), platform::SOCK_NOTIFY, platform::FD_ACCEPT);
  if (sockets_.bind(ListenSock, GameAddress(platform::ResolveHost(address))) ==
      platform::SOCKET_ERROR) {
    events_.BindFailed(sockets_.WSAGetLastError());
    sockets_.closesocket(ListenSock);
    ListenSock = 0;
    return;
  }
  if (sockets_.listen(ListenSock, 0) == platform::SOCKET_ERROR) {
    events_.ListenFailed();
    sockets_.closesocket(ListenSock);
    ListenSock = 0;
    return;
  }
  events_.Listening();
}

void Connection::ConnectTo(const QString& address) {
  // A failure to connect is told when its connect event comes.
  PeerSock = NoneIfInvalid(sockets_.socket(AF_INET, SOCK_STREAM, 0));
  sockets_.WSAAsyncSelect(PeerSock, target_.get(), platform::SOCK_NOTIFY,
                          platform::FD_READ | platform::FD_CONNECT | platform::FD_CLOSE);
  sockets_.connect(PeerSock, GameAddress(platform::ResolveHost(address)));
}

void Connection::OnNotify(platform::SOCKET sock, uint32_t event) {
  // A notification is only for the socket that raised it; one posted before
  // that socket was closed finds it gone.
  const bool forPeer = sock != 0 && sock == PeerSock;
  const bool forListener = sock != 0 && sock == ListenSock;
  switch (event) {
    case platform::FD_READ:
      if (forPeer && reader_) reader_();
      return;
    case platform::FD_ACCEPT:
      if (forListener) OnAccept();
      return;
    case platform::FD_CONNECT:
      if (forPeer) OnConnect();
      return;
    case platform::FD_CLOSE:
      if (forPeer) OnClose();
      return;
    default:
      break;
  }
  // A connection reset by the peer, or found gone by a send, is the peer's
  // close too: otherwise the copy would stay "connected" and lose every move.
  if (platform::WSAGETSELECTEVENT(event) == platform::FD_CLOSE && forPeer) OnClose();
  if (platform::WSAGETSELECTEVENT(event) == platform::FD_CONNECT && forPeer) {
    events_.ConnectFailed(static_cast<int>(platform::WSAGETSELECTERROR(event)));
  }
}

void Connection::OnAccept() {
  sockaddr_in peer{};
  PeerSock = NoneIfInvalid(sockets_.accept(ListenSock, &peer));
  if (PeerSock == 0) {
    const int code = sockets_.WSAGetLastError();
    const platform::SOCKET listener = ListenSock;
    ListenSock = 0;
    events_.AcceptFailed(code);
    sockets_.closesocket(listener);
    return;
  }
  sockets_.closesocket(ListenSock);
  ListenSock = 0;
  sockets_.WSAAsyncSelect(PeerSock, target_.get(), platform::SOCK_NOTIFY,
                          platform::FD_READ | platform::FD_CLOSE);
  events_.Accepted(peer.sin_addr.s_addr);
}

void Connection::OnConnect() { events_.Connected(); }

void Connection::OnClose() {
  sockets_.shutdown(PeerSock, platform::SD_BOTH);
  sockets_.closesocket(PeerSock);
  PeerSock = 0;
  events_.Closed();
}

}  // namespace net
