// SPDX-License-Identifier: GPL-3.0-or-later
// The port mapping against routers that answer when the test says: which
// router forwards when several answer, when a lease is renewed, and that a
// forwarding asked for is never left behind, whenever it is stopped.
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>
#include <thread>

#include "fake_routers.h"
#include "lease_clock.h"
#include "router/port_mapping.h"

using fakes::RouterScript;
using router::PortMapping;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// Runs a PortMapping against scripted routers, a scripted firewall and a clock that moves only by
// Advance, so nothing here needs a network or a real hour. Each test builds a Rig, sets the
// scripts before calling Start or OpenPinhole, and then waits on signals or on the count of worker
// answers, which arrive through this thread's event loop. The scripts outlive the mapping, so what
// the routers still hold can be checked after it is destroyed. One wait lasts at most 10 seconds,
// half of kHoldLimit, so a call left held fails the wait before it gives up by itself.
constexpr int kWait = 10000;
constexpr quint16 kPort = 8000;
// Discovery may take 4000 ms of the test clock's time, not real time. The fakes ignore the lease
// they are asked for and answer with RouterScript::granted, which by default is the same 3600
// seconds.
const router::Bounds kBounds{milliseconds(4000), seconds(3600)};

// Two routers of different kinds, asked in this order, and an IPv6 firewall.
struct Rig {
  // Shared with the fakes, which the mapping owns: Maps() and Holds() can still be read after
  // End() has destroyed them.
  std::shared_ptr<RouterScript> first = std::make_shared<RouterScript>();
  std::shared_ptr<RouterScript> second = std::make_shared<RouterScript>();
  std::shared_ptr<RouterScript> wall = std::make_shared<RouterScript>();
  // Set by Make(), so it must be declared before mapping: members are initialized in order, and a
  // later nullptr here would wipe out what Make() stored. The mapping owns the clock, so this
  // pointer must not be used after End().
  fakes::LeaseClock* clock = nullptr;
  // Built after the scripts and the clock pointer, which Make() uses, and before the counter and
  // the spies, which need its address. Destruction runs the other way, so the spies are gone
  // before a mapping that is still alive ends.
  std::unique_ptr<PortMapping> mapping = Make();
  fakes::AnswerCount answers{mapping.get()};
  QSignalSpy mapped{mapping.get(), &PortMapping::Mapped};
  QSignalSpy noRouter{mapping.get(), &PortMapping::NoRouter};
  QSignalSpy failed{mapping.get(), &PortMapping::Failed};
  QSignalSpy removed{mapping.get(), &PortMapping::Removed};
  QSignalSpy pinholeOpened{mapping.get(), &PortMapping::PinholeOpened};
  QSignalSpy pinholeFailed{mapping.get(), &PortMapping::PinholeFailed};
  QSignalSpy pinholeClosed{mapping.get(), &PortMapping::PinholeClosed};

  std::unique_ptr<PortMapping> Make() {
    std::vector<std::unique_ptr<router::Protocol>> protocols;
    protocols.push_back(std::make_unique<fakes::FakeProtocol>(first));
    protocols.push_back(std::make_unique<fakes::FakeProtocol>(second));
    auto owned = std::make_unique<fakes::LeaseClock>();
    clock = owned.get();
    return std::make_unique<PortMapping>(std::move(protocols),
                                         std::make_unique<fakes::FakeFirewall>(wall),
                                         std::move(owned), kBounds);
  }
  // The program's end: every worker has run what it was given once this returns.
  void End() { mapping.reset(); }
  // A timer must be set: NextDue() is dereferenced unchecked. Where none may be pending, the tests
  // look at NextDue() itself.
  milliseconds UntilNextTimer() const { return *clock->NextDue() - clock->Now(); }
};

