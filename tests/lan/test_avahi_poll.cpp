// SPDX-License-Identifier: GPL-3.0-or-later
// Avahi's main-loop interface on Qt's event loop, without a daemon: watches
// on socket pairs, timeouts on the time of day, and both freed or changed
// from inside their own callbacks and each other's. Where a test must show
// that something was not called, it waits for a later event that the loop
// can only reach after it (a sentinel), never for a while.

#include <QtTest>

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <functional>

#include "lan/qt_avahi_poll.h"

namespace {

constexpr int kWaitMsec = 5000;

// A connected pair of local stream sockets, closed at the end.
struct SocketPair {
  SocketPair() { QVERIFY(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fd) == 0); }
  ~SocketPair() {
    for (int end : fd)
      if (end >= 0) ::close(end);
  }
  void Send() { QCOMPARE(::write(fd[1], "x", 1), 1); }
  void CloseFar() {
    ::close(fd[1]);
    fd[1] = -1;
  }
  int Near() const { return fd[0]; }
  int fd[2] = {-1, -1};
};

// What a callback saw, and what it does about it.
struct Seen {
  int calls = 0;
  int event = 0;
  int askedEvents = -1;
  std::function<void(AvahiWatch*)> then;
  std::function<void(AvahiTimeout*)> thenTimeout;
  const AvahiPoll* api = nullptr;
  timeval when{};
};

void OnWatch(AvahiWatch* w, int, AvahiWatchEvent event, void* userdata) {
  auto* seen = static_cast<Seen*>(userdata);
  ++seen->calls;
  seen->event = event;
  seen->askedEvents = seen->api->watch_get_events(w);
  if (seen->then) seen->then(w);
}

void OnTimeout(AvahiTimeout* t, void* userdata) {
  auto* seen = static_cast<Seen*>(userdata);
  ++seen->calls;
  gettimeofday(&seen->when, nullptr);
  if (seen->thenTimeout) seen->thenTimeout(t);
}

timeval FromNow(int msec) {
  timeval now;
  gettimeofday(&now, nullptr);
  long long usec = now.tv_usec + msec * 1000LL;
  timeval at;
  at.tv_sec = now.tv_sec + usec / 1000000;
  at.tv_usec = usec % 1000000;
  if (at.tv_usec < 0) {
    at.tv_usec += 1000000;
    --at.tv_sec;
  }
  return at;
}

long long Usec(const timeval& t) { return t.tv_sec * 1000000LL + t.tv_usec; }

// Lets watches and timeouts freed in a callback really be deleted, so that
// the sanitizers see any later use of them.
void DeleteFreed() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

class TestAvahiPoll : public QObject {
  Q_OBJECT

 private slots:
  void watchReports_data();
  void watchReports();
  void updateChoosesEvents();
  void watchFreedInOwnCallback();
  void watchFreesAnotherReadyOne();
  void timeoutFires_data();
  void timeoutFires();
  void disabledTimeoutWaitsForUpdate();
  void timeoutRearmedInOwnCallback();
  void timeoutFreesAnotherDueOne();
  void pollFreesWhatIsLeft();

 private:
  lan::QtAvahiPoll poll_;
};

// A watch is called with what poll reports, and asked from inside its call
// it says the same; hang-up comes along with input.
void TestAvahiPoll::watchReports_data() {
  QTest::addColumn<int>("wanted");
  QTest::addColumn<bool>("send");
  QTest::addColumn<bool>("closeFar");
  QTest::addColumn<int>("expected");
  QTest::newRow("input") << int(AVAHI_WATCH_IN) << true << false << int(AVAHI_WATCH_IN);
  QTest::newRow("output") << int(AVAHI_WATCH_OUT) << false << false << int(AVAHI_WATCH_OUT);
  QTest::newRow("output only, input waiting")
      << int(AVAHI_WATCH_OUT) << true << false << int(AVAHI_WATCH_OUT);
  QTest::newRow("far end closed")
      << int(AVAHI_WATCH_IN) << false << true << int(AVAHI_WATCH_IN | AVAHI_WATCH_HUP);
}

void TestAvahiPoll::watchReports() {
  QFETCH(int, wanted);
  QFETCH(bool, send);
  QFETCH(bool, closeFar);
  QFETCH(int, expected);
  SocketPair pair;
  if (send) pair.Send();
  if (closeFar) pair.CloseFar();
  const AvahiPoll* api = poll_.Api();
  Seen seen;
  seen.api = api;
  // Stopped after the first call: the socket stays ready.
  seen.then = [api](AvahiWatch* w) { api->watch_update(w, static_cast<AvahiWatchEvent>(0)); };
  AvahiWatch* w = api->watch_new(api, pair.Near(), static_cast<AvahiWatchEvent>(wanted), OnWatch,
                                 &seen);
  QTRY_VERIFY_WITH_TIMEOUT(seen.calls > 0, kWaitMsec);
  QCOMPARE(seen.event, expected);
  QCOMPARE(seen.askedEvents, expected);
  QCOMPARE(api->watch_get_events(w), 0);
  api->watch_free(w);
  DeleteFreed();
}

