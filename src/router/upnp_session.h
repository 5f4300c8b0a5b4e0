// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One Internet Gateway Device found on the local network: the URLs and
// service types its description gives, and our own address toward it.

#include <miniupnpc/miniupnpc.h>

#include <chrono>
#include <string>

namespace router {

class UpnpSession {
 public:
  UpnpSession() = default;
  ~UpnpSession() { Forget(); }
  UpnpSession(const UpnpSession&) = delete;
  UpnpSession& operator=(const UpnpSession&) = delete;

  // Searches by SSDP over IPv4 or IPv6 and reads the first gateway's
  // description; false when none answered or none is a gateway.
  bool Find(std::chrono::milliseconds bound, bool ipv6);
  bool found() const { return found_; }

  std::string control() const { return urls_.controlURL ? urls_.controlURL : ""; }
  std::string service() const { return data_.first.servicetype; }
  std::string firewallControl() const { return urls_.controlURL_6FC ? urls_.controlURL_6FC : ""; }
  std::string firewallService() const { return data_.IPv6FC.servicetype; }
  // Our own address as the gateway sees it.
  std::string localAddress() const { return lanAddress_; }

 private:
  void Forget();

  UPNPUrls urls_{};
  IGDdatas data_{};
  std::string lanAddress_;
  bool found_ = false;
};

}  // namespace router
