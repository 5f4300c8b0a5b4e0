// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A copy of the game serving on the LAN, as DNS-SD found and resolved it.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace lan {

// The service type every copy announces its server under.
inline constexpr char kServiceType[] = "_myoruto._tcp";

struct FoundServer {
  QString serviceName;  // as announced: the machine's name, or it with " #2" after a collision
  QString hostName;     // e.g. "hosta.local"
  QStringList addresses;  // IPv4 first; an IPv6 link-local one carries its interface ("%eth0")
  quint16 port = 0;
  bool onThisMachine = false;  // announced here: by this copy or another one beside it

  // What the player picks from a list: "name（address）".
  QString DisplayName() const;
  // The address to connect to: the first one.
  QString Address() const { return addresses.value(0); }

  friend bool operator==(const FoundServer& a, const FoundServer& b) {
    return a.serviceName == b.serviceName && a.hostName == b.hostName &&
           a.addresses == b.addresses && a.port == b.port && a.onThisMachine == b.onThisMachine;
  }
  friend bool operator!=(const FoundServer& a, const FoundServer& b) { return !(a == b); }
};

}  // namespace lan
