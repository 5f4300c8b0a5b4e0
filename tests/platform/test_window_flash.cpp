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
    w.FlashWindow(5, 40);
    QCOMPARE(w.FlashCount(), 5);
    QCOMPARE(w.FlashesPending(), 4);
    QElapsedTimer t;
    t.start();
    QTRY_COMPARE_WITH_TIMEOUT(w.FlashesPending(), 0, 2000);
    // Four further flashes, one per interval: not all at once.
    QVERIFY(t.elapsed() >= 4 * 40 - 20);
  }

  void aNewRequestRestartsTheCount() {
    platform::ClientWindow w;
    w.FlashWindow(5, 10000);
    w.FlashWindow(3, 10000);
    QCOMPARE(w.FlashCount(), 8);
    QCOMPARE(w.FlashesPending(), 2);
    w.FlashWindow(0, 10000);
    QCOMPARE(w.FlashesPending(), 0);
  }
};

QTEST_MAIN(TestWindowFlash)
#include "test_window_flash.moc"
