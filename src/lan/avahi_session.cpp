// SPDX-License-Identifier: GPL-3.0-or-later
#include "lan/avahi_session.h"

#include <avahi-common/error.h>

namespace lan {
namespace {

// Without a bus: long enough not to busy the machine, short enough that a
// restarted bus is found again while the player still looks. After a failed
// client: soon, since a new one waits for the daemon by itself.
constexpr int kRetryMsec = 5000;
constexpr int kAfterFailureMsec = 500;

}  // namespace

AvahiSession::AvahiSession(bool tellWhy, QObject* parent) : QObject(parent), tellWhy_(tellWhy) {
  retry_.setSingleShot(true);
  connect(&retry_, &QTimer::timeout, this, [this] {
    if (open_ && !client_) Connect();
  });
}

AvahiSession::~AvahiSession() { Close(); }

bool AvahiSession::Open() {
  if (open_) return client_ != nullptr;
  open_ = true;
  return Connect();
}

void AvahiSession::Close() {
  open_ = false;
  running_ = false;
  retry_.stop();
  if (client_) avahi_client_free(client_);
  client_ = nullptr;
}

bool AvahiSession::Connect() {
  int error = 0;
  failed_ = false;
  // The state callback may come before this returns, with the new client.
  AvahiClient* made = avahi_client_new(poll_.Api(), AVAHI_CLIENT_NO_FAIL, OnState, this, &error);
  if (!made) {
    client_ = nullptr;
    running_ = false;
    WarnOnce("no system D-Bus to reach avahi-daemon through", error);
    retry_.start(kRetryMsec);
    return false;
  }
  client_ = made;
  return true;
}

void AvahiSession::OnState(AvahiClient* client, AvahiClientState state, void* self) {
  auto* session = static_cast<AvahiSession*>(self);
  session->client_ = client;
  session->Change(state);
}

void AvahiSession::Change(AvahiClientState state) {
  switch (state) {
    case AVAHI_CLIENT_S_RUNNING:
      running_ = true;
      emit Running();
      break;
    case AVAHI_CLIENT_S_COLLISION:
    case AVAHI_CLIENT_S_REGISTERING:
      if (running_) emit Collision();
      break;
    case AVAHI_CLIENT_CONNECTING:
      if (running_) {
        running_ = false;
        emit Lost();
      }
      WarnOnce("avahi-daemon is not running; waiting for it", AVAHI_OK);
      break;
    case AVAHI_CLIENT_FAILURE:
      // Freed outside avahi's own call stack, which still uses the client.
      failed_ = true;
      QMetaObject::invokeMethod(this, &AvahiSession::Fail, Qt::QueuedConnection);
      break;
  }
}

void AvahiSession::Fail() {
  if (!client_ || !failed_) return;
  WarnOnce("the avahi client failed", avahi_client_errno(client_));
  if (running_) {
    running_ = false;
    emit Lost();
  }
  avahi_client_free(client_);
  client_ = nullptr;
  if (open_) retry_.start(kAfterFailureMsec);
}

void AvahiSession::WarnOnce(const char* why, int error) {
  if (warned_ || !tellWhy_) return;
  warned_ = true;
  if (error == AVAHI_OK)
    qInfo("No servers found on the LAN: %s.", why);
  else
    qInfo("No servers found on the LAN: %s (%s).", why, avahi_strerror(error));
}

}  // namespace lan
