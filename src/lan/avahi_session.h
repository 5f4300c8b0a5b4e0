// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One avahi client on Qt's event loop, from its start to its end, through
// the daemon's comings and goings. The client is made not to fail when the
// daemon is not (yet) on the bus: it waits for it, and says so. When the bus
// itself is gone, or was never there, the client is freed and made again a
// while later. A session that tells why says so once in its life, since a
// machine without avahi-daemon is an ordinary one; the others keep quiet, so
// that the player's error output holds the reason once. Whatever the user made on
// the client (browsers, resolvers, entry groups) is void when Lost comes:
// the user frees it there, and makes it again at the next Running.

#include <QObject>
#include <QTimer>

#include <avahi-client/client.h>

#include "lan/qt_avahi_poll.h"

namespace lan {

class AvahiSession : public QObject {
  Q_OBJECT

 public:
  explicit AvahiSession(bool tellWhy, QObject* parent = nullptr);
  ~AvahiSession() override;

  // Starts the client; false when there is no system bus to reach the
  // daemon through (tried again later, while open).
  bool Open();
  // Frees the client; the user has freed what it made on it already.
  void Close();
  // The client while the daemon serves it, else null (also once it failed,
  // before it is freed).
  AvahiClient* Client() const { return running_ && !failed_ ? client_ : nullptr; }

 signals:
  // The daemon serves the client (again): make what is needed on it.
  void Running();
  // The daemon's host name collided, or it is registering it anew: entry
  // groups are reset and published again at the next Running.
  void Collision();
  // The daemon went away or the client failed: free what was made on it.
  void Lost();

 private:
  static void OnState(AvahiClient* client, AvahiClientState state, void* self);
  void Change(AvahiClientState state);
  bool Connect();
  void Fail();
  void WarnOnce(const char* why, int error);

  QtAvahiPoll poll_;
  AvahiClient* client_ = nullptr;
  bool open_ = false;
  bool running_ = false;
  const bool tellWhy_;
  bool warned_ = false;
  bool failed_ = false;
  QTimer retry_;
};

}  // namespace lan
