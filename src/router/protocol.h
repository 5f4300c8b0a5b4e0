// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a home router is asked, by whichever protocol it speaks. Every call
// blocks until the router answers or a bounded time has passed, so they run
// on a worker thread, one object to a thread, never on the UI thread. Each
// object remembers what it has opened, so that a removal asked for before
// the opening request has landed removes exactly that, or nothing.

#include <QHostAddress>
#include <QString>
#include <chrono>
#include <optional>

namespace router {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A port forwarded from the router's external address to this machine.
class Protocol {
 public:
  virtual ~Protocol() = default;
  // Finds the router and reads its external address; nothing when no router
  // of this kind answered within `bound`.
  virtual std::optional<QString> Discover(milliseconds bound) = 0;
  // Forwards TCP `port` on the external address to the same port on `local`
  // (null: this machine's address toward the router) for about `lease`.
  // The lease granted, zero when the router keeps it until removed; nothing
  // when it refused.
  virtual std::optional<seconds> Map(quint16 port, const QHostAddress& local, seconds lease) = 0;
  // Removes the forwarding that Map made, if it made one.
  virtual void Unmap() = 0;
};

// An opening in the router's IPv6 firewall for one of this machine's global
// addresses, so that a peer outside may connect to it.
class Firewall {
 public:
  virtual ~Firewall() = default;
  virtual bool Discover(milliseconds bound) = 0;
  // Opens TCP `port` to `address` from any remote host for about `lease`;
  // the lease granted, or nothing when refused.
  virtual std::optional<seconds> Open(const QHostAddress& address, quint16 port, seconds lease) = 0;
  // Extends the opening that Open made; false when it is gone.
  virtual bool Renew(seconds lease) = 0;
  // Closes the opening that Open made, if it made one.
  virtual void Close() = 0;
};

}  // namespace router
