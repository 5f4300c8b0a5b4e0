// SPDX-License-Identifier: GPL-3.0-or-later
#include "router/upnp_igd.h"

#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>

#include <string>

#include "router/upnp_session.h"

namespace router {
namespace {

// The name the router lists the forwarding under.
constexpr char kDescription[] = "myoruto";
constexpr char kTcp[] = "TCP";
// The firewall names protocols by their IP number.
constexpr char kTcpNumber[] = "6";
// Error 725: the router keeps forwardings only until they are removed.
constexpr int kOnlyPermanentLeases = 725;

// The forwarding's target as the router writes it: an IPv4 address. A
// dual-stack socket gives its address as IPv4-mapped IPv6; an address of no
// use to the router (null, any, IPv6) means our own address toward it.
std::string ClientAddress(const QHostAddress& local, const std::string& towardRouter) {
  bool isIpv4 = false;
  const quint32 ipv4 = local.toIPv4Address(&isIpv4);
  if (!isIpv4 || ipv4 == 0) return towardRouter;
  return QHostAddress(ipv4).toString().toStdString();
}

class UpnpIgd : public Protocol {
 public:
  ~UpnpIgd() override { Unmap(); }

  std::optional<QString> Discover(milliseconds bound) override {
    if (!session_.Find(bound, false)) return std::nullopt;
    char external[40] = {};
    if (UPNP_GetExternalIPAddress(session_.control().c_str(), session_.service().c_str(), external) !=
            UPNPCOMMAND_SUCCESS ||
        !*external) {
      return std::nullopt;
    }
    return QString::fromLatin1(external);
  }

  std::optional<seconds> Map(quint16 port, const QHostAddress& local, seconds lease) override {
    if (!session_.found()) return std::nullopt;
    const std::string client = ClientAddress(local, session_.localAddress());
    const std::string portText = std::to_string(port);
    auto add = [&](seconds asked) {
      return UPNP_AddPortMapping(session_.control().c_str(), session_.service().c_str(),
                                 portText.c_str(), portText.c_str(), client.c_str(), kDescription,
                                 kTcp, nullptr, std::to_string(asked.count()).c_str());
    };
    int result = add(lease);
    if (result == kOnlyPermanentLeases) {
      lease = seconds(0);
      result = add(lease);
    }
    if (result != UPNPCOMMAND_SUCCESS) return std::nullopt;
    held_ = Held{session_.control(), session_.service(), portText};
    return lease;
  }

  void Unmap() override {
    if (held_.port.empty()) return;
    UPNP_DeletePortMapping(held_.control.c_str(), held_.service.c_str(), held_.port.c_str(), kTcp,
                           nullptr);
    held_ = Held{};
  }

 private:
  // Where the forwarding was made, so that it is removed there even after
  // another search.
  struct Held {
    std::string control, service, port;
  };
  UpnpSession session_;
  Held held_;
};

class UpnpFirewall : public Firewall {
 public:
  ~UpnpFirewall() override { Close(); }

  bool Discover(milliseconds bound) override {
    return session_.Find(bound, true) && !session_.firewallControl().empty();
  }

  std::optional<seconds> Open(const QHostAddress& address, quint16 port, seconds lease) override {
    if (!session_.found() || session_.firewallControl().empty()) return std::nullopt;
    Close();
    char id[16] = {};
    const std::string client = address.toString().toStdString();
    const int result =
        UPNP_AddPinhole(session_.firewallControl().c_str(), session_.firewallService().c_str(), "",
                        "0", client.c_str(), std::to_string(port).c_str(), kTcpNumber,
                        std::to_string(lease.count()).c_str(), id);
    if (result != UPNPCOMMAND_SUCCESS || !*id) return std::nullopt;
    held_ = Held{session_.firewallControl(), session_.firewallService(), id};
    return lease;
  }

  bool Renew(seconds lease) override {
    if (held_.id.empty()) return false;
    return UPNP_UpdatePinhole(held_.control.c_str(), held_.service.c_str(), held_.id.c_str(),
                              std::to_string(lease.count()).c_str()) == UPNPCOMMAND_SUCCESS;
  }

  void Close() override {
    if (held_.id.empty()) return;
    UPNP_DeletePinhole(held_.control.c_str(), held_.service.c_str(), held_.id.c_str());
    held_ = Held{};
  }

 private:
  struct Held {
    std::string control, service, id;
  };
  UpnpSession session_;
  Held held_;
};

}  // namespace

std::unique_ptr<Protocol> NewUpnpIgd() { return std::make_unique<UpnpIgd>(); }
std::unique_ptr<Firewall> NewUpnpFirewall() { return std::make_unique<UpnpFirewall>(); }

}  // namespace router