void TestAvahiPoll::updateChoosesEvents() {
  SocketPair pair;
  pair.Send();
  const AvahiPoll* api = poll_.Api();
  Seen seen;
  seen.api = api;
  seen.then = [api](AvahiWatch* w) { api->watch_update(w, static_cast<AvahiWatchEvent>(0)); };
  AvahiWatch* w = api->watch_new(api, pair.Near(), AVAHI_WATCH_OUT, OnWatch, &seen);
  QTRY_COMPARE_WITH_TIMEOUT(seen.calls, 1, kWaitMsec);
  QCOMPARE(seen.event, int(AVAHI_WATCH_OUT));
  api->watch_update(w, AVAHI_WATCH_IN);
  QTRY_COMPARE_WITH_TIMEOUT(seen.calls, 2, kWaitMsec);
  QCOMPARE(seen.event, int(AVAHI_WATCH_IN));
  api->watch_free(w);
  DeleteFreed();
}

// The socket stays readable: a watch still listening would be called again
// before the sentinel, which is made ready only from inside the first call.
void TestAvahiPoll::watchFreedInOwnCallback() {
  SocketPair pair, sentinelPair;
  pair.Send();
  const AvahiPoll* api = poll_.Api();
  Seen seen, sentinel;
  seen.api = sentinel.api = api;
  seen.then = [api, &sentinelPair](AvahiWatch* w) {
    api->watch_free(w);
    sentinelPair.Send();
  };
  sentinel.then = [api](AvahiWatch* w) { api->watch_update(w, static_cast<AvahiWatchEvent>(0)); };
  api->watch_new(api, pair.Near(), AVAHI_WATCH_IN, OnWatch, &seen);
  AvahiWatch* last = api->watch_new(api, sentinelPair.Near(), AVAHI_WATCH_IN, OnWatch, &sentinel);
  QTRY_COMPARE_WITH_TIMEOUT(sentinel.calls, 1, kWaitMsec);
  QCoreApplication::processEvents();
  QCOMPARE(seen.calls, 1);
  api->watch_free(last);
  DeleteFreed();
  QCoreApplication::processEvents();
  QCOMPARE(seen.calls, 1);
}

// Two watches ready in the same turn of the loop: whichever is called first
// frees the other, which is then never called.
void TestAvahiPoll::watchFreesAnotherReadyOne() {
  SocketPair one, two, sentinelPair;
  one.Send();
  two.Send();
  const AvahiPoll* api = poll_.Api();
  Seen first, second, sentinel;
  first.api = second.api = sentinel.api = api;
  AvahiWatch* watches[2] = {};
  auto freeBoth = [&](AvahiWatch*) {
    api->watch_free(watches[0]);
    api->watch_free(watches[1]);
    sentinelPair.Send();
  };
  first.then = freeBoth;
  second.then = freeBoth;
  sentinel.then = [api](AvahiWatch* w) { api->watch_update(w, static_cast<AvahiWatchEvent>(0)); };
  watches[0] = api->watch_new(api, one.Near(), AVAHI_WATCH_IN, OnWatch, &first);
  watches[1] = api->watch_new(api, two.Near(), AVAHI_WATCH_IN, OnWatch, &second);
  AvahiWatch* last = api->watch_new(api, sentinelPair.Near(), AVAHI_WATCH_IN, OnWatch, &sentinel);
  QTRY_COMPARE_WITH_TIMEOUT(sentinel.calls, 1, kWaitMsec);
  DeleteFreed();
  QCoreApplication::processEvents();
  QCOMPARE(first.calls + second.calls, 1);
  api->watch_free(last);
  DeleteFreed();
}

// A timeout is called once, not before its time of day; one already past
// comes at once.
void TestAvahiPoll::timeoutFires_data() {
  QTest::addColumn<int>("fromNowMsec");
  QTest::newRow("past") << -1000;
  QTest::newRow("now") << 0;
  QTest::newRow("soon") << 80;
}

