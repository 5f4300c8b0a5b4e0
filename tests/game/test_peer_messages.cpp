// SPDX-License-Identifier: GPL-3.0-or-later
// What the game makes of the peer's passes and of its texts the network
// cut. Passes that come while the pass notice is open, and those that
// waited behind it in the queue when it closed, open no box of their own
// and bring no picture to the window; every one is answered. A text shown
// as far as it had come is replaced by its whole where it stands, in the
// message line only while the line still shows its start. The game runs in
// fakes of its window on a clock the test moves; its bytes are handed in
// as receipts, without a socket.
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
  fakes::FakeClock* clock = new fakes::FakeClock;

  Receiver() {
    messaging.SetClock(std::unique_ptr<net::ReceiveClock>(clock));
    parts.State.Connected = true;
  }
};

}  // namespace

class PeerMessagesTest : public QObject {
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

  // A chat followed by zero bytes, cut in its text: its start and its
  // completion both without them, the line standing once in the history.
  void grownChatShownWithoutControls() {
    Receiver r;
    const QByteArray bytes = U("SYOUGI_MSG4:" + QString::fromUtf8("また明日")) +
                             QByteArray(40, '\0') + U(QString::fromUtf8("ね"));
    r.messaging.InjectReceipt(bytes.left(30));
    QCOMPARE(r.view.messageLine, QString::fromUtf8("また明"));
    r.messaging.InjectReceipt(bytes.mid(30));
    r.clock->Advance(2 * net::kHoldMs);
    QCOMPARE(r.view.messageLine, QString::fromUtf8("また明日ね"));
    QCOMPARE(r.view.history, QStringList{QString::fromUtf8("また明日ね")});
    QCOMPARE(r.messaging.Acknowledgements(), 1);
  }

  // What the player typed since the start came stays in the message line;
  // the history has the line whole all the same, also when it grows twice.
  void grownLineKeepsWhatThePlayerTyped_data() {
    QTest::addColumn<QList<int>>("cuts");
    QTest::newRow("grown once") << QList<int>{30};
    QTest::newRow("grown twice") << QList<int>{30, 34};
  }
  void grownLineKeepsWhatThePlayerTyped() {
    QFETCH(QList<int>, cuts);
    Receiver r;
    const QByteArray bytes = U("SYOUGI_MSG4:" + QString::fromUtf8("長い話の続き"));
    r.messaging.InjectReceipt(bytes.left(cuts.front()));
    r.view.messageLine = QString::fromUtf8("入力中");
    cuts << int(bytes.size());
    for (qsizetype i = 1; i < cuts.size(); ++i) {
      r.messaging.InjectReceipt(bytes.mid(cuts[i - 1], cuts[i] - cuts[i - 1]));
    }
    r.clock->Advance(2 * net::kHoldMs);
    QCOMPARE(r.view.messageLine, QString::fromUtf8("入力中"));
    QCOMPARE(r.view.history, QStringList{QString::fromUtf8("長い話の続き")});
    QCOMPARE(r.messaging.Acknowledgements(), 1);
  }

  // Grown twice in the line: each time it stands whole so far, once.
  void lineGrownTwiceStandsOnce() {
    Receiver r;
    const QByteArray bytes = U("SYOUGI_MSG4:" + QString::fromUtf8("三つに切れた話"));
    r.messaging.InjectReceipt(bytes.left(30));
    QCOMPARE(r.view.messageLine, QString::fromUtf8("三つに"));
    r.messaging.InjectReceipt(bytes.mid(30, 4));
    QCOMPARE(r.view.messageLine, QString::fromUtf8("三つに切れ"));
    r.messaging.InjectReceipt(bytes.mid(34));
    r.clock->Advance(2 * net::kHoldMs);
    QCOMPARE(r.view.messageLine, QString::fromUtf8("三つに切れた話"));
    QCOMPARE(r.view.history, QStringList{QString::fromUtf8("三つに切れた話")});
  }
};

QTEST_MAIN(PeerMessagesTest)
#include "test_peer_messages.moc"
