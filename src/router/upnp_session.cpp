// SPDX-License-Identifier: GPL-3.0-or-later
#include "router/upnp_session.h"

#include <algorithm>

namespace router {

void UpnpSession::Forget() {
  // Frees what a description filled in and leaves null what it did not.
  FreeUPNPUrls(&urls_);
  urls_ = UPNPUrls{};
  data_ = IGDdatas{};
  lanAddress_.clear();
  found_ = false;
}

bool UpnpSession::Find(std::chrono::milliseconds bound, bool ipv6) {
  Forget();
  // SSDP waits this long for each answer, and once more after the last;
  // the description and the questions after it need the rest of the bound.
  const int delay = static_cast<int>(std::clamp<long long>(bound.count() / 4, 100, 1000));
  int error = 0;
  UPNPDev* devices = upnpDiscover(delay, nullptr, nullptr, UPNP_LOCAL_PORT_ANY, ipv6 ? 1 : 0, 2, &error);
  if (!devices) return false;
  char lan[64] = {};
  const int valid = UPNP_GetValidIGD(devices, &urls_, &data_, lan, sizeof lan);
  freeUPNPDevlist(devices);
  // 1 is a gateway that says it is connected, 2 one that says it is not:
  // miniupnpc reads a reserved external address (a router behind another
  // router, or a test network) as not connected, yet the router forwards.
  if (valid == 1 || valid == 2) {
    found_ = true;
    lanAddress_ = lan;
    return true;
  }
  Forget();
  return false;
}

}  // namespace router
