// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// IPv4 addresses as the game holds them, and the host lookups behind them.
//
// An address is a 32-bit value in network byte order, as the socket calls
// hand it out: its bytes in memory order are the numbers of the dotted form
// in order. All ones (0xFFFFFFFF) stands for "no address". The connection
// takes it as a QHostAddress.
//
// The own address is the one the other player can reach: the first address
// of this machine's host entry, unless that is a loopback address (or one on
// no interface that is up) while an interface that is up has a non-loopback
// IPv4 address; then the first such address. With only loopback it is
// 127.0.0.1. A machine whose name has no host entry takes the same choice
// among its interfaces.

#include <QHostAddress>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

constexpr uint32_t kNoAddress = 0xFFFFFFFF;

struct InterfaceAddr {
  uint32_t address;  // network byte order
  bool up;
  bool loopback;
};

// The own-address rule over a host entry's first address (none when the
// host has no entry) and the IPv4 addresses of the interfaces in system
// order. Never kNoAddress.
uint32_t ChooseOwnAddress(std::optional<uint32_t> hostEntryFirst,
                          const std::vector<InterfaceAddr>& interfaces);

// The IPv4 addresses of this machine's interfaces (getifaddrs order).
std::vector<InterfaceAddr> LocalInterfaceAddresses();

// The first address of a host's entry in the host database (gethostbyname
// order, not getaddrinfo's sorted one); the empty name is this machine's own
// name. A failed lookup leaves the number of its text (socket_errors.h) in
// *lookupError.
std::optional<uint32_t> LookupHostFirst(const QString& name, int* lookupError = nullptr);

// The empty name gives the own address; any other name its host entry's
// first address; no entry gives kNoAddress.
uint32_t GetMyLocalIPAddress(const QString& pcName);

// A dotted IPv4 address (as inet_addr reads it), else a host name's first
// address (the empty text names this machine), else kNoAddress.
uint32_t ResolveHost(const QString& text);

// The same address for Qt's sockets.
QHostAddress ToHostAddress(uint32_t ip);

// "a.b.c.d".
QString GetMyLocalIPString(uint32_t ip);
// " a. b. c. d": a space before every number; an IPv6 address in its
// usual text, after one space.
QString PeerIPString(uint32_t ip);
QString PeerIPString(const QHostAddress& address);

}  // namespace platform
