// SPDX-License-Identifier: GPL-3.0-or-later
#include "router/nat_pmp.h"

#include <arpa/inet.h>
#include <natpmp.h>
#include <sys/select.h>

#include <algorithm>

namespace router {
namespace {

using Clock = std::chrono::steady_clock;

// A gateway that took the public address question answers the others at
// once; a mapping waits this long at most.
constexpr milliseconds kRequestBound{3000};

class NatPmp : public Protocol {
 public:
  ~NatPmp() override {
    Unmap();
    if (open_) closenatpmp(&natpmp_);
  }

  std::optional<QString> Discover(milliseconds bound) override {
    if (!Open()) return std::nullopt;
    if (sendpublicaddressrequest(&natpmp_) < 0) return std::nullopt;
    natpmpresp_t response{};
    if (!Answer(bound, &response) || response.type != NATPMP_RESPTYPE_PUBLICADDRESS) {
      return std::nullopt;
    }
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &response.pnu.publicaddress.addr, text, sizeof text)) return std::nullopt;
    return QString::fromLatin1(text);
  }

  // The local address is the one the request comes from: NAT-PMP forwards
  // only to the machine that asks.
  std::optional<seconds> Map(quint16 port, const QHostAddress&, seconds lease) override {
    if (!open_) return std::nullopt;
    natpmpresp_t response{};
    if (!Request(port, static_cast<uint32_t>(lease.count()), &response)) return std::nullopt;
    held_ = port;
    // The game's peer connects to the game's port: any other is no use.
    if (response.pnu.newportmapping.mappedpublicport != port) {
      Unmap();
      return std::nullopt;
    }
    return seconds(response.pnu.newportmapping.lifetime);
  }

  void Unmap() override {
    if (!held_) return;
    natpmpresp_t response{};
    Request(held_, 0, &response);
    held_ = 0;
  }

 private:
  bool Open() {
    if (open_) return true;
    open_ = initnatpmp(&natpmp_, 0, 0) == 0;
    return open_;
  }

  bool Request(quint16 port, uint32_t lifetime, natpmpresp_t* response) {
    return sendnewportmappingrequest(&natpmp_, NATPMP_PROTOCOL_TCP, port, port, lifetime) >= 0 &&
           Answer(kRequestBound, response) && response->type == NATPMP_RESPTYPE_TCPPORTMAPPING;
  }

  // Waits for the answer to the request just sent, resending it when the
  // library says, until `bound` has passed.
  bool Answer(milliseconds bound, natpmpresp_t* response) {
    const auto end = Clock::now() + bound;
    for (;;) {
      const int read = readnatpmpresponseorretry(&natpmp_, response);
      if (read == 0) return true;
      if (read != NATPMP_TRYAGAIN) return false;
      const auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - Clock::now());
      if (left.count() <= 0) return false;
      timeval wait{};
      if (getnatpmprequesttimeout(&natpmp_, &wait) != 0) return false;
      const long long asked = wait.tv_sec * 1000000LL + wait.tv_usec;
      const long long micros = std::clamp<long long>(asked, 0, left.count());
      wait.tv_sec = micros / 1000000;
      wait.tv_usec = micros % 1000000;
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(natpmp_.s, &readable);
      select(natpmp_.s + 1, &readable, nullptr, nullptr, &wait);
    }
  }

  natpmp_t natpmp_{};
  bool open_ = false;
  quint16 held_ = 0;
};

}  // namespace

std::unique_ptr<Protocol> NewNatPmp() { return std::make_unique<NatPmp>(); }

}  // namespace router
