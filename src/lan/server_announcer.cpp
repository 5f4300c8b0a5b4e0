// SPDX-License-Identifier: GPL-3.0-or-later
#include "lan/server_announcer.h"

#include <QSysInfo>

#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>

#include "lan/found_server.h"

namespace lan {

ServerAnnouncer::ServerAnnouncer(QObject* parent) : QObject(parent) {
  connect(&session_, &AvahiSession::Running, this, &ServerAnnouncer::Register);
  // The daemon publishes its host records anew: the service follows them
  // once it runs again.
  connect(&session_, &AvahiSession::Collision, this, [this] {
    // The reset takes the service back, so no name is published now. It also empties the group,
    // which is what lets Register fill it again at the next Running.
    published_.clear();
    if (group_) avahi_entry_group_reset(group_);
  });
  connect(&session_, &AvahiSession::Lost, this, &ServerAnnouncer::Forget);
}

ServerAnnouncer::~ServerAnnouncer() { Withdraw(); }

QString ServerAnnouncer::MachineName() { return QSysInfo::machineHostName(); }

bool ServerAnnouncer::Publish(const QString& name, quint16 port) {
  const QString wanted = name.isEmpty() ? MachineName() : name;
  // A changed name or port needs a fresh group, since Register leaves a filled one alone. The
  // comparison is with the current name: once Rename has made "name" into "name #2", publishing
  // "name" again withdraws first and tries the plain name anew.
  if (active_ && (wanted != name_ || port != port_)) Withdraw();
  active_ = true;
  name_ = wanted;
  port_ = port;
  const bool reached = session_.Open();
  // Does nothing while the client is not running yet; the Running signal then calls Register
  // again.
  Register();
  return reached;
}

void ServerAnnouncer::Withdraw() {
  active_ = false;
  // The group was made on the session's client, so it is freed before Close frees that client.
  Forget();
  session_.Close();
}

void ServerAnnouncer::Register() {
  AvahiClient* client = session_.Client();
  if (!active_ || !client) return;
  if (!group_) group_ = avahi_entry_group_new(client, OnGroup, this);
  // Only an empty group is filled, so repeated calls, from Publish and from Running, do not add
  // the service twice.
  if (!group_ || !avahi_entry_group_is_empty(group_)) return;
  for (;;) {
    const int added = avahi_entry_group_add_service(
        group_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, static_cast<AvahiPublishFlags>(0),
        name_.toUtf8().constData(), kServiceType, nullptr, nullptr, port_, nullptr);
    // Only a collision is tried again, under the next name; success and every other error leave
    // the loop.
    if (added != AVAHI_ERR_COLLISION) break;
    // A local service holds the name already.
    Rename();
  }
  // The service is announced only from here on, and the outcome arrives later in OnGroup.
  avahi_entry_group_commit(group_);
}

void ServerAnnouncer::OnGroup(AvahiEntryGroup* group, AvahiEntryGroupState state, void* self) {
  auto* announcer = static_cast<ServerAnnouncer*>(self);
  // The first call may come from inside avahi_entry_group_new.
  if (!announcer->group_) announcer->group_ = group;
  switch (state) {
    case AVAHI_ENTRY_GROUP_ESTABLISHED:
      announcer->published_ = announcer->name_;
      emit announcer->Published(announcer->published_);
      break;
    case AVAHI_ENTRY_GROUP_COLLISION:
      // Another machine holds the name: the next alternative, outside
      // avahi's call stack.
      QMetaObject::invokeMethod(
          announcer,
          [announcer] {
            // Forget may have freed the group between the collision and this queued call.
            if (!announcer->group_) return;
            announcer->Rename();
            // Without the reset the group would not be empty, and Register would return without
            // adding the new name.
            avahi_entry_group_reset(announcer->group_);
            announcer->Register();
          },
          Qt::QueuedConnection);
      break;
    case AVAHI_ENTRY_GROUP_FAILURE:
      announcer->published_.clear();
      break;
    case AVAHI_ENTRY_GROUP_UNCOMMITED:
    case AVAHI_ENTRY_GROUP_REGISTERING:
      break;
  }
}

// Each call moves one step on, from "name" to "name #2" to "name #3". The string avahi returns
// belongs to the caller and is released with avahi_free.
void ServerAnnouncer::Rename() {
  char* next = avahi_alternative_service_name(name_.toUtf8().constData());
  name_ = QString::fromUtf8(next);
  avahi_free(next);
}

void ServerAnnouncer::Forget() {
  published_.clear();
  if (group_) avahi_entry_group_free(group_);
  // A null group makes the next Register create one on the client that runs then.
  group_ = nullptr;
}

}  // namespace lan
