// SPDX-License-Identifier: GPL-3.0-or-later
// A copy of this program announced on this same machine is left out of the
// list: joining oneself is never what the player wants.
#include "game/reach.h"

#include "lan/server_announcer.h"
#include "lan/server_browser.h"
#include "router/port_mapping.h"

namespace game {
namespace {

// Joins the port mapping, the LAN announcer and the LAN browser behind one interface and turns
// their signals into the two callbacks. The callbacks are looked up when a signal arrives, so they
// may be set after construction or stay empty. Each change on the LAN hands over the whole
// filtered list, not the difference.
class NetworkReach : public Reach {
 public:
  NetworkReach() {
    QObject::connect(&mapping_, &router::PortMapping::Mapped, &mapping_,
                     [this](const QString& external) {
                       if (mapped) mapped(external);
                     });
    auto changed = [this] {
      QList<lan::FoundServer> others;
      for (const lan::FoundServer& s : browser_.Servers()) {
        if (!s.onThisMachine) others << s;
      }
      if (serversChanged) serversChanged(others);
    };
    QObject::connect(&browser_, &lan::ServerBrowser::ServerAppeared, &browser_, changed);
    QObject::connect(&browser_, &lan::ServerBrowser::ServerChanged, &browser_, changed);
    QObject::connect(&browser_, &lan::ServerBrowser::ServerGone, &browser_, changed);
  }

  void Map(quint16 port, const std::optional<QHostAddress>& globalIPv6) override {
    mapping_.Start(port);
    if (globalIPv6) mapping_.OpenPinhole(*globalIPv6, port);
  }
  void Unmap() override { mapping_.Stop(); }
  void Announce(quint16 port) override { announcer_.Publish(QString(), port); }
  void Withdraw() override { announcer_.Withdraw(); }
  void Browse(bool on) override {
    // Asking for the state already held does nothing: the browser is not started twice, nor the
    // list emptied again.
    if (on == browsing_) return;
    browsing_ = on;
    if (on) {
      browser_.Start();
    } else {
      browser_.Stop();
      // Empties the list at the receiver, so that servers found before do not stay shown once
      // browsing has stopped.
      if (serversChanged) serversChanged({});
    }
  }

 private:
  router::PortMapping mapping_;
  lan::ServerAnnouncer announcer_;
  lan::ServerBrowser browser_;
  bool browsing_ = false;
};

}  // namespace

std::unique_ptr<Reach> MakeNetworkReach() { return std::make_unique<NetworkReach>(); }

}  // namespace game
