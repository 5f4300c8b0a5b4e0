// SPDX-License-Identifier: GPL-3.0-or-later
// What the peer's texts show: without the control characters a hostile
// peer pads them with, and, under a flood of long chat lines cut by the
// network anywhere, every line answered once and shown once, whole, with
// the receive path taking its slices and its waits as in the game. The
// game runs in fakes of its window on a clock the test moves; its bytes
// are handed in as receipts, without a socket.
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

#include "fakes/fake_clock.h"
#include "fakes/fake_game_view.h"
#include "fakes/forwarding_handler.h"
#include "game/game.h"
#include "game/game_parts.h"
#include "game/peer_messages.h"

namespace {

QByteArray U(const QString& text) { return net::EncodeUtf16Le(text); }

// The game's own handler, with time going on while each message is handled,
// as it does in a window that draws: a flood then runs into the slices that
// give the event loop its turn.
class BusyHandler : public fakes::ForwardingHandler {
 public:
  BusyHandler(net::MessageHandler& inner, fakes::FakeClock& clock)
      : ForwardingHandler(inner), clock_(clock) {}

  void OnChat(const net::ChatMessage& message) override {
    clock_.PassWhileBusy(1);
    ForwardingHandler::OnChat(message);
  }
  void OnCanned(const net::CannedMessage& message) override {
    clock_.PassWhileBusy(1);
    ForwardingHandler::OnCanned(message);
  }

 private:
  fakes::FakeClock& clock_;
};

// One copy of the game in fakes of its window, connected to nothing.
struct Receiver {
  QTemporaryDir dir;
  fakes::FakeView view;
  fakes::FakeHost host;
  game::Game game{host, view, dir.path(), [](const QString&) { return false; }};
  game::Parts& parts = game::PartsOf(game);
  net::Messaging& messaging = parts.Messaging;
  fakes::FakeClock* clock = new fakes::FakeClock;
  BusyHandler busy{parts.Received, *clock};

  Receiver() {
    messaging.SetClock(std::unique_ptr<net::ReceiveClock>(clock));
    messaging.SetHandler(busy);
    parts.State.Connected = true;
  }
};

// Line `number` of a flood: its kind word, its number and letters up to
// `units` in all.
QString FloodLine(int number, int units) {
  const QString head = "SYOUGI_MSG4:" + QString::number(number) + QChar(0x3000);
  return head + QString(units - head.size(), QChar(0x4E00 + number % 500));
}

// The byte offsets at which the network cut a send of `lines`: inside the
// kind word of a line, in its text, right at its start, a byte after; and
// now and then so far on that one receipt holds hundreds of lines.
QList<qsizetype> Cuts(const QStringList& lines, uint32_t seed) {
  QRandomGenerator rng(seed);
  QList<qsizetype> cuts;
  qsizetype start = 0;
  qsizetype next = 0;
  for (const QString& line : lines) {
    const qsizetype size = 2 * line.size();
    if (start >= next) {
      const qsizetype within[] = {1, 2, 11, 23, 24, 25, size / 2, size - 1};
      cuts << start + within[rng.bounded(int(std::size(within)))];
      // Mostly a few lines on, sometimes a long way.
      next = cuts.last() + (rng.bounded(8) == 0 ? 400 * size : rng.bounded(1, 6) * size);
    }
    start += size;
  }
  return cuts;
}

}  // namespace

class PeerTextsTest : public QObject {
  Q_OBJECT

