// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Avahi's main-loop interface (AvahiPoll) on Qt's event loop, so that the
// avahi client runs on the thread that made it, between the window's other
// events, and never blocks it. A watch is a socket notifier for reading and
// one for writing; which events really happened is asked of poll(2) when one
// of them fires, so that the client sees hang-ups and errors as poll reports
// them. A timeout is a single-shot timer aimed at avahi's absolute time of
// day. Watches and timeouts freed from inside their own callback are only
// marked and silenced there, and deleted when the event loop next runs.

#include <QObject>

#include <avahi-common/watch.h>

namespace lan {

class QtAvahiPoll : public QObject {
 public:
  explicit QtAvahiPoll(QObject* parent = nullptr);
  // Deletes the watches and timeouts still there: whatever uses Api() must
  // be freed before this.
  ~QtAvahiPoll() override;
  QtAvahiPoll(const QtAvahiPoll&) = delete;
  QtAvahiPoll& operator=(const QtAvahiPoll&) = delete;

  const AvahiPoll* Api() const { return &api_; }

 private:
  AvahiPoll api_;
};

}  // namespace lan
