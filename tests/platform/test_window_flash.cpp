// SPDX-License-Identifier: GPL-3.0-or-later
// A window flash is a bounded number of alerts that ends by itself.
#include <QElapsedTimer>
#include <QtTest>

#include "platform/client_window.h"

class TestWindowFlash : public QObject {
  Q_OBJECT
 private slots:
  void endsAfterItsCount() {
    platform::ClientWindow w;
    w.resize(100, 100);
    w.show();
    QList<int> alerts;
    w.SetAlert([&](int ms) { alerts << ms; });
    w.FlashWindow(5, 40);
    QCOMPARE(alerts, QList<int>{20});
    QCOMPARE(w.FlashesPending(), 4);
    QElapsedTimer t;
    t.start();
    QTRY_COMPARE_WITH_TIMEOUT(w.FlashesPending(), 0, 2000);
    // Four further flashes, one per interval: not all at once.
    QVERIFY(t.elapsed() >= 4 * 40 - 20);
    QCOMPARE(alerts, (QList<int>{20, 20, 20, 20, 20}));
    QVERIFY(!w.Flashing());  // and then it stops
  }

  void aNewRequestRestartsTheCount() {
    platform::ClientWindow w;
    int alerts = 0;
    w.SetAlert([&](int) { ++alerts; });
    w.FlashWindow(5, 10000);
    w.FlashWindow(3, 10000);
    QCOMPARE(alerts, 2);  // each request flashes at once
    QCOMPARE(w.FlashesPending(), 2);
    w.FlashWindow(0, 10000);
    QCOMPARE(w.FlashesPending(), 0);
    QVERIFY(!w.Flashing());
    QCOMPARE(alerts, 2);
  }
};

QTEST_MAIN(TestWindowFlash)
#include "test_window_flash.moc"