 private slots:
  void peerTextLeavesOutControls_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QString::fromUtf8("こんにちは") << QString::fromUtf8("こんにちは");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("trailing zeros") << QString::fromUtf8("次は") + QString(5, QChar(0))
                                    << QString::fromUtf8("次は");
    QTest::newRow("only zeros") << QString(3, QChar(0)) << QString();
    QTest::newRow("every other C0 control and DEL")
        << "a" + QString(QChar(0x01)) + "b" + QChar(0x08) + QChar(0x0B) + QChar(0x0C) +
               QChar(0x1B) + "c" + QChar(0x1F) + QChar(0x7F) + "d"
        << "abcd";
    QTest::newRow("tab and line ends stay, as the message line shows them")
        << "a\tb\r\nc\nd\re" << "a\tb\r\nc\nd\re";
    QTest::newRow("the first printable character and the last control")
        << QString(QChar(0x20)) + QChar(0x1F) + "~" + QChar(0x7F) << " ~";
    // Only those: C1 controls, the separators and the rest stand as sent.
    QTest::newRow("not C1, separators or fullwidth")
        << QString(QChar(0x80)) + QChar(0x9F) + QChar(0x2028) + QChar(0x3000) + "：" + QChar(0xFEFF)
        << QString(QChar(0x80)) + QChar(0x9F) + QChar(0x2028) + QChar(0x3000) + "：" +
               QChar(0xFEFF);
    const QString pair = QString::fromUtf8("\U0002000B");
    QTest::newRow("surrogate pairs kept whole") << QChar(0) + pair + QChar(0) << pair;
  }
  void peerTextLeavesOutControls() {
    QFETCH(QString, text);
    QTEST(game::PeerText(text), "shown");
  }

  // Each kind of text the peer sends, as received, and what the message
  // line and the boxes then show.
  void receivedTextsShownWithoutControls_data() {
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("boxes");
    const QString z(QChar(0));
    const QStringList none;
    QTest::newRow("chat") << "SYOUGI_MSG4:" + z + QString::fromUtf8("よろ") + z + "\x01しく"
                          << QString::fromUtf8("よろしく") << none;
    QTest::newRow("canned") << "SYOUGI_MSG6:" + QString::fromUtf8("強いですね。") + "\x1b\x7f"
                            << QString::fromUtf8("強いですね。") << none;
    QTest::newRow("strength") << "SYOUGI_MSG6:\x07" + QString::fromUtf8("私の強さは上級クラスです。")
                              << QString::fromUtf8("私の強さは上級クラスです。") << none;
    QTest::newRow("resignation")
        << "SYOUGI_MSG5:" + QString::fromUtf8("投了です。") + z + QString::fromUtf8("あなたの勝ち")
        << QString::fromUtf8("投了です。あなたの勝ち") << none;
    QTest::newRow("pass and its notice") << "SYOUGI_MSG7:PA" + z + "SS\x02"
                                         << "PASS" << QStringList{QString::fromUtf8("PASSです。")};
  }
  void receivedTextsShownWithoutControls() {
    QFETCH(QString, received);
    Receiver r;
    r.messaging.MsgDispatch(received);
    QTEST(r.view.messageLine, "line");
    QStringList boxes;
    for (const QString& box : r.host.boxes) boxes << box.left(box.lastIndexOf('@'));
    QTEST(boxes, "boxes");
  }

  // Sends of hundreds of lines of 980 to 1000 units, each cut by the
  // network into receipts that end anywhere, also inside a kind word: every
  // line is answered once and stands once, whole, in the order sent.
  void floodOfLongLinesInCutReceipts_data() {
    QTest::addColumn<uint32_t>("seed");
    QTest::newRow("cuts of seed 1") << 1u;
    QTest::newRow("cuts of seed 2") << 2u;
  }
  void floodOfLongLinesInCutReceipts() {
    QFETCH(uint32_t, seed);
    constexpr int kSends = 4;
    constexpr int kLinesPerSend = 500;
    Receiver r;
    QStringList payloads;
    QList<qsizetype> starts;  // of each line, in the bytes of all sends
    QByteArray all;
    QList<qsizetype> cuts;
    int number = 1;
    for (int send = 0; send < kSends; ++send) {
      QStringList lines;
      for (int k = 0; k < kLinesPerSend; ++k, ++number) {
        lines << FloodLine(number, 980 + number % 21);
        payloads << lines.last().mid(12);
      }
      for (qsizetype cut : Cuts(lines, seed * 100 + send)) cuts << all.size() + cut;
      for (const QString& line : lines) {
        starts << all.size();
        all += U(line);
      }
      cuts << all.size();  // where the send ends
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    QVERIFY(cuts.size() > 2 * kSends);

    qsizetype from = 0;
    bool sliced = false;  // the event loop had its turn within a receipt
    for (qsizetype to : cuts) {
      r.messaging.InjectReceipt(all.mid(from, to - from));
      from = to;
      // Every line whose kind word has come is answered, once its turn in
      // the queue has come round.
      const int begun = int(std::count_if(starts.cbegin(), starts.cend(),
                                          [to](qsizetype s) { return s + 24 <= to; }));
      sliced = sliced || r.messaging.Acknowledgements() < begun;
      QVERIFY2(QTest::qWaitFor([&r, begun] { return r.messaging.Acknowledgements() >= begun; },
                               5000),
               qPrintable(QString("answers %1 of %2 by byte %3")
                              .arg(r.messaging.Acknowledgements())
                              .arg(begun)
                              .arg(to)));
      QCOMPARE(r.messaging.Acknowledgements(), begun);
    }
    r.clock->Advance(2 * net::kHoldMs);
    QCOMPARE(r.messaging.Acknowledgements(), int(payloads.size()));
    // Not one lost, doubled or cut short: a line and its completion stand
    // as one.
    QCOMPARE(r.view.history.size(), payloads.size());
    for (qsizetype k = 0; k < payloads.size(); ++k) {
      if (r.view.history[k] != payloads[k]) {
        QFAIL(qPrintable(QString("line %1 stands as %2 units: %3…")
                             .arg(k + 1)
                             .arg(r.view.history[k].size())
                             .arg(r.view.history[k].left(8))));
      }
    }
    QVERIFY(sliced);
    QVERIFY(r.view.grown > 0);
    QCOMPARE(r.view.messageLine, payloads.last());
    QCOMPARE(r.messaging.HeldBytes(), 0);
  }
};

QTEST_MAIN(PeerTextsTest)
#include "test_peer_texts.moc"
