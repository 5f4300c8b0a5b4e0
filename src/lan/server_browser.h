// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The servers the other copies announce on the LAN. Each announcement is
// browsed on every interface and protocol avahi sees it on, and each of
// those is resolved to a host, an address and a port; a server appears with
// its first resolved instance and goes with its last. Without avahi-daemon
// or a system bus the list stays empty: nothing fails, nothing waits, and
// the reason is printed once.

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QStringList>

#include <avahi-client/lookup.h>

#include "lan/avahi_session.h"
#include "lan/found_server.h"

namespace lan {

class ServerBrowser : public QObject {
  Q_OBJECT

 public:
  explicit ServerBrowser(QObject* parent = nullptr);
  ~ServerBrowser() override;

  // Starts browsing; returns at once. False when no system bus is there
  // (browsing then starts by itself if one comes).
  bool Start();
  // Stops browsing and forgets the servers, without a ServerGone for each.
  void Stop();

  // The servers found now, in the order they appeared.
  QList<FoundServer> Servers() const;
  // The most servers known at once; those announced beyond are not listed.
  static constexpr int kMostServers = 32;

 signals:
  void ServerAppeared(const lan::FoundServer& server);
  // Its addresses, host or port changed.
  void ServerChanged(const lan::FoundServer& server);
  void ServerGone(const QString& serviceName);

 private:
  using Instance = QPair<AvahiIfIndex, AvahiProtocol>;
  struct Resolved {
    QString hostName;
    QString address;
    quint16 port = 0;
    bool ipv4 = false;
    bool local = false;
  };
  struct Announcement {
    QMap<Instance, AvahiServiceResolver*> resolving;
    QMap<Instance, Resolved> resolved;
    bool shown = false;
    FoundServer server;
  };

  static void OnBrowse(AvahiServiceBrowser* browser, AvahiIfIndex interface,
                       AvahiProtocol protocol, AvahiBrowserEvent event, const char* name,
                       const char* type, const char* domain, AvahiLookupResultFlags flags,
                       void* self);
  static void OnResolve(AvahiServiceResolver* resolver, AvahiIfIndex interface,
                        AvahiProtocol protocol, AvahiResolverEvent event, const char* name,
                        const char* type, const char* domain, const char* hostName,
                        const AvahiAddress* address, uint16_t port, AvahiStringList* txt,
                        AvahiLookupResultFlags flags, void* self);
  void Browse();
  void Found(AvahiIfIndex interface, AvahiProtocol protocol, const QString& name,
             const char* type, const char* domain);
  void Removed(const Instance& instance, const QString& name);
  void Show(const QString& name);
  // Frees what was made on the client; `tell`: a ServerGone for each shown.
  void Forget(bool tell);

  AvahiSession session_{true};
  AvahiServiceBrowser* browser_ = nullptr;
  bool started_ = false;
  QMap<QString, Announcement> announcements_;
  QStringList order_;  // the shown ones, as they appeared
};

}  // namespace lan
