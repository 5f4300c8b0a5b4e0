// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small Windows Sockets 1.1 stand-in over POSIX sockets, with the
// asynchronous-select style of event notification.
//
// A socket registered with WSAAsyncSelect becomes non-blocking and reports its
// events to a window (any QObject) as a SockNotifyEvent: wParam the socket,
// lParam the event code in the low 16 bits and, for a failure, the Windows
// Sockets error code in the high 16 bits. Readiness is watched with
// QSocketNotifier. Every notification is queued, never sent from inside a
// call of this layer, and reaches the window from the event loop one at a
// time, in the order the events occurred. A notification still queued when
// its socket is closed is dropped, so a window never hears of a socket it has
// closed; handles are never reused within one layer.
//
// The re-enabling rules of Winsock hold: after FD_READ no further FD_READ is
// reported for that socket until recv is called on it, and after FD_ACCEPT no
// further FD_ACCEPT until accept is called. A peer's orderly close is reported
// as FD_CLOSE once all data has been read; a reset, or a send that finds the
// connection gone, as FD_CLOSE with the error code; at most one FD_CLOSE per
// socket.
//
// send takes every byte it is given: what the kernel does not take at once
// waits in the layer and goes out, in order, when the socket is writable.
// That queue is capped (1 MiB unless set otherwise): a peer that never reads
// would otherwise make it grow without bound, so a send that would pass the
// cap finds the connection gone, exactly as a send into a reset one does: it
// fails with WSAENOBUFS, the queue is dropped, and FD_CLOSE is reported with
// that code. Sends never raise SIGPIPE.
//
// Accepted and connecting sockets have TCP keepalive (idle a minute), so a
// peer that vanished without a close ends as FD_CLOSE with an error code.
//
// Not thread-safe: one layer per copy of the game, used on its UI thread.
// Do not delete a layer from inside one of its notifications (use
// deleteLater).

#include <QEvent>
#include <QObject>
#include <cstdint>
#include <map>
#include <memory>

#include <netinet/in.h>

namespace platform {

constexpr uint32_t FD_READ = 1;
constexpr uint32_t FD_ACCEPT = 8;
constexpr uint32_t FD_CONNECT = 16;
constexpr uint32_t FD_CLOSE = 32;

// The window message number the game registers its sockets with.
constexpr uint32_t SOCK_NOTIFY = 2064;

using SOCKET = int32_t;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;

constexpr int SD_RECEIVE = 0;
constexpr int SD_SEND = 1;
constexpr int SD_BOTH = 2;

constexpr uint32_t WSAGETSELECTEVENT(uint32_t lParam) { return lParam & 0xFFFF; }
constexpr uint32_t WSAGETSELECTERROR(uint32_t lParam) { return lParam >> 16; }
constexpr uint32_t WSAMAKESELECTREPLY(uint32_t event, uint32_t error) {
  return (event & 0xFFFF) | (error << 16);
}

class SockNotifyEvent : public QEvent {
 public:
  static QEvent::Type type();
  SockNotifyEvent(SOCKET s, uint32_t lParam, uint32_t message = SOCK_NOTIFY)
      : QEvent(type()), socket_(s), lParam_(lParam), message_(message) {}
  SOCKET socket() const { return socket_; }
  uint32_t lParam() const { return lParam_; }
  // The message number given to WSAAsyncSelect.
  uint32_t message() const { return message_; }

 private:
  SOCKET socket_;
  uint32_t lParam_;
  uint32_t message_;
};

class SocketLayer : public QObject {
 public:
  explicit SocketLayer(QObject* parent = nullptr);
  ~SocketLayer() override;

  // 0 on success; WSAVERNOTSUPPORTED (10092) below version 1.1 (low byte the
  // major, high byte the minor version). Until it succeeds every other call
  // fails with WSANOTINITIALISED (10093).
  int WSAStartup(uint16_t version);
  // Closes every socket still open; the layer then needs WSAStartup again.
  int WSACleanup();

  SOCKET socket(int af, int type, int protocol);
  // Replaces any earlier registration; events 0 cancels it. Either way the
  // socket is non-blocking from now on.
  int WSAAsyncSelect(SOCKET s, QObject* window, uint32_t msg, uint32_t events);
  // Also sets SO_REUSEADDR, since only listening sockets are bound.
  int bind(SOCKET s, const sockaddr_in& addr);
  int listen(SOCKET s, int backlog);
  // The new socket has no registration and the blocking mode of `s`.
  SOCKET accept(SOCKET s, sockaddr_in* peer);
  // On a non-blocking socket: SOCKET_ERROR with WSAEWOULDBLOCK while the
  // connection is being made, and the outcome arrives as FD_CONNECT; a
  // refused or unreachable peer found at once is reported the same way.
  int connect(SOCKET s, const sockaddr_in& addr);
  // Returns len once all of it is sent or queued, SOCKET_ERROR when the
  // connection is gone (or not made yet: WSAENOTCONN).
  int send(SOCKET s, const char* data, int len, int flags);
  // SOCKET_ERROR with WSAEWOULDBLOCK when nothing has arrived; re-enables
  // FD_READ whatever the outcome.
  int recv(SOCKET s, char* buf, int len, int flags);
  int setsockopt(SOCKET s, int level, int name, const void* value, int len);
  int getsockopt(SOCKET s, int level, int name, void* value, int* len);
  int shutdown(SOCKET s, int how);
  // Bytes still queued are given one last non-blocking try, then dropped.
  int closesocket(SOCKET s);
  int WSAGetLastError() const { return lastError_; }

  bool isOpen(SOCKET s) const { return sockets_.count(s) != 0; }
  // Bytes accepted by send but not yet taken by the kernel.
  int pendingSendBytes(SOCKET s) const;
  static constexpr int kDefaultSendQueueLimit = 1 << 20;
  // The most bytes one socket may hold unsent; for every socket of the layer.
  void setSendQueueLimit(int bytes) { sendQueueLimit_ = bytes; }

 protected:
  bool event(QEvent* e) override;

 private:
  struct Socket;
  Socket* Checked(SOCKET s);
  Socket* Find(SOCKET s);
  int Fail(int wsaError);
  int FailErrno();
  SOCKET Adopt(int fd, bool connected, bool nonBlocking);
  void Watch(SOCKET s, Socket& sock);
  void UpdateNotifiers(Socket& sock);
  void OnReadable(SOCKET s);
  void OnWritable(SOCKET s);
  void FinishConnect(SOCKET s, Socket& sock);
  int Flush(Socket& sock);
  int QueueForLater(SOCKET s, Socket& sock, const char* data, int len);
  void ReportClose(SOCKET s, Socket& sock, int err);
  void Post(SOCKET s, const Socket& sock, uint32_t event, int wsaError = 0);
  void Close(Socket& sock);
  void CloseAll();

  std::map<SOCKET, std::unique_ptr<Socket>> sockets_;
  SOCKET nextHandle_ = 1;
  bool started_ = false;
  int lastError_ = 0;
  int sendQueueLimit_ = kDefaultSendQueueLimit;
};

}  // namespace platform
