// SPDX-License-Identifier: GPL-3.0-or-later
// How a server found on the LAN is shown to the player and which address a
// connect takes.

#include <QtTest>

#include "lan/found_server.h"

// Checks a FoundServer filled in by hand, with no browsing involved: shown_data() gives a service
// name, an address list and the two strings expected, and Qt Test runs shown() once per row to
// compare them with DisplayName() and Address().
class TestFoundServer : public QObject {
  Q_OBJECT

 private slots:
  void shown_data();
  void shown();
};

void TestFoundServer::shown_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QStringList>("addresses");
  QTest::addColumn<QString>("display");
  QTest::addColumn<QString>("address");
  QTest::newRow("one address") << "hosta" << QStringList{"192.168.50.1"}
                               << QString::fromUtf8("hosta（192.168.50.1）") << "192.168.50.1";
  // Both results take the first entry; the second shows up in neither.
  QTest::newRow("the first of two")
      << "hosta #2" << QStringList{"192.168.50.1", "fe80::1%eth0"}
      << QString::fromUtf8("hosta #2（192.168.50.1）") << "192.168.50.1";
  QTest::newRow("Japanese name") << QString::fromUtf8("太郎のPC") << QStringList{"fe80::1%eth0"}
                                 << QString::fromUtf8("太郎のPC（fe80::1%eth0）") << "fe80::1%eth0";
  // With no address the name stands alone, without empty brackets. QCOMPARE takes a null and an
  // empty QString as equal.
  QTest::newRow("no address yet") << "hosta" << QStringList{} << "hosta" << QString();
  // Single control characters go, not whole escape sequences: ESC, CR, DEL and TAB are dropped,
  // but the printable "[2J" after ESC stays, which leaves "ho[2Jstab".
  QTest::newRow("control characters in the name")
      << QStringLiteral("ho\x1b[2Jst\ra\x7f\tb") << QStringList{"192.168.50.1"}
      << QString::fromUtf8("ho[2Jstab（192.168.50.1）") << "192.168.50.1";
}

void TestFoundServer::shown() {
  QFETCH(QString, name);
  QFETCH(QStringList, addresses);
  QFETCH(QString, display);
  QFETCH(QString, address);
  lan::FoundServer server;
  server.serviceName = name;
  // Host name and port are in no expected string, so a display that used either would fail here.
  server.hostName = QStringLiteral("hosta.local");
  server.addresses = addresses;
  server.port = 8000;
  QCOMPARE(server.DisplayName(), display);
  QCOMPARE(server.Address(), address);
}

QTEST_GUILESS_MAIN(TestFoundServer)
#include "test_found_server.moc"
