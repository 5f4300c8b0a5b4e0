// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A test's own far end of a copy's peer socket, over loopback.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>

#include "game/game.h"
#include "game/game_parts.h"
#include "net/message_framer.h"

namespace nettest {

// The far end of the copy's peer socket. Sends keep their order, so a marker
// sent last tells where everything sent before it ends, without waiting for
// bytes that may never come.
class WirePeer {
 public:
  explicit WirePeer(game::Game& game) : game_(game) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length);
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Blocking, to a listener that is there: done once it returns.
    const bool made = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    fd_ = made ? ::accept(listener, nullptr, nullptr) : -1;
    ::close(listener);
    if (fd_ < 0 || !game::PartsOf(game).Connection.AdoptPeer(s)) {
      ::close(s);
      if (fd_ >= 0) ::close(fd_);
      fd_ = -1;
    }
  }
  ~WirePeer() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Ok() const { return fd_ >= 0; }

  // Everything the copy has sent since the last call.
  QString Sent() {
    const QString marker = QStringLiteral("#END#");
    game::PartsOf(game_).Messaging.SendMsg(marker);
    QString text;
    QElapsedTimer clock;
    clock.start();
    while (!text.endsWith(marker) && clock.elapsed() < 5000) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[4096];
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) break;
      bytes_.append(buf, static_cast<int>(n));
      text = net::DecodeUtf16Le(bytes_);
    }
    if (!text.endsWith(marker)) return QStringLiteral("<marker missing>");
    bytes_.clear();
    return text.left(text.size() - marker.size());
  }

 private:
  game::Game& game_;
  int fd_ = -1;
  QByteArray bytes_;
};

}  // namespace nettest
