// The wire encoding and the cutting of a connection's bytes into messages,
// fed with receipts split and merged in every way that matters.
#include <QRandomGenerator>
#include <QtTest>

#include "net/message_framer.h"

using net::MessageFramer;

namespace {

using Receipts = QList<QByteArray>;

QByteArray U(const QString& text) { return net::EncodeUtf16Le(text); }

const QString kAck = QString::fromUtf16(net::kAckMessage);
const QString kPass = QString::fromUtf16(net::kPassMessage);
const QString kResign = QString::fromUtf16(net::kResignMessage);

// A position message as the game sends it: 191 characters of board.
QString PositionMessage(int move) {
  QStringList cells;
  for (int k = 0; k < 64; ++k) cells << (k == 0 ? "00" : k == 63 ? "01" : "02");
  return "SYOUGI_MSG2:" + cells.join(',') + ": " + QString::number(move);
}

QStringList FeedAll(MessageFramer& f, const Receipts& receipts) {
  QStringList out;
  for (const QByteArray& r : receipts) out += f.Feed(r);
  return out;
}

}  // namespace

class FramerTest : public QObject {
  Q_OBJECT

 private slots:
  void encodesLittleEndianWithoutMark_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ascii") << "S:" << QByteArray("S\0:\0", 4);
    QTest::newRow("kanji") << QString::fromUtf8("投") << QByteArray("\x95\x62", 2);
    QTest::newRow("fullwidth colon") << QString::fromUtf8("：") << QByteArray("\x1a\xff", 2);
    QTest::newRow("surrogate pair") << QString::fromUtf8("😀") << QByteArray("\x3d\xd8\x00\xde", 4);
  }
  void encodesLittleEndianWithoutMark() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(net::EncodeUtf16Le(text), bytes);
    QCOMPARE(net::DecodeUtf16Le(bytes), text);
  }

  void decodingDropsAnOddLastByte() {
    const QByteArray full(1999, 'a');
    const QString text = net::DecodeUtf16Le(full);
    QCOMPARE(text.size(), 999);
    QCOMPARE(text, QString(999, QChar(0x6161)));
  }

  void cutsReceiptsIntoMessages_data() {
    QTest::addColumn<Receipts>("receipts");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("pending");

    const QString pos5 = PositionMessage(5);
    const QString pos12 = PositionMessage(12);
    const QString chat512 = "SYOUGI_MSG4:" + QString(500, QChar(0x3042));
    const QString units1000 = "SYOUGI_MSG4:" + QString(988, 'x');
    const QString units1001 = units1000 + 'x';
    const QByteArray chatBytes = U("SYOUGI_MSG6:a");

    QTest::newRow("one message") << Receipts{U(kAck)} << QStringList{kAck} << 0;
    QTest::newRow("position then pass in one receipt")
        << Receipts{U(pos5 + kPass)} << QStringList{pos5, kPass} << 0;
    QTest::newRow("three in one receipt")
        << Receipts{U(kAck + "SYOUGI_MSG4:hi" + "SYOUGI_MSG6:yo")}
        << QStringList{kAck, "SYOUGI_MSG4:hi", "SYOUGI_MSG6:yo"} << 0;
    QTest::newRow("text before the first kind word stays with it")
        << Receipts{U("xxSYOUGI_MSG6:a" + kAck)} << QStringList{"xxSYOUGI_MSG6:a", kAck} << 0;
    QTest::newRow("kind word without colon does not cut")
        << Receipts{U("SYOUGI_MSG4:see SYOUGI_MSG3 now")}
        << QStringList{"SYOUGI_MSG4:see SYOUGI_MSG3 now"} << 0;
    QTest::newRow("no kind word at all") << Receipts{U("hello")} << QStringList{"hello"} << 0;
    QTest::newRow("whole 512-unit chat") << Receipts{U(chat512)} << QStringList{chat512} << 0;

    QTest::newRow("odd byte waits for its partner")
        << Receipts{U(kPass).left(7), U(kPass).mid(7)} << QStringList{kPass} << 0;
    QTest::newRow("odd byte after a complete message")
        << Receipts{U(kAck) + chatBytes.left(1)} << QStringList{kAck} << 1;
    QTest::newRow("odd byte then the rest")
        << Receipts{U(kAck) + chatBytes.left(1), chatBytes.mid(1)}
        << QStringList{kAck, "SYOUGI_MSG6:a"} << 0;
    QTest::newRow("1999 bytes: 999 units out, last byte waits")
        << Receipts{U("SYOUGI_MSG4:" + QString(987, 'y')) + "z"}
        << QStringList{"SYOUGI_MSG4:" + QString(987, 'y')} << 1;

    QTest::newRow("prefix of a kind word held") << Receipts{U("SYOUG")} << QStringList{} << 10;
    QTest::newRow("prefix of a kind word completed")
        << Receipts{U("SYOUG"), U("I_MSG6:ok")} << QStringList{"SYOUGI_MSG6:ok"} << 0;
    QTest::newRow("kind word without its colon yet")
        << Receipts{U("SYOUGI_MSG7"), U(":PASS")} << QStringList{kPass} << 0;
    QTest::newRow("prefix of the acknowledgement held")
        << Receipts{U("SYOUGI_MSG3:SEND"), U("_OK")} << QStringList{kAck} << 0;
    QTest::newRow("prefix of the resignation held")
        << Receipts{U(kResign.left(20)), U(kResign.mid(20))} << QStringList{kResign} << 0;
    QTest::newRow("prefix of the pass held")
        << Receipts{U("SYOUGI_MSG7:PA"), U("SS")} << QStringList{kPass} << 0;
    QTest::newRow("short position held")
        << Receipts{U(pos12.left(100)), U(pos12.mid(100))} << QStringList{pos12} << 0;
    QTest::newRow("position without its move number held")
        << Receipts{U(pos12.left(205))} << QStringList{} << 410;
    QTest::newRow("position out at its first digit")
        << Receipts{U(pos12.left(206)), U(pos12.mid(206))} << QStringList{pos12.left(206), "2"}
        << 0;
    QTest::newRow("next kind word begun after the acknowledgement")
        << Receipts{U(kAck + "SYOUGI_MS"), U("G4:hi")} << QStringList{kAck, "SYOUGI_MSG4:hi"} << 0;
    QTest::newRow("next kind word begun after a position")
        << Receipts{U(pos5 + "SYOUGI_MSG"), U("7:PASS")} << QStringList{pos5, kPass} << 0;
    QTest::newRow("free text is not held")
        << Receipts{U("SYOUGI_MSG4:hel"), U("lo")} << QStringList{"SYOUGI_MSG4:hel", "lo"} << 0;
    QTest::newRow("chat ending in S is not held")
        << Receipts{U("SYOUGI_MSG4:YES")} << QStringList{"SYOUGI_MSG4:YES"} << 0;
    QTest::newRow("held malformed position freed by the next message")
        << Receipts{U("SYOUGI_MSG2:abc"), U(kAck)} << QStringList{"SYOUGI_MSG2:abc", kAck} << 0;

    QTest::newRow("1000 units delivered") << Receipts{U(units1000)} << QStringList{units1000} << 0;
    QTest::newRow("1001 units dropped") << Receipts{U(units1001)} << QStringList{} << 0;
    QTest::newRow("oversize dropped, the next kept")
        << Receipts{U(units1001 + kAck)} << QStringList{kAck} << 0;
    QTest::newRow("held tail grown past 1000 dropped")
        << Receipts{U(pos12.left(100)), U(QString(999, 'a'))} << QStringList{} << 0;
  }
  void cutsReceiptsIntoMessages() {
    QFETCH(Receipts, receipts);
    QFETCH(QStringList, messages);
    QFETCH(int, pending);
    MessageFramer framer;
    QCOMPARE(FeedAll(framer, receipts), messages);
    QCOMPARE(framer.PendingBytes(), pending);
  }

  // Messages of known length come out whole wherever TCP cuts them.
  void everyCutOfKnownMessages() {
    const QString stream = PositionMessage(7) + kPass + kAck + kResign + PositionMessage(8);
    const QStringList expected = {PositionMessage(7), kPass, kAck, kResign, PositionMessage(8)};
    const QByteArray bytes = U(stream);
    for (int cut = 0; cut <= bytes.size(); ++cut) {
      MessageFramer framer;
      const QStringList got = FeedAll(framer, {bytes.left(cut), bytes.mid(cut)});
      QVERIFY2(got == expected, qPrintable(QString("cut at byte %1").arg(cut)));
      QCOMPARE(framer.PendingBytes(), 0);
    }
    MessageFramer byteByByte;
    QStringList got;
    for (char b : bytes) got += byteByByte.Feed(QByteArray(1, b));
    QCOMPARE(got, expected);
  }

  void clearForgetsHeldBytes() {
    MessageFramer framer;
    QVERIFY(framer.Feed(U("SYOUGI_MSG7:PA") + "\x01").isEmpty());
    QVERIFY(framer.PendingBytes() > 0);
    framer.Clear();
    QCOMPARE(framer.PendingBytes(), 0);
    QCOMPARE(framer.Feed(U(kAck)), QStringList{kAck});
  }

  // Arbitrary bytes, laced with pieces of kind words, never give an empty
  // or oversize message and never pile up.
  void arbitraryBytes() {
    QRandomGenerator rng(20240607);
    const QByteArray pieces[] = {
        U("SYOUGI_MSG"), U("2:"),  U("3:"),          U("7:"),
        U(":"),          U(": 1"), U(kAck.left(15)), U(PositionMessage(3).left(150))};
    MessageFramer framer;
    int delivered = 0;
    for (int round = 0; round < 2000; ++round) {
      QByteArray chunk;
      const int size = rng.bounded(1, 1999);
      while (chunk.size() < size) {
        if (rng.bounded(4) == 0) {
          chunk += pieces[rng.bounded(int(std::size(pieces)))];
        } else {
          chunk += char(rng.bounded(256));
        }
      }
      chunk.truncate(size);
      for (const QString& m : framer.Feed(chunk)) {
        QVERIFY(!m.isEmpty());
        QVERIFY(m.size() <= net::kMaxMessageUnits);
        ++delivered;
      }
      // At most one receipt's text before a held kind word, and what is held.
      QVERIFY(framer.PendingBytes() <= 1999 + 2 * (net::kShortestPosition + 12) + 1);
    }
    QVERIFY(delivered > 0);
  }
};

QTEST_GUILESS_MAIN(FramerTest)
#include "test_framer.moc"
