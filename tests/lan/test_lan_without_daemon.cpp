// SPDX-License-Identifier: GPL-3.0-or-later
// Browsing and announcing on a machine where avahi cannot be reached: no
// system bus at all, or a bus with no avahi-daemon on it. Each call returns
// at once, nothing is found or fails, and the browser prints the reason
// once; the announcer beside it keeps quiet.

#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>

#include "lan/server_announcer.h"
#include "lan/server_browser.h"

namespace {

constexpr int kPromptMsec = 2000;

QStringList* printed = nullptr;

void Collect(QtMsgType, const QMessageLogContext&, const QString& text) {
  if (printed) printed->append(text);
}

// A private bus of the system kind with nothing on it, as a machine has
// whose avahi-daemon is not running.
const char kBusConfig[] =
    "<busconfig>\n"
    "  <type>system</type>\n"
    "  <listen>unix:path=%1</listen>\n"
    "  <auth>EXTERNAL</auth>\n"
    "  <policy context=\"default\">\n"
    "    <allow user=\"*\"/> <allow own=\"*\"/> <allow send_destination=\"*\"/>\n"
    "    <allow receive_sender=\"*\"/>\n"
    "  </policy>\n"
    "</busconfig>\n";

}  // namespace

class TestLanWithoutDaemon : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void noBus();
  void busWithoutDaemon();

 private:
  bool StartBus();

  QTemporaryDir dir_;
  QProcess bus_;
  QStringList messages_;
  QtMessageHandler previous_ = nullptr;
};

// libdbus reads the bus's address once in a process: the bus is always to
// be found at one path, where nothing listens until a test starts it.
void TestLanWithoutDaemon::initTestCase() {
  QVERIFY(dir_.isValid());
  qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + dir_.filePath("bus").toUtf8());
}

void TestLanWithoutDaemon::init() {
  messages_.clear();
  printed = &messages_;
  previous_ = qInstallMessageHandler(Collect);
}

void TestLanWithoutDaemon::cleanup() {
  qInstallMessageHandler(previous_);
  printed = nullptr;
  if (bus_.state() != QProcess::NotRunning) {
    bus_.kill();
    bus_.waitForFinished(kPromptMsec);
  }
}

bool TestLanWithoutDaemon::StartBus() {
  const QString socket = dir_.filePath("bus");
  QFile config(dir_.filePath("bus.conf"));
  if (!config.open(QIODevice::WriteOnly)) return false;
  config.write(QString::fromLatin1(kBusConfig).arg(socket).toUtf8());
  config.close();
  bus_.start(QStringLiteral("dbus-daemon"),
             {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
              QStringLiteral("--nopidfile"), QStringLiteral("--print-address")});
  if (!bus_.waitForStarted(kPromptMsec)) return false;
  // It prints its address once it listens.
  for (int i = 0; i < 10 && !bus_.canReadLine(); ++i) bus_.waitForReadyRead(500);
  return bus_.canReadLine();
}

void TestLanWithoutDaemon::noBus() {
  lan::ServerBrowser browser;
  lan::ServerAnnouncer announcer;
  QElapsedTimer took;
  took.start();
  QVERIFY(!browser.Start());
  QVERIFY(!announcer.Publish(QStringLiteral("myoruto-test")));
  QVERIFY(took.elapsed() < kPromptMsec);
  browser.Stop();
  QVERIFY(!browser.Start());
  QCoreApplication::processEvents();
  QVERIFY(browser.Servers().isEmpty());
  QVERIFY(announcer.PublishedName().isEmpty());
  // Once, however often it was tried.
  QCOMPARE(messages_.size(), 1);
  QVERIFY2(messages_.first().contains(QLatin1String("D-Bus")), qPrintable(messages_.first()));
}

void TestLanWithoutDaemon::busWithoutDaemon() {
  if (!StartBus()) QSKIP("dbus-daemon could not be started (package dbus-daemon)");
  lan::ServerBrowser browser;
  lan::ServerAnnouncer announcer;
  QElapsedTimer took;
  took.start();
  QVERIFY2(browser.Start(), qPrintable(messages_.join(QLatin1Char('\n'))));
  QVERIFY2(announcer.Publish(QString()), qPrintable(messages_.join(QLatin1Char('\n'))));
  QVERIFY(took.elapsed() < kPromptMsec);
  // Told that the daemon is not there, and that the client waits for it.
  QTRY_COMPARE_WITH_TIMEOUT(messages_.size(), 1, kPromptMsec);
  QVERIFY2(messages_.first().contains(QLatin1String("not running")), qPrintable(messages_.first()));
  QVERIFY(browser.Servers().isEmpty());
  QVERIFY(announcer.PublishedName().isEmpty());
  announcer.Withdraw();
  browser.Stop();
  QCOMPARE(messages_.size(), 1);
}

QTEST_GUILESS_MAIN(TestLanWithoutDaemon)
#include "test_lan_without_daemon.moc"
