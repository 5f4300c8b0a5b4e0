// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a friend reaches this copy's server: the home router asked to forward
// the game's port (and to open it for a global IPv6 address), the server
// announced on the LAN, and the servers other copies announce there. The
// session says when; what is found comes back through the callbacks, on the
// event loop, never from inside a call. Without a router that answers, or
// without avahi, nothing comes back at all.

#include <QHostAddress>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "lan/found_server.h"

namespace game {

class Reach {
 public:
  virtual ~Reach() = default;

  // Asks the router to forward TCP `port` to this machine, and to let it in
  // for `globalIPv6` where there is one.
  virtual void Map(quint16 port, const std::optional<QHostAddress>& globalIPv6) = 0;
  // Lets go of the forwarding and the opening, asked for or held.
  virtual void Unmap() = 0;
  virtual void Announce(quint16 port) = 0;
  virtual void Withdraw() = 0;
  // The LAN's servers are looked for while browsing.
  virtual void Browse(bool on) = 0;

  // The router forwards the port on `external`, the address to tell a friend.
  std::function<void(const QString& external)> mapped;
  // The servers on the LAN now, in the order they appeared.
  std::function<void(const QList<lan::FoundServer>& servers)> serversChanged;
};

// The router and the LAN of this machine: PortMapping, ServerAnnouncer and
// ServerBrowser; whatever is held goes when it goes.
std::unique_ptr<Reach> MakeNetworkReach();

}  // namespace game