void TestAvahiPoll::timeoutFires() {
  QFETCH(int, fromNowMsec);
  const AvahiPoll* api = poll_.Api();
  Seen seen;
  const timeval at = FromNow(fromNowMsec);
  AvahiTimeout* t = api->timeout_new(api, &at, OnTimeout, &seen);
  QTRY_COMPARE_WITH_TIMEOUT(seen.calls, 1, kWaitMsec);
  QVERIFY2(Usec(seen.when) >= Usec(at), "called before its time");
  // Expired means disabled: a sentinel due later comes first.
  Seen sentinel;
  const timeval later = FromNow(30);
  AvahiTimeout* last = api->timeout_new(api, &later, OnTimeout, &sentinel);
  QTRY_COMPARE_WITH_TIMEOUT(sentinel.calls, 1, kWaitMsec);
  QCOMPARE(seen.calls, 1);
  api->timeout_free(t);
  api->timeout_free(last);
  DeleteFreed();
}

void TestAvahiPoll::disabledTimeoutWaitsForUpdate() {
  const AvahiPoll* api = poll_.Api();
  Seen disabled, disarmed, sentinel;
  AvahiTimeout* never = api->timeout_new(api, nullptr, OnTimeout, &disabled);
  const timeval soon = FromNow(10);
  AvahiTimeout* off = api->timeout_new(api, &soon, OnTimeout, &disarmed);
  api->timeout_update(off, nullptr);
  const timeval later = FromNow(40);
  AvahiTimeout* last = api->timeout_new(api, &later, OnTimeout, &sentinel);
  QTRY_COMPARE_WITH_TIMEOUT(sentinel.calls, 1, kWaitMsec);
  QCOMPARE(disabled.calls, 0);
  QCOMPARE(disarmed.calls, 0);
  const timeval now = FromNow(0);
  api->timeout_update(never, &now);
  QTRY_COMPARE_WITH_TIMEOUT(disabled.calls, 1, kWaitMsec);
  QCOMPARE(disarmed.calls, 0);
  api->timeout_free(never);
  api->timeout_free(off);
  api->timeout_free(last);
  DeleteFreed();
}

// Avahi re-arms its timeouts from inside their calls, and frees them there.
void TestAvahiPoll::timeoutRearmedInOwnCallback() {
  const AvahiPoll* api = poll_.Api();
  Seen seen, sentinel;
  timeval rearmedFor{};
  seen.thenTimeout = [&](AvahiTimeout* t) {
    if (seen.calls == 1) {
      rearmedFor = FromNow(20);
      api->timeout_update(t, &rearmedFor);
    } else {
      api->timeout_free(t);
      const timeval soon = FromNow(20);
      api->timeout_new(api, &soon, OnTimeout, &sentinel);
    }
  };
  const timeval now = FromNow(0);
  api->timeout_new(api, &now, OnTimeout, &seen);
  QTRY_COMPARE_WITH_TIMEOUT(sentinel.calls, 1, kWaitMsec);
  QCOMPARE(seen.calls, 2);
  QVERIFY(Usec(seen.when) >= Usec(rearmedFor));
  DeleteFreed();
}

void TestAvahiPoll::timeoutFreesAnotherDueOne() {
  const AvahiPoll* api = poll_.Api();
  Seen first, second, sentinel;
  AvahiTimeout* timeouts[2] = {};
  auto freeBoth = [&](AvahiTimeout*) {
    api->timeout_free(timeouts[0]);
    api->timeout_free(timeouts[1]);
  };
  first.thenTimeout = second.thenTimeout = freeBoth;
  const timeval past = FromNow(-10);
  timeouts[0] = api->timeout_new(api, &past, OnTimeout, &first);
  timeouts[1] = api->timeout_new(api, &past, OnTimeout, &second);
  const timeval later = FromNow(30);
  AvahiTimeout* last = api->timeout_new(api, &later, OnTimeout, &sentinel);
  QTRY_COMPARE_WITH_TIMEOUT(sentinel.calls, 1, kWaitMsec);
  QCOMPARE(first.calls + second.calls, 1);
  api->timeout_free(last);
  DeleteFreed();
}

// Watches and timeouts the user never freed go with the poll.
void TestAvahiPoll::pollFreesWhatIsLeft() {
  SocketPair pair;
  Seen seen;
  {
    lan::QtAvahiPoll poll;
    const AvahiPoll* api = poll.Api();
    api->watch_new(api, pair.Near(), AVAHI_WATCH_IN, OnWatch, &seen);
    const timeval later = FromNow(60000);
    api->timeout_new(api, &later, OnTimeout, &seen);
    QCOMPARE(poll.children().size(), 2);
  }
  pair.Send();
  QCoreApplication::processEvents();
  QCOMPARE(seen.calls, 0);
}

QTEST_GUILESS_MAIN(TestAvahiPoll)
#include "test_avahi_poll.moc"
