// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A notification object of a test's own, for a rig that registers a socket
// itself and hands on only the events it means to: each notification goes
// to `onNotify`. A game's own sockets report to the game.

#include <QCoreApplication>
#include <QObject>
#include <cstdint>
#include <functional>

#include "platform/winsock.h"

namespace fakes {

class NotifyTarget : public QObject {
 public:
  std::function<void(platform::SOCKET sock, uint32_t event)> onNotify;

 protected:
  bool event(QEvent* e) override {
    if (e->type() != platform::SockNotifyEvent::type()) return QObject::event(e);
    const auto* n = static_cast<platform::SockNotifyEvent*>(e);
    if (onNotify && n->message() == platform::SOCK_NOTIFY) onNotify(n->socket(), n->lParam());
    return true;
  }
};

// Hands `event` for `sock` to `target` as the socket layer does.
inline void Notify(QObject& target, platform::SOCKET sock, uint32_t event) {
  platform::SockNotifyEvent notify(sock, event);
  QCoreApplication::sendEvent(&target, &notify);
}

}  // namespace fakes
