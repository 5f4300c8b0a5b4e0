// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host_address.h"

#include "platform/socket_errors.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <unistd.h>

namespace platform {
namespace {

// Finds IPv4 addresses, as 32-bit values in network byte order, from host names and the interface
// list, and formats them as text. GetMyLocalIPAddress passes a lookup and the interface list to
// ChooseOwnAddress, which makes no system call itself, while ResolveHost tries a dotted address
// before the same lookup. A failed lookup is an empty optional inside and becomes kNoAddress only
// in those two outer functions. Copying with memcpy makes byte 0 the first dotted number on any
// byte order.
std::array<uint8_t, 4> Bytes(uint32_t ip) {
  std::array<uint8_t, 4> b;
  std::memcpy(b.data(), &ip, 4);
  return b;
}

uint32_t FromBytes(const std::array<uint8_t, 4>& b) {
  uint32_t ip;
  std::memcpy(&ip, b.data(), 4);
  return ip;
}

bool IsLoopback(uint32_t ip) { return Bytes(ip)[0] == 127; }

QString Dotted(uint32_t ip, const QString& beforeEach) {
  QStringList parts;
  for (uint8_t b : Bytes(ip)) parts << beforeEach + QString::number(b);
  return parts.join(QLatin1Char('.'));
}

}  // namespace

uint32_t ChooseOwnAddress(std::optional<uint32_t> hostEntryFirst,
                          const std::vector<InterfaceAddr>& interfaces) {
  const uint32_t loopback = FromBytes({127, 0, 0, 1});
  auto reachable = [](const InterfaceAddr& i) {
    return i.up && !i.loopback && !IsLoopback(i.address);
  };
  if (!hostEntryFirst) {
    // A machine whose own name is in no host database can still be reached
    // on its interfaces; the all-ones address could not even be bound.
    auto up = std::find_if(interfaces.begin(), interfaces.end(), reachable);
    return up != interfaces.end() ? up->address : loopback;
  }
  const uint32_t first = *hostEntryFirst;
  auto isFirst = [&](const InterfaceAddr& i) { return reachable(i) && i.address == first; };
  if (std::any_of(interfaces.begin(), interfaces.end(), isFirst)) return first;
  auto other = std::find_if(interfaces.begin(), interfaces.end(), reachable);
  if (other != interfaces.end()) return other->address;
  // Only loopback is left: 127.0.0.1 is the one loopback address every
  // machine answers on, whatever 127.x address the host entry names.
  if (IsLoopback(first)) return loopback;
  const bool loopbackUp = std::any_of(interfaces.begin(), interfaces.end(),
                                      [](const InterfaceAddr& i) { return i.up && i.loopback; });
  return loopbackUp ? loopback : first;
}

std::vector<InterfaceAddr> LocalInterfaceAddresses() {
  std::vector<InterfaceAddr> result;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return result;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    // An interface without an address has a null ifa_addr, and the family test must come before
    // the copy into a sockaddr_in.
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    sockaddr_in in;
    std::memcpy(&in, i->ifa_addr, sizeof in);
    result.push_back({in.sin_addr.s_addr, (i->ifa_flags & IFF_UP) != 0,
                      (i->ifa_flags & IFF_LOOPBACK) != 0});
  }
  freeifaddrs(list);
  return result;
}

std::optional<uint32_t> LookupHostFirst(const QString& name, int* lookupError) {
  QByteArray host = name.toUtf8();
  if (host.isEmpty()) {
    char own[256] = {};
    // The zeroed buffer is offered less its last byte, so a name cut short still ends in a zero.
    if (gethostname(own, sizeof own - 1) != 0) {
      if (lookupError) *lookupError = HostLookupErrorCode(NO_RECOVERY);
      return std::nullopt;
    }
    host = own;
  }
  std::vector<char> work(2048);
  hostent entry;
  hostent* found = nullptr;
  int hostError = 0;
  // ERANGE means the entry did not fit. The buffer doubles from 2048 bytes, and the last try is
  // made with 1 MiB. The entry's pointers lead into this buffer, so the address is copied out
  // before returning.
  while (gethostbyname_r(host.constData(), &entry, work.data(), work.size(), &found,
                         &hostError) == ERANGE &&
         work.size() < (1u << 20)) {
    work.resize(work.size() * 2);
  }
  if (!found || found->h_addrtype != AF_INET || found->h_length != 4 || !found->h_addr_list[0]) {
    if (lookupError) *lookupError = HostLookupErrorCode(found ? NO_DATA : hostError);
    return std::nullopt;
  }
  uint32_t ip;
  std::memcpy(&ip, found->h_addr_list[0], 4);
  return ip;
}

uint32_t GetMyLocalIPAddress(const QString& pcName) {
  if (!pcName.isEmpty()) return LookupHostFirst(pcName).value_or(kNoAddress);
  return ChooseOwnAddress(LookupHostFirst(QString()), LocalInterfaceAddresses());
}

uint32_t ResolveHost(const QString& text) {
  const in_addr_t dotted = inet_addr(text.toUtf8().constData());
  if (dotted != INADDR_NONE) return dotted;
  return LookupHostFirst(text).value_or(kNoAddress);
}

// QHostAddress takes its number in host byte order.
QHostAddress ToHostAddress(uint32_t ip) { return QHostAddress(ntohl(ip)); }

QString GetMyLocalIPString(uint32_t ip) { return Dotted(ip, QString()); }

QString PeerIPString(uint32_t ip) { return Dotted(ip, QStringLiteral(" ")); }

QString PeerIPString(const QHostAddress& address) {
  bool isIPv4 = false;
  const quint32 ip = address.toIPv4Address(&isIPv4);
  if (isIPv4) return PeerIPString(htonl(ip));
  return QStringLiteral(" ") + address.toString();
}

}  // namespace platform
