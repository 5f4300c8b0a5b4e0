// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// This copy's server, announced on the LAN while it listens, so that a
// friend's copy lists it without being told the address. The service is
// published on every interface and protocol avahi serves; a name another
// machine holds already is replaced by avahi's alternative ("name #2") until
// one is free. Without avahi-daemon or a system bus nothing is announced and
// nothing fails; a daemon that comes back gets the service again.

#include <QObject>
#include <QString>

#include <avahi-client/publish.h>

#include "lan/avahi_session.h"

namespace lan {

class ServerAnnouncer : public QObject {
  Q_OBJECT

 public:
  explicit ServerAnnouncer(QObject* parent = nullptr);
  ~ServerAnnouncer() override;

  // The name a server is announced under unless told otherwise.
  static QString MachineName();

  // Announces the server under `name` (empty: the machine's name) on
  // `port`; returns at once. False when no system bus is there.
  bool Publish(const QString& name, quint16 port = 8000);
  // Takes the announcement back: browsers on the LAN drop the server.
  void Withdraw();

  // The name the server is announced under, once the LAN has taken it;
  // empty before and after.
  QString PublishedName() const { return published_; }

 signals:
  // The LAN took the announcement, under `name`.
  void Published(const QString& name);

 private:
  static void OnGroup(AvahiEntryGroup* group, AvahiEntryGroupState state, void* self);
  void Register();
  void Rename();
  void Forget();

  // The browser beside it says why the LAN is out of reach.
  AvahiSession session_{false};
  AvahiEntryGroup* group_ = nullptr;
  bool active_ = false;
  QString name_;
  quint16 port_ = 0;
  QString published_;
};

}  // namespace lan
