// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ipv6_address.h"

#include "platform/host_address.h"

#include <cstring>

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace platform {
namespace {

// Ranks IPv6 addresses by how far they reach, picks this machine's best one, and turns typed text
// into an address to connect to. LocalInterfaceIPv6Addresses supplies the list from which
// ChooseOwnIPv6 picks by ScopeOf, and ShownOwnAddress weighs such a result against the IPv4
// address. ResolvePeerAddress works separately, trying a literal, then ResolveHost, then an IPv6
// lookup.
bool IsIPv4Loopback(uint32_t ip) {
  uint8_t first;
  std::memcpy(&first, &ip, 1);
  return first == 127;
}

std::optional<QHostAddress> LookupIPv6First(const QString& name) {
  addrinfo hints{};
  hints.ai_family = AF_INET6;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(name.toUtf8().constData(), nullptr, &hints, &found) != 0 || !found) {
    return std::nullopt;
  }
  // The QHostAddress holds its own copy, so the result list can be freed before returning.
  const QHostAddress first(found->ai_addr);
  freeaddrinfo(found);
  return first;
}

}  // namespace

IPv6Scope ScopeOf(const QHostAddress& address) {
  if (address.protocol() != QAbstractSocket::IPv6Protocol) return IPv6Scope::kNone;
  bool mapped = false;
  address.toIPv4Address(&mapped);
  if (mapped) return IPv6Scope::kNone;
  const Q_IPV6ADDR bytes = address.toIPv6Address();
  static const Q_IPV6ADDR zero{};
  if (std::memcmp(&bytes, &zero, 16) == 0) return IPv6Scope::kNone;
  if (address.isLoopback()) return IPv6Scope::kNone;
  if (bytes[0] == 0xff) return IPv6Scope::kNone;
  // The mask keeps the top two bits of the second byte, so fe80 through febf match: 0xbf & 0xc0 is
  // 0x80.
  if (bytes[0] == 0xfe && (bytes[1] & 0xc0) == 0x80) return IPv6Scope::kLinkLocal;
  // Dropping the lowest bit lets both 0xfc and 0xfd match.
  if ((bytes[0] & 0xfe) == 0xfc) return IPv6Scope::kUniqueLocal;
  return IPv6Scope::kGlobal;
}

std::optional<QHostAddress> ChooseOwnIPv6(const std::vector<Interface6Addr>& interfaces) {
  std::optional<QHostAddress> best;
  IPv6Scope bestScope = IPv6Scope::kNone;
  for (const Interface6Addr& i : interfaces) {
    if (!i.up || i.loopback) continue;
    const IPv6Scope scope = ScopeOf(i.address);
    // This relies on the enumerators standing in rising order of preference. Strictly greater
    // keeps the first address within a scope, and starting from kNone means an unusable address is
    // never taken.
    if (scope > bestScope) {
      best = i.address;
      bestScope = scope;
    }
  }
  return best;
}

std::vector<Interface6Addr> LocalInterfaceIPv6Addresses() {
  std::vector<Interface6Addr> result;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return result;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET6) continue;
    result.push_back({QHostAddress(i->ifa_addr), (i->ifa_flags & IFF_UP) != 0,
                      (i->ifa_flags & IFF_LOOPBACK) != 0});
  }
  freeifaddrs(list);
  return result;
}

QString ShownOwnAddress(uint32_t ownIPv4, const std::optional<QHostAddress>& ownIPv6) {
  if (IsIPv4Loopback(ownIPv4) && ownIPv6 && ScopeOf(*ownIPv6) == IPv6Scope::kGlobal) {
    return ownIPv6->toString();
  }
  return GetMyLocalIPString(ownIPv4);
}

std::optional<QHostAddress> ParseIPv6Literal(const QString& text) {
  QString inner = text.trimmed();
  if (inner.startsWith(QLatin1Char('[')) && inner.endsWith(QLatin1Char(']'))) {
    inner = inner.mid(1, inner.size() - 2);
  }
  // setAddress would accept dotted IPv4 as well; requiring a colon leaves that and plain host
  // names to ResolveHost.
  if (!inner.contains(QLatin1Char(':'))) return std::nullopt;
  QHostAddress address;
  if (!address.setAddress(inner) || address.protocol() != QAbstractSocket::IPv6Protocol) {
    return std::nullopt;
  }
  return address;
}

QHostAddress ResolvePeerAddress(const QString& text) {
  if (auto literal = ParseIPv6Literal(text)) return *literal;
  const uint32_t ip = ResolveHost(text);
  // Empty text stops here even when the lookup failed, so it is not passed to the IPv6 lookup.
  if (ip != kNoAddress || text.isEmpty()) return ToHostAddress(ip);
  // A name with only an AAAA record; a dotted all-ones address stays itself.
  if (auto v6 = LookupIPv6First(text)) return *v6;
  return ToHostAddress(ip);
}

}  // namespace platform