// Lets a table row write "no answer" as an empty text: it becomes nullopt, which
// FakeProtocol::Discover then returns.
std::optional<QString> Address(const QString& text) {
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

// Qt Test runs each private slot as a test of its own, in the order declared. A slot whose name
// ends in _data is not a test: it fills the table, and its test runs once for each row.
class TestPortMapping : public QObject {
  Q_OBJECT

 private slots:
  void reachableAddress_data();
  void reachableAddress();
  void firstAnswerWins_data();
  void firstAnswerWins();
  void noRouter_data();
  void noRouter();
  void renewal_data();
  void renewal();
  void renewalRefused();
  void stop_data();
  void stop();
  void endRemoves_data();
  void endRemoves();
  void pinhole();
  void pinholeStoppedWhileOpening();
  void pinholeRefused();
};

// The answer counts add up calls on both routers. When the first forwards there are 3: its
// discovery, its mapping and the second's late discovery. When it refuses there are 4: two
// discoveries, the refused mapping and the second's mapping.
void TestPortMapping::firstAnswerWins_data() {
  QTest::addColumn<QString>("firstExternal");
  QTest::addColumn<bool>("firstGrants");
  QTest::addColumn<QString>("expected");
  QTest::addColumn<int>("answers");  // all the workers post, the late one among them
  QTest::addColumn<int>("firstMaps");
  QTest::addColumn<int>("secondMaps");
  // The second router answers only after the first is done with.
  QTest::newRow("the first to answer forwards, the later is not asked")
      << "198.51.100.7" << true << "198.51.100.7" << 3 << 1 << 0;
  QTest::newRow("no router of the first kind: the second forwards")
      << "" << true << "203.0.113.9" << 3 << 0 << 1;
  QTest::newRow("the first refuses: the second forwards")
      << "198.51.100.7" << false << "203.0.113.9" << 4 << 1 << 1;
  // This router does answer, but with text that ReachableAddress rejects, so it is never asked to
  // map: firstMaps is 0, as if it had not been there.
  QTest::newRow("the first says no address: the second forwards")
      << "call 555-0100" << true << "203.0.113.9" << 3 << 0 << 1;
  QTest::newRow("the first says 0.0.0.0: the second forwards")
      << "0.0.0.0" << true << "203.0.113.9" << 3 << 0 << 1;
}

void TestPortMapping::reachableAddress_data() {
  QTest::addColumn<QString>("said");
  QTest::addColumn<QString>("shown");  // empty: no answer
  QTest::newRow("an address") << "203.0.113.1" << "203.0.113.1";
  QTest::newRow("blanks around it") << " 198.51.100.7\n" << "198.51.100.7";
  QTest::newRow("a private one, behind another router") << "192.168.0.2" << "192.168.0.2";
  QTest::newRow("empty") << "" << "";
  QTest::newRow("text") << "<b>call me</b>" << "";
  QTest::newRow("unspecified") << "0.0.0.0" << "";
  QTest::newRow("loopback") << "127.0.0.1" << "";
  QTest::newRow("broadcast") << "255.255.255.255" << "";
  QTest::newRow("multicast") << "239.255.255.250" << "";
  QTest::newRow("IPv6") << "2001:db8::1" << "";
}

void TestPortMapping::reachableAddress() {
  QFETCH(QString, said);
  QFETCH(QString, shown);
  // No address turns into a null QString, which compares equal to the empty text in the table.
  QCOMPARE(router::ReachableAddress(said).value_or(QString()), shown);
}

void TestPortMapping::firstAnswerWins() {
  QFETCH(QString, firstExternal);
  QFETCH(bool, firstGrants);
  QFETCH(QString, expected);
  QFETCH(int, answers);
  QFETCH(int, firstMaps);
  QFETCH(int, secondMaps);
  Rig rig;
  rig.first->external = Address(firstExternal);
  if (!firstGrants) rig.first->granted.reset();
  rig.second->external = "203.0.113.9";
  // Fixes the order of the answers: without the hold, the two workers would race and either router
  // could be first.
  rig.second->holdDiscover = true;

  rig.mapping->Start(kPort);
  const bool firstAnswers = router::ReachableAddress(firstExternal).has_value();
  // Everything the first router has to say must be in before the second is let go: its discovery
  // and its mapping, granted or refused, make 2; without a usable address there is only the
  // discovery.
  QTRY_COMPARE_WITH_TIMEOUT(rig.answers.handled, firstAnswers ? 2 : 1, kWait);
  rig.second->Release();
  QTRY_COMPARE_WITH_TIMEOUT(rig.mapped.count(), 1, kWait);
  QCOMPARE(rig.mapped.at(0).at(0).toString(), expected);
  QVERIFY(rig.mapping->IsMapped());
  QCOMPARE(rig.mapping->ExternalAddress(), expected);
  // Mapped may come before the last answer. In the first row the second router's discovery is
  // still to be handled, and only after it do the checks below show that it changed nothing.
  QTRY_COMPARE_WITH_TIMEOUT(rig.answers.handled, answers, kWait);
  QVERIFY(!rig.first->Holds() || !rig.second->Holds());

  // The map counts are final only once the workers are done, and the end must also have removed
  // the forwarding that was in place.
  rig.End();
  QCOMPARE(rig.first->Maps(), firstMaps);
  QCOMPARE(rig.second->Maps(), secondMaps);
  QVERIFY(!rig.first->Holds());
  QVERIFY(!rig.second->Holds());
  QCOMPARE(rig.failed.count(), 0);
  QCOMPARE(rig.noRouter.count(), 0);
}

void TestPortMapping::noRouter_data() {
  QTest::addColumn<bool>("silent");
  QTest::addColumn<bool>("firstRefuses");
  QTest::addColumn<int>("maps");
  QTest::newRow("no router answers in time") << true << false << 0;
  QTest::newRow("every kind of router says there is none") << false << false << 0;
  // A router was there: the answer is that it would not, not that there is none.
  QTest::newRow("one refuses, the other answers too late") << true << true << 1;
  QTest::newRow("one refuses, the other says there is none") << false << true << 1;
}

void TestPortMapping::noRouter() {
  QFETCH(bool, silent);
  QFETCH(bool, firstRefuses);
  QFETCH(int, maps);
  Rig rig;
  if (silent) {
    // They answer, but too late.
    rig.first->external = "198.51.100.7";
    rig.second->external = "203.0.113.9";
    // A router that is to refuse must first be found, so only its silent counterpart is held.
    rig.first->holdDiscover = !firstRefuses;
    rig.second->holdDiscover = true;
  }
  if (firstRefuses) {
    rig.first->external = "198.51.100.7";
    rig.first->granted.reset();
  }
  rig.mapping->Start(kPort);
  // The refusal has to be handled before the clock moves: the discovery and the refused mapping
  // are 2 answers, while the second router is still held.
  if (firstRefuses && silent) QTRY_COMPARE_WITH_TIMEOUT(rig.answers.handled, 2, kWait);
  QSignalSpy& outcome = firstRefuses ? rig.failed : rig.noRouter;
  QSignalSpy& other = firstRefuses ? rig.noRouter : rig.failed;
  if (silent) {
    // One millisecond short of the limit, at 3999 ms, nothing may be reported yet, not even when
    // one router has already refused.
    rig.clock->Advance(kBounds.discovery - milliseconds(1));
    QCOMPARE(outcome.count(), 0);
    rig.clock->Advance(milliseconds(1));
    // Advance runs the timer's function on this thread before it returns, so the outcome is
    // compared without a wait.
    QCOMPARE(outcome.count(), 1);
    rig.first->Release();
    rig.second->Release();
  }
  // The late answers are let in and handled, so the checks that follow prove that they neither
  // report a second outcome nor start a forwarding.
  QTRY_COMPARE_WITH_TIMEOUT(rig.answers.handled, firstRefuses ? 3 : 2, kWait);
  QCOMPARE(outcome.count(), 1);
  QVERIFY(!rig.mapping->IsMapped());
  QVERIFY(rig.mapping->ExternalAddress().isEmpty());

  rig.End();
  QCOMPARE(rig.first->Maps() + rig.second->Maps(), maps);
  QVERIFY(!rig.first->Holds());
  QCOMPARE(rig.mapped.count(), 0);
  QCOMPARE(other.count(), 0);
}

// Renewal is due at half of what the router granted: 3600 s gives 1800000 ms, and 1 s gives 500
// ms. A grant of 0 seconds has no end, so no timer is set.
void TestPortMapping::renewal_data() {
  QTest::addColumn<int>("granted");     // seconds
  QTest::addColumn<qint64>("renewIn");  // milliseconds, 0 for never
  QTest::newRow("an hour, renewed at the half hour") << 3600 << qint64(1800000);
  QTest::newRow("the two minutes a router grants at least") << 120 << qint64(60000);
  QTest::newRow("a second") << 1 << qint64(500);
  QTest::newRow("kept until removed: never renewed") << 0 << qint64(0);
}

void TestPortMapping::renewal() {
  QFETCH(int, granted);
  QFETCH(qint64, renewIn);
  Rig rig;
  rig.first->external = "198.51.100.7";
  rig.first->granted = seconds(granted);
  rig.mapping->Start(kPort);
  QTRY_COMPARE_WITH_TIMEOUT(rig.mapped.count(), 1, kWait);
  // Two discoveries and one mapping. The second router has no address to give, but its answer is
  // counted too.
  QTRY_COMPARE_WITH_TIMEOUT(rig.answers.handled, 3, kWait);
  if (renewIn == 0) {
    QVERIFY(!rig.clock->NextDue());
    return;
  }
  // The counter is the total of Map calls, the first asking included, so the two renewals are
  // numbers 2 and 3. Each adds one answer to the 3 already handled, hence renewal + 2.
  for (int renewal = 2; renewal <= 3; ++renewal) {
    QCOMPARE(rig.UntilNextTimer(), milliseconds(renewIn));
    rig.clock->Advance(milliseconds(renewIn - 1));
    QCOMPARE(rig.UntilNextTimer(), milliseconds(1));
    rig.clock->Advance(milliseconds(1));
    QTRY_COMPARE_WITH_TIMEOUT(rig.first->Maps(), renewal, kWait);
    // Maps() goes up on the worker thread before its answer is handled here. The next timer can be
    // read only after that, so both are waited for.
    QTRY_COMPARE_WITH_TIMEOUT(rig.answers.handled, renewal + 2, kWait);
  }
  QCOMPARE(rig.UntilNextTimer(), milliseconds(renewIn));
  QVERIFY(rig.mapping->IsMapped());
  // A renewal is silent: Mapped was sent for the first grant only.
  QCOMPARE(rig.mapped.count(), 1);
  QCOMPARE(rig.second->Maps(), 0);
}

void TestPortMapping::renewalRefused() {
  Rig rig;
  rig.first->external = "198.51.100.7";
  rig.first->renewals = false;
  rig.mapping->Start(kPort);
  QTRY_COMPARE_WITH_TIMEOUT(rig.mapped.count(), 1, kWait);
  rig.clock->Advance(seconds(1800));
  QTRY_COMPARE_WITH_TIMEOUT(rig.failed.count(), 1, kWait);
  QVERIFY(!rig.mapping->IsMapped());
  QVERIFY(rig.mapping->ExternalAddress().isEmpty());
  // A refused renewal leaves the fake's holds set; only Unmap clears it. This therefore shows that
  // the mapping removed the old forwarding, and it waits because that call runs on a worker.
  QTRY_VERIFY_WITH_TIMEOUT(!rig.first->Holds(), kWait);
  QVERIFY(!rig.clock->NextDue());
}

// In phase 0 only the two discoveries are answered, as no mapping is asked for. In phases 1 and 2
// the mapping and its removal make it 4.
void TestPortMapping::stop_data() {
  QTest::addColumn<int>("phase");    // 0 asking who is there, 1 asking to forward, 2 forwarded
  QTest::addColumn<int>("answers");  // all the workers post until the router holds nothing
  QTest::newRow("while asking which routers there are") << 0 << 2;
  QTest::newRow("while asking to forward") << 1 << 4;
  QTest::newRow("once forwarded") << 2 << 4;
}

void TestPortMapping::stop() {
  QFETCH(int, phase);
  QFETCH(int, answers);
  Rig rig;
  rig.first->external = "198.51.100.7";
  rig.first->holdDiscover = phase == 0;
  rig.first->holdMap = phase == 1;
  rig.mapping->Start(kPort);
  // Once both discoveries are handled, the first router has been asked to forward, and that call
  // is the one held.
  if (phase == 1) QTRY_COMPARE_WITH_TIMEOUT(rig.answers.handled, 2, kWait);
  if (phase == 2) QTRY_COMPARE_WITH_TIMEOUT(rig.mapped.count(), 1, kWait);

  QElapsedTimer stopping;
  stopping.start();
  rig.mapping->Stop();
  // A held call is held for many seconds: Stop did not wait for it.
  QVERIFY(stopping.elapsed() < 1000);
  QVERIFY(!rig.mapping->IsMapped());
  rig.first->Release();

  // Waiting for Holds() to be false would not do: in phase 1 it is false before the grant as well.
  // The count is reached only after the removal.
  QTRY_COMPARE_WITH_TIMEOUT(rig.answers.handled, answers, kWait);
  QVERIFY(!rig.first->Holds());
  // In phase 1 the grant comes after Stop: it is never announced as Mapped, yet it is removed and
  // Removed is sent.
  QCOMPARE(rig.removed.count(), phase == 0 ? 0 : 1);
  QCOMPARE(rig.mapped.count(), phase == 2 ? 1 : 0);
  rig.End();
  QCOMPARE(rig.first->Maps(), phase == 0 ? 0 : 1);
  QVERIFY(!rig.first->Holds());
  QCOMPARE(rig.second->Maps(), 0);
}

void TestPortMapping::endRemoves_data() {
  QTest::addColumn<bool>("inFlight");
  QTest::newRow("a forwarding held") << false;
  QTest::newRow("a forwarding asked for, granted during the end") << true;
}

void TestPortMapping::endRemoves() {
  QFETCH(bool, inFlight);
  Rig rig;
  rig.first->external = "198.51.100.7";
  rig.first->holdMap = inFlight;
  rig.mapping->Start(kPort);
  if (inFlight) {
    QTRY_COMPARE_WITH_TIMEOUT(rig.answers.handled, 2, kWait);
  } else {
    QTRY_COMPARE_WITH_TIMEOUT(rig.mapped.count(), 1, kWait);
  }
  // The router answers while the program is ending.
  std::thread router([script = rig.first, inFlight] {
    // The release has to come from another thread, because End() keeps this one waiting for the
    // held call. The script is captured as a shared pointer, so the thread does not touch the Rig.
    if (!inFlight) return;
    std::this_thread::sleep_for(milliseconds(200));
    script->Release();
  });
  rig.End();
  router.join();
  // One mapping was granted and nothing is left, so the removal ran after the grant even when that
  // came during the end.
  QCOMPARE(rig.first->Maps(), 1);
  QVERIFY(!rig.first->Holds());
}

void TestPortMapping::pinhole() {
  Rig rig;
  rig.wall->external = "";  // a firewall answers
  const QHostAddress global("2001:db8:1::10");
  rig.mapping->OpenPinhole(global, kPort);
  QTRY_COMPARE_WITH_TIMEOUT(rig.pinholeOpened.count(), 1, kWait);
  QCOMPARE(rig.pinholeOpened.at(0).at(0).toString(), global.toString());
  QVERIFY(rig.mapping->IsPinholeOpen());
  QVERIFY(rig.wall->Holds());
  // Half of the 3600 seconds granted by default, the same rule as for a forwarding.
  QCOMPARE(rig.UntilNextTimer(), milliseconds(1800000));
  rig.clock->Advance(seconds(1800));
  // The firewall counts Open and Renew together, so 2 means one opening and one renewal.
  QTRY_COMPARE_WITH_TIMEOUT(rig.wall->Maps(), 2, kWait);
  QTRY_COMPARE_WITH_TIMEOUT(rig.answers.handled, 2, kWait);
  QCOMPARE(rig.UntilNextTimer(), milliseconds(1800000));

  rig.mapping->Stop();
  QVERIFY(!rig.mapping->IsPinholeOpen());
  // IsPinholeOpen() is false as soon as Stop returns, but the firewall is closed on a worker, so
  // the signal is waited for before Holds() is read.
  QTRY_COMPARE_WITH_TIMEOUT(rig.pinholeClosed.count(), 1, kWait);
  QVERIFY(!rig.wall->Holds());
  QCOMPARE(rig.pinholeFailed.count(), 0);
  // The IPv4 forwarding was never asked for.
  QCOMPARE(rig.first->Discoveries() + rig.second->Discoveries(), 0);
  QCOMPARE(rig.removed.count(), 0);
}

void TestPortMapping::pinholeStoppedWhileOpening() {
  Rig rig;
  rig.wall->external = "";
  rig.wall->holdMap = true;
  rig.mapping->OpenPinhole(QHostAddress("2001:db8:1::10"), kPort);
  // Discoveries() goes up before Open is reached, so Stop may come just ahead of the held call.
  // Open is still made, as Maps() shows below, and what it granted is closed without PinholeOpened
  // being sent.
  QTRY_COMPARE_WITH_TIMEOUT(rig.wall->Discoveries(), 1, kWait);
  rig.mapping->Stop();
  rig.wall->Release();
  QTRY_COMPARE_WITH_TIMEOUT(rig.pinholeClosed.count(), 1, kWait);
  QCOMPARE(rig.wall->Maps(), 1);
  QVERIFY(!rig.wall->Holds());
  QCOMPARE(rig.pinholeOpened.count(), 0);
  QVERIFY(!rig.mapping->IsPinholeOpen());
}

void TestPortMapping::pinholeRefused() {
  Rig rig;
  rig.wall->external = "";
  rig.wall->granted.reset();
  rig.mapping->OpenPinhole(QHostAddress("2001:db8:1::10"), kPort);
  QTRY_COMPARE_WITH_TIMEOUT(rig.pinholeFailed.count(), 1, kWait);
  QCOMPARE(rig.pinholeOpened.count(), 0);
  QVERIFY(!rig.mapping->IsPinholeOpen());
  // Nothing was granted, so no renewal may be pending.
  QVERIFY(!rig.clock->NextDue());
}

// Provides a main with a QCoreApplication and no GUI; its event loop is what delivers the workers'
// answers during the waits.
QTEST_GUILESS_MAIN(TestPortMapping)
#include "test_port_mapping.moc"
