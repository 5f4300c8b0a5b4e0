// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// IPv6 beside the IPv4 rules of host_address.h: which of this machine's
// IPv6 addresses a friend should use, which address the status box shows,
// and the addresses a player may type or list in Shogi.txt.
//
// A friend outside the home reaches a global address; a unique local one
// (fc00::/7) reaches only the same site, a link-local one (fe80::/10) only
// the same link, so a global one is taken before a unique local before a
// link-local.

#include <QHostAddress>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

enum class IPv6Scope { kNone, kLinkLocal, kUniqueLocal, kGlobal };

// kNone for what is no unicast IPv6 address a peer could use: loopback,
// unspecified, multicast, IPv4-mapped, and any IPv4 address.
IPv6Scope ScopeOf(const QHostAddress& address);

struct Interface6Addr {
  QHostAddress address;
  bool up;
  bool loopback;
};

// The best of the addresses on up, non-loopback interfaces, first first
// within a scope; none without one.
std::optional<QHostAddress> ChooseOwnIPv6(const std::vector<Interface6Addr>& interfaces);

// The IPv6 addresses of this machine's interfaces (getifaddrs order).
std::vector<Interface6Addr> LocalInterfaceIPv6Addresses();

// The address a friend should use: the own IPv4 address (`ownIPv4`, from
// ChooseOwnAddress) unless it is loopback while a global IPv6 address is
// there.
QString ShownOwnAddress(uint32_t ownIPv4, const std::optional<QHostAddress>& ownIPv6);

// An IPv6 literal, with or without brackets ("2001:db8::1",
// "[2001:db8::1]", "fe80::1%eth0"); none for any other text.
std::optional<QHostAddress> ParseIPv6Literal(const QString& text);

// What the connection connects to for a typed address: an IPv6 literal as
// it stands, a dotted IPv4 address, a host name's first IPv4 address, else
// its first IPv6 one; a lookup that finds neither gives the all-ones
// address.
QHostAddress ResolvePeerAddress(const QString& text);

}  // namespace platform
