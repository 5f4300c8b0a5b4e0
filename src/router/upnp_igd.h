// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// UPnP Internet Gateway Device, through libminiupnpc: the router is found by
// SSDP multicast on the local network and asked over HTTP (SOAP). Over IPv4
// it forwards a port (WANIPConnection); over IPv6 it opens its firewall to
// one of our addresses (WANIPv6FirewallControl), which it allows only to
// the address that asks, so that is asked over IPv6.

#include <memory>

#include "router/protocol.h"

namespace router {

std::unique_ptr<Protocol> NewUpnpIgd();
std::unique_ptr<Firewall> NewUpnpFirewall();

}  // namespace router
