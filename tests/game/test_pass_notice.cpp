// SPDX-License-Identifier: GPL-3.0-or-later
// What the peer's pass notice covers: passes that come while it is open,
// and those that waited behind it in the queue when it closed, open no box
// of their own and bring no picture to the window; every one is answered.
// The game runs in fakes of its window; its bytes are handed in as
// receipts, without a socket.
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <utility>

#include "fakes/fake_clock.h"
#include "fakes/fake_game_view.h"
#include "game/game.h"
#include "game/game_parts.h"
#include "net/message_framer.h"

namespace {

const QString kPass = QString::fromUtf16(net::kPassMessage);

QByteArray U(const QString& text) { return net::EncodeUtf16Le(text); }

struct Receiver {
  QTemporaryDir dir;
  fakes::FakeView view;
  fakes::FakeHost host;
  game::Game game{host, view, dir.path(), [](const QString&) { return false; }};
  game::Parts& parts = game::PartsOf(game);
  net::Messaging& messaging = parts.Messaging;

  Receiver() {
    messaging.SetClock(std::make_unique<fakes::FakeClock>());
    parts.State.Connected = true;
  }
};

}  // namespace

class PassNoticeTest : public QObject {
  Q_OBJECT

 private slots:
  // `first` comes, `whileOpen` comes while the first notice is open, and
  // `after` once everything before has been handled.
  void passesCoveredByTheNotice_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("whileOpen");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("boxes");  // each with the presents before it
    QTest::addColumn<int>("presents");
    QTest::addColumn<int>("answers");
    const QString box = QString::fromUtf8("PASSです。@");
    QTest::newRow("one pass") << kPass << "" << "" << QStringList{box + "0"} << 1 << 1;
    QTest::newRow("passes while it is open")
        << kPass << kPass.repeated(3) << "" << QStringList{box + "0"} << 1 << 4;
    QTest::newRow("passes behind it in the queue")
        << kPass.repeated(4) << "" << "" << QStringList{box + "0"} << 1 << 4;
    QTest::newRow("a text behind it is shown")
        << kPass + "SYOUGI_MSG6:a" + QString::fromUtf16(net::kAckMessage) << "" << ""
        << QStringList{box + "0"} << 2 << 2;
    QTest::newRow("a pass after the queue ran dry opens its own")
        << kPass.repeated(2) << "" << kPass << QStringList{box + "0", box + "1"} << 2 << 3;
    QTest::newRow("a pass after one while open")
        << kPass << kPass << kPass << QStringList{box + "0", box + "1"} << 2 << 3;
  }
  void passesCoveredByTheNotice() {
    QFETCH(QString, first);
    QFETCH(QString, whileOpen);
    QFETCH(QString, after);
    Receiver r;
    bool opened = false;
    r.host.whileBoxOpen = [&] {
      if (std::exchange(opened, true) || whileOpen.isEmpty()) return;
      r.messaging.InjectReceipt(U(whileOpen));
    };
    // Each receipt is handled whole before InjectReceipt returns: on the
    // test's clock no slice of the queue ever runs out.
    r.messaging.InjectReceipt(U(first));
    QVERIFY(!r.messaging.Holding());
    if (!after.isEmpty()) r.messaging.InjectReceipt(U(after));
    QTEST(r.host.boxes, "boxes");
    QTEST(r.host.presents, "presents");
    QTEST(r.messaging.Acknowledgements(), "answers");
  }
};

QTEST_MAIN(PassNoticeTest)
#include "test_pass_notice.moc"
