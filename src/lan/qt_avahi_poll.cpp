// SPDX-License-Identifier: GPL-3.0-or-later
#include "lan/qt_avahi_poll.h"

#include <QSocketNotifier>
#include <QTimer>
#include <climits>
#include <poll.h>
#include <sys/time.h>

// Avahi declares these two only by name and leaves them to the main loop.
struct AvahiWatch : QObject {
  // The owner becomes the QObject parent, so a watch that avahi never freed is deleted along with
  // the QtAvahiPoll.
  AvahiWatch(QObject* owner, int fd, AvahiWatchEvent wanted, AvahiWatchCallback callback,
             void* userdata)
      : QObject(owner),
        fd(fd),
        callback(callback),
        userdata(userdata),
        reading(fd, QSocketNotifier::Read, this),
        writing(fd, QSocketNotifier::Write, this) {
    connect(&reading, &QSocketNotifier::activated, this, &AvahiWatch::Dispatch);
    connect(&writing, &QSocketNotifier::activated, this, &AvahiWatch::Dispatch);
    // Qt creates a QSocketNotifier enabled, so this call switches off the direction avahi did not
    // ask for.
    Update(wanted);
  }

  void Update(AvahiWatchEvent events) {
    if (freed) return;
    wanted = events;
    reading.setEnabled(wanted & AVAHI_WATCH_IN);
    writing.setEnabled(wanted & AVAHI_WATCH_OUT);
  }

  // Avahi may free a watch from inside that watch's callback, while Dispatch is still on the
  // stack. The object therefore lives until the event loop runs again, and `freed` turns later
  // calls into no-ops.
  void Free() {
    freed = true;
    reading.setEnabled(false);
    writing.setEnabled(false);
    deleteLater();
  }

  // A notifier says only that the socket is ready for its direction: poll
  // says what exactly, hang-up and error included. Nothing wanted that
  // happened (the other notifier's event was handled already): no call.
  void Dispatch() {
    if (freed) return;
    // Only the wanted directions are asked for, but poll reports hang-up and error unasked, so
    // they reach avahi even when it waits for reading alone.
    pollfd ready{fd, static_cast<short>(wanted & (AVAHI_WATCH_IN | AVAHI_WATCH_OUT)), 0};
    // The zero timeout keeps the window from blocking; nothing ready (0) and a failed poll (-1)
    // both end here.
    if (::poll(&ready, 1, 0) <= 0) return;
    const int seen = ready.revents & (AVAHI_WATCH_IN | AVAHI_WATCH_OUT | AVAHI_WATCH_ERR |
                                      AVAHI_WATCH_HUP);
    if (!seen) return;
    // Set only while the callback runs, because avahi may ask for it there through WatchGetEvents;
    // at other times that returns 0.
    happened = static_cast<AvahiWatchEvent>(seen);
    callback(this, fd, happened, userdata);
    // The callback may have freed this watch; the write is still valid because Free only schedules
    // the deletion.
    happened = static_cast<AvahiWatchEvent>(0);
  }

  const int fd;
  AvahiWatchEvent wanted = static_cast<AvahiWatchEvent>(0);
  AvahiWatchEvent happened = static_cast<AvahiWatchEvent>(0);
  const AvahiWatchCallback callback;
  void* const userdata;
  bool freed = false;
  QSocketNotifier reading;
  QSocketNotifier writing;
};

struct AvahiTimeout : QObject {
  AvahiTimeout(QObject* owner, AvahiTimeoutCallback callback, void* userdata)
      : QObject(owner), callback(callback), userdata(userdata), timer(this) {
    timer.setSingleShot(true);
    // Qt's coarse timers may fire somewhat early, which would call avahi before the time it asked
    // for.
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, [this] {
      if (!freed) this->callback(this, this->userdata);
    });
  }

  // `when` is a time of day, as avahi_elapse_time gives it; one already past
  // fires at the next turn of the event loop.
  void Update(const timeval* when) {
    if (freed) return;
    // A null time disarms the timeout but keeps it, so that a later Update can arm it again.
    if (!when) {
      timer.stop();
      return;
    }
    timeval now;
    gettimeofday(&now, nullptr);
    const long long usec = (static_cast<long long>(when->tv_sec) - now.tv_sec) * 1000000LL +
                           (when->tv_usec - now.tv_usec);
    // Rounded up so as not to fire early: 1500 microseconds become (1500 + 999) / 1000 = 2 ms,
    // while exactly 2000 stay 2 ms.
    const long long msec = usec <= 0 ? 0 : (usec + 999) / 1000;
    timer.start(static_cast<int>(msec < INT_MAX ? msec : INT_MAX));
  }

  void Free() {
    freed = true;
    timer.stop();
    deleteLater();
  }

  const AvahiTimeoutCallback callback;
  void* const userdata;
  bool freed = false;
  QTimer timer;
};

namespace lan {
namespace {

// The pointer must be cast back to QtAvahiPoll, the type it was stored as, before it converts to
// its QObject base.
QObject* Owner(const AvahiPoll* api) { return static_cast<QtAvahiPoll*>(api->userdata); }

AvahiWatch* WatchNew(const AvahiPoll* api, int fd, AvahiWatchEvent event,
                     AvahiWatchCallback callback, void* userdata) {
  return new AvahiWatch(Owner(api), fd, event, callback, userdata);
}
void WatchUpdate(AvahiWatch* w, AvahiWatchEvent event) { w->Update(event); }
AvahiWatchEvent WatchGetEvents(AvahiWatch* w) { return w->happened; }
void WatchFree(AvahiWatch* w) { w->Free(); }

AvahiTimeout* TimeoutNew(const AvahiPoll* api, const timeval* when, AvahiTimeoutCallback callback,
                         void* userdata) {
  auto* t = new AvahiTimeout(Owner(api), callback, userdata);
  // A null `when` leaves the new timeout idle until TimeoutUpdate gives it a time.
  t->Update(when);
  return t;
}
void TimeoutUpdate(AvahiTimeout* t, const timeval* when) { t->Update(when); }
void TimeoutFree(AvahiTimeout* t) { t->Free(); }

}  // namespace

QtAvahiPoll::QtAvahiPoll(QObject* parent) : QObject(parent) {
  // Owner reads this pointer back to find the parent of each new watch and timeout.
  api_.userdata = this;
  api_.watch_new = WatchNew;
  api_.watch_update = WatchUpdate;
  api_.watch_get_events = WatchGetEvents;
  api_.watch_free = WatchFree;
  api_.timeout_new = TimeoutNew;
  api_.timeout_update = TimeoutUpdate;
  api_.timeout_free = TimeoutFree;
}

QtAvahiPoll::~QtAvahiPoll() = default;

}  // namespace lan
