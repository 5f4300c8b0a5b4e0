// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The peer of the network benchmarks: a plain socket listening on
// 127.0.0.1:8000, and its end of the connection the game makes to it as
// client. It answers as the original program does, which takes the game's
// greeting for a message like any other and acknowledges it; so the game's
// first words are out of the way before anything is measured, and each
// measured acknowledgement is the answer to the message just sent.
#include <benchmark/benchmark.h>

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "game/game_parts.h"
#include "mainwindow/form1.h"
#include "mainwindow/window_parts.h"
#include "net/message_framer.h"
#include "net/message_kinds.h"
#include "net/messaging.h"
#include "wait_for.h"

namespace bench {

struct LoopbackPeer {
  int listener = -1;
  int peer = -1;
  LoopbackPeer() = default;
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;
  ~LoopbackPeer() {
    if (peer >= 0) ::close(peer);
    if (listener >= 0) ::close(listener);
  }
};

// The game's greeting, whole: a kind-1 message ends with ";.". The game
// sends it with one call, but the network may cut it; each wait is bounded.
inline bool ReadGreeting(int peer) {
  QByteArray bytes;
  char buffer[1024];
  pollfd p{peer, POLLIN, 0};
  for (int reads = 0; reads < 50 && ::poll(&p, 1, 1000) == 1; ++reads) {
    const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    bytes.append(buffer, static_cast<int>(n));
    const QString text = net::DecodeUtf16Le(bytes);
    if (text.startsWith(net::KindPrefix(net::MessageKind::Unused)) &&
        text.endsWith(QLatin1String(";."))) {
      return true;
    }
  }
  return false;
}

// The peer's acknowledgement of the greeting sent and taken by the game:
// the game then awaits nothing more.
inline bool AcknowledgeGreeting(mainwindow::Form1& form, int peer) {
  const QByteArray ack = net::EncodeUtf16Le(QString::fromUtf16(net::kAckMessage));
  if (::send(peer, ack.constData(), static_cast<size_t>(ack.size()), 0) != ack.size()) return false;
  const net::Messaging& messaging = game::PartsOf(form.game()).Messaging;
  return WaitFor([&messaging] { return messaging.Awaited().empty(); });
}

// False, with the benchmark skipped, when the port is taken, the game did
// not connect or its greeting did not come.
inline bool ConnectGame(benchmark::State& state, mainwindow::Form1& form, LoopbackPeer& lp) {
  lp.listener = ::socket(AF_INET, SOCK_STREAM, 0);
  const int one = 1;
  ::setsockopt(lp.listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(8000);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(lp.listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(lp.listener, 1) != 0) {
    state.SkipWithError("127.0.0.1:8000 is in use");
    return false;
  }
  window_parts::Of(form).Combo1->setEditText(QStringLiteral("127.0.0.1"));
  window_parts::Of(form).mnuClient->trigger();
  pollfd p{lp.listener, POLLIN, 0};
  lp.peer = ::poll(&p, 1, 5000) == 1 ? ::accept(lp.listener, nullptr, nullptr) : -1;
  if (lp.peer < 0 || !WaitFor([&form] { return form.game().State().Connected; })) {
    state.SkipWithError("no connection");
    return false;
  }
  if (!ReadGreeting(lp.peer)) {
    state.SkipWithError("no greeting from the game");
    return false;
  }
  if (!AcknowledgeGreeting(form, lp.peer)) {
    state.SkipWithError("the game did not take the greeting's acknowledgement");
    return false;
  }
  return true;
}

}  // namespace bench
