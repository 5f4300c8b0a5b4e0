// SPDX-License-Identifier: GPL-3.0-or-later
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

constexpr int64_t kExpected = 12;  // the move number the receiver waits for

// A completion in a table: the whole text so far of the free text taken last.
QString Completed(const QString& text) { return "completed: " + text; }

// What the framer gave, in order: its messages, and each completion written
// as such; `texts` has each completion folded into the message it completes.
struct Log {
  QStringList entries;
  QStringList texts;

  void Add(const net::Framed& f, const QString& when = QString()) {
    if (!f.completed.isEmpty()) {
      entries << when + Completed(f.completed);
      // What it completes was taken last, and is what it begins with.
      if (texts.isEmpty() || !f.completed.startsWith(texts.last())) {
        texts << "<completion of nothing: " + f.completed + ">";
      } else {
        texts.last() = f.completed;
      }
    }
    for (const QString& m : f.messages) {
      entries << when + m;
      texts << m;
    }
  }
};

// The receipts one after another, then the wait for more runs out.
struct Taken {
  QStringList fed;   // what the receipts gave
  QStringList held;  // what the end of the wait gave
  QStringList texts;  // all of it, completions folded in
  int left = 0;      // bytes kept after that
};

// As the game asks, the number after that of the last position taken, or
// `expected` before any.
Taken FeedAll(MessageFramer& f, const Receipts& receipts, int64_t expected = kExpected) {
  Log log;
  for (const QByteArray& r : receipts) {
    const net::Framed framed = f.Feed(r, expected);
    log.Add(framed);
    for (const QString& m : framed.messages) {
      if (m.startsWith("SYOUGI_MSG2:")) expected = m.section(' ', -1).toLongLong() + 1;
    }
  }
  Taken t;
  t.fed = log.entries;
  log.Add(f.Expire(net::kHoldMs));
  t.held = log.entries.mid(t.fed.size());
  t.texts = log.texts;
  t.left = f.PendingBytes();
  return t;
}

QStringList Stream(MessageFramer& f, const Receipts& receipts, int64_t expected = kExpected) {
  return FeedAll(f, receipts, expected).texts;
}

// One receipt and the time it came.
struct Timed {
  int64_t at;
  QByteArray bytes;
};
using TimedReceipts = QList<Timed>;

// The move number of the first position in the joined samples: the next
// one has two digits.
constexpr int64_t kFirstJoined = 9;

// A sample of every kind of message the game sends; each position is
// numbered by Numbered.
QList<QPair<QString, QString>> Samples() {
  return {{"position", PositionMessage(0)},
          {"ack", kAck},
          {"chat", "SYOUGI_MSG4:" + QString::fromUtf8("今日は: よろしく")},
          {"resign", kResign},
          {"canned", "SYOUGI_MSG6:" + QString::fromUtf8("宜しくお願いします。")},
          {"strength", "SYOUGI_MSG6:" + QString::fromUtf8("私の強さは中級クラスです。")},
          {"pass", kPass}};
}

// The positions among `messages` numbered from kFirstJoined on, as a peer
// numbers them that moves while the receiver does not.
QStringList Numbered(QStringList messages) {
  int64_t move = kFirstJoined;
  for (QString& m : messages) {
    if (m.startsWith("SYOUGI_MSG2:")) m = PositionMessage(int(move++));
  }
  return messages;
}

// Chat line `number` of a flood, `units` long in all, kind word included.
QString FloodLine(int number, int units, const QString& kind = "SYOUGI_MSG4:") {
  const QString head = kind + QString::number(number) + ' ';
  return head + QString(units - head.size(), QChar(0x3042 + number % 80));
}

// Messages whose end the framer knows without the next kind word.
bool EndIsKnown(const QString& m) { return m.startsWith("SYOUGI_MSG2") || m == kAck || m == kResign || m == kPass; }

}  // namespace

Q_DECLARE_METATYPE(Timed)

class FramerTest : public QObject {
  Q_OBJECT

 private slots:
  // The table the framer, the dispatcher and the senders share: the words
  // the kinds are known by on the wire, in the order they are tried.
  void kindTable_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::newRow("none") << "SYOUGI_MSG8:x SYOUGI_MSG0:x" << int(net::MessageKind::None);
    QTest::newRow("unused") << "SYOUGI_MSG1:a,b" << int(net::MessageKind::Unused);
    QTest::newRow("position") << PositionMessage(3) << int(net::MessageKind::Position);
    QTest::newRow("ack") << kAck << int(net::MessageKind::Ack);
    QTest::newRow("chat") << "SYOUGI_MSG4:x" << int(net::MessageKind::Chat);
    QTest::newRow("resign") << kResign << int(net::MessageKind::Resign);
    QTest::newRow("canned") << "SYOUGI_MSG6:x" << int(net::MessageKind::Canned);
    QTest::newRow("pass") << kPass << int(net::MessageKind::Pass);
    // Found anywhere, and the lower digit wins whatever comes first.
    QTest::newRow("pass before ack") << kPass + kAck << int(net::MessageKind::Ack);
    QTest::newRow("inside text") << "abSYOUGI_MSG6:cd" << int(net::MessageKind::Canned);
  }
  void kindTable() {
    QFETCH(QString, text);
    QFETCH(int, kind);
    QCOMPARE(int(net::FindKind(text)), kind);
  }

  void kindWordsAndFixedTexts() {
    QCOMPARE(net::KindWord(net::MessageKind::Position), QStringLiteral("SYOUGI_MSG2"));
    QCOMPARE(net::KindPrefix(net::MessageKind::Chat), QStringLiteral("SYOUGI_MSG4:"));
    QCOMPARE(net::KindWord(net::MessageKind::None), QString());
    QCOMPARE(net::FixedMessage(net::MessageKind::Ack), QStringLiteral("SYOUGI_MSG3:SEND_OK"));
    QCOMPARE(net::FixedMessage(net::MessageKind::Pass), QStringLiteral("SYOUGI_MSG7:PASS"));
    QCOMPARE(net::FixedMessage(net::MessageKind::Resign),
             QString::fromUtf8("SYOUGI_MSG5:投了です。あなたの勝ちです。有り難うございました。"));
    QCOMPARE(net::FixedMessage(net::MessageKind::Canned), QString());
    for (const net::MessageKindInfo& info : net::kMessageKinds) {
      QCOMPARE(net::KindOfDigit(static_cast<char16_t>(info.digit)), info.kind);
      // Every fixed text starts with its own kind word and is of fixed length.
      if (info.fixedText != nullptr) {
        QVERIFY(net::FixedMessage(info.kind).startsWith(net::KindPrefix(info.kind)));
        QVERIFY(info.fixedLength);
      }
    }
    QCOMPARE(net::KindOfDigit(u'8'), net::MessageKind::None);
  }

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
    QTest::addColumn<QStringList>("fed");
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<int>("left");

    const QString pos4 = PositionMessage(4);
    const QString pos5 = PositionMessage(5);
    const QString pos12 = PositionMessage(12);
    const QString chat512 = "SYOUGI_MSG4:" + QString(500, QChar(0x3042));
    const QString units1000 = "SYOUGI_MSG4:" + QString(988, 'x');
    const QString units1001 = units1000 + 'x';
    const QByteArray chatBytes = U("SYOUGI_MSG6:a");
    const QByteArray zeros1590(1590, '\0');
    const QStringList none;

    QTest::newRow("one message") << Receipts{U(kAck)} << QStringList{kAck} << none << 0;
    QTest::newRow("position then pass in one receipt")
        << Receipts{U(pos5 + kPass)} << QStringList{pos5, kPass} << none << 0;
    QTest::newRow("three in one receipt, the free text last taken at once")
        << Receipts{U(kAck + "SYOUGI_MSG4:hi" + "SYOUGI_MSG6:yo")}
        << QStringList{kAck, "SYOUGI_MSG4:hi", "SYOUGI_MSG6:yo"} << none << 0;
    QTest::newRow("text before the first kind word stays with it")
        << Receipts{U("xxSYOUGI_MSG6:a" + kAck)} << QStringList{"xxSYOUGI_MSG6:a", kAck} << none
        << 0;
    QTest::newRow("text before the first kind word, its kind word cut")
        << Receipts{U("xxSYOU"), U("GI_MSG6:a")} << QStringList{"xxSYOUGI_MSG6:a"} << none << 0;
    QTest::newRow("first receipt without a kind word is a message")
        << Receipts{U("hello"), U(kAck)} << QStringList{"hello", kAck} << none << 0;
    QTest::newRow("first receipt without a kind word, alone")
        << Receipts{U("hello")} << none << QStringList{"hello"} << 0;
    QTest::newRow("text before a kind word of a later receipt is skipped")
        << Receipts{U(kAck), U("xx" + kPass)} << QStringList{kAck, kPass} << none << 0;
    QTest::newRow("kind word without colon does not cut")
        << Receipts{U("SYOUGI_MSG4:see SYOUGI_MSG3 now")}
        << QStringList{"SYOUGI_MSG4:see SYOUGI_MSG3 now"} << none << 0;
    QTest::newRow("whole 512-unit chat") << Receipts{U(chat512)} << QStringList{chat512} << none
                                         << 0;

    QTest::newRow("stray odd byte, the rest shifted")
        << Receipts{U(kAck) + "x" + U(kPass + kAck)} << QStringList{kAck, kPass, kAck} << none
        << 0;
    QTest::newRow("stray even bytes")
        << Receipts{U(kAck + "zz" + kPass)} << QStringList{kAck, kPass} << none << 0;
    QTest::newRow("stray odd byte, the rest in the next receipt")
        << Receipts{U(kAck) + "x", U(kPass)} << QStringList{kAck, kPass} << none << 0;
    QTest::newRow("stray byte alone between receipts")
        << Receipts{U(kAck), "q", U(pos5)} << QStringList{kAck, pos5} << none << 0;
    QTest::newRow("stray after a position's number")
        << Receipts{U(pos5 + "zz" + kAck)} << QStringList{pos5, kAck} << none << 0;
    QTest::newRow("chat then a cut kind word: not joined")
        << Receipts{U("SYOUGI_MSG4:hello" + QString("SYOU")), U("GI_MSG2:" + pos12.mid(12))}
        << QStringList{"SYOUGI_MSG4:hello", pos12} << none << 0;
    // Shown whole when the wait is over, and kept all the same: it may yet
    // begin a message.
    QTest::newRow("chat ending in a prefix of a kind word")
        << Receipts{U("SYOUGI_MSG4:helloSYOU")} << QStringList{"SYOUGI_MSG4:hello"}
        << QStringList{Completed("SYOUGI_MSG4:helloSYOU")} << 8;

    // A complete message is taken whatever follows it, however long.
    QTest::newRow("position and junk past the limit in one receipt")
        << Receipts{U(pos4) + zeros1590} << QStringList{pos4} << none << 0;
    QTest::newRow("position and the same junk in two receipts")
        << Receipts{U(pos4), zeros1590} << QStringList{pos4} << none << 0;
    QTest::newRow("pass and junk past the limit")
        << Receipts{U(kPass) + QByteArray(1990, '\0')} << QStringList{kPass} << none << 0;
    QTest::newRow("junk past the limit between two messages")
        << Receipts{U(kAck) + zeros1590 + zeros1590 + U(kPass)} << QStringList{kAck, kPass}
        << none << 0;
    // Free text has no end but the next kind word: the zeros are its own.
    QTest::newRow("chat and zeros past the limit: one text, too long")
        << Receipts{U("SYOUGI_MSG4:hi") + QByteArray(1990, '\0')} << none << none << 0;

    QTest::newRow("move number cut between its digits")
        << Receipts{U(pos12.left(206)), U(pos12.mid(206))} << QStringList{pos12} << none << 0;
    QTest::newRow("move number a proper prefix, taken as it stands")
        << Receipts{U(pos12.left(206))} << none << QStringList{pos12.left(206)} << 0;
    QTest::newRow("position cut in its number's blank")
        << Receipts{U(pos12.left(205)), U(pos12.mid(205))} << QStringList{pos12} << none << 0;
    QTest::newRow("short position held")
        << Receipts{U(pos12.left(100)), U(pos12.mid(100))} << QStringList{pos12} << none << 0;
    QTest::newRow("position without its move number, taken as it stands")
        << Receipts{U(pos12.left(205))} << none << QStringList{pos12.left(205)} << 0;
    QTest::newRow("move number with an odd byte after it waits")
        << Receipts{U(pos5) + "1", QByteArray(1, '\0')} << QStringList{pos5 + "1"} << none << 0;

    QTest::newRow("odd byte waits for its partner")
        << Receipts{U(kPass).left(7), U(kPass).mid(7)} << QStringList{kPass} << none << 0;
    QTest::newRow("odd byte after a whole message is kept")
        << Receipts{U(kAck) + chatBytes.left(1)} << QStringList{kAck} << none << 1;
    QTest::newRow("odd byte then the rest")
        << Receipts{U(kAck) + chatBytes.left(1), chatBytes.mid(1)}
        << QStringList{kAck, "SYOUGI_MSG6:a"} << none << 0;
    QTest::newRow("chat cut at an odd byte, taken and completed")
        << Receipts{U("SYOUGI_MSG4:hello").left(27), U("SYOUGI_MSG4:hello").mid(27)}
        << QStringList{"SYOUGI_MSG4:h", Completed("SYOUGI_MSG4:hello")} << none << 0;
    QTest::newRow("chat cut at an even byte, completed before the next")
        << Receipts{U("SYOUGI_MSG4:hel"), U("lo" + kAck)}
        << QStringList{"SYOUGI_MSG4:hel", Completed("SYOUGI_MSG4:hello"), kAck} << none << 0;
    QTest::newRow("1999 bytes: the last byte waits, then is dropped")
        << Receipts{U("SYOUGI_MSG4:" + QString(987, 'y')) + "z"}
        << QStringList{"SYOUGI_MSG4:" + QString(987, 'y')} << none << 0;

    QTest::newRow("prefix of a kind word completed")
        << Receipts{U("SYOUG"), U("I_MSG6:ok")} << QStringList{"SYOUGI_MSG6:ok"} << none << 0;
    QTest::newRow("prefix of a kind word after a message is kept")
        << Receipts{U(kAck + "SYOU")} << QStringList{kAck} << none << 8;
    QTest::newRow("kind word without its colon yet")
        << Receipts{U("SYOUGI_MSG7"), U(":PASS")} << QStringList{kPass} << none << 0;
    QTest::newRow("prefix of the acknowledgement held")
        << Receipts{U("SYOUGI_MSG3:SEND"), U("_OK")} << QStringList{kAck} << none << 0;
    QTest::newRow("prefix of the resignation held")
        << Receipts{U(kResign.left(20)), U(kResign.mid(20))} << QStringList{kResign} << none << 0;
    QTest::newRow("prefix of the pass held")
        << Receipts{U("SYOUGI_MSG7:PA"), U("SS")} << QStringList{kPass} << none << 0;
    QTest::newRow("fixed text gone astray is free text")
        << Receipts{U(kAck), U("SYOUGI_MSG7:PAX"), U("Y")}
        << QStringList{kAck, "SYOUGI_MSG7:PAX", Completed("SYOUGI_MSG7:PAXY")} << none << 0;
    QTest::newRow("next kind word begun after the acknowledgement")
        << Receipts{U(kAck + "SYOUGI_MS"), U("G4:hi" + kAck)}
        << QStringList{kAck, "SYOUGI_MSG4:hi", kAck} << none << 0;
    QTest::newRow("next kind word begun after a position")
        << Receipts{U(pos5 + "SYOUGI_MSG"), U("7:PASS")} << QStringList{pos5, kPass} << none << 0;
    QTest::newRow("held malformed position freed by the next message")
        << Receipts{U("SYOUGI_MSG2:abc"), U(kAck)} << QStringList{"SYOUGI_MSG2:abc", kAck}
        << none << 0;

    QTest::newRow("1000 units delivered")
        << Receipts{U(units1000)} << QStringList{units1000} << none << 0;
    QTest::newRow("1001 units dropped") << Receipts{U(units1001)} << none << none << 0;
    QTest::newRow("oversize dropped, the next kept")
        << Receipts{U(units1001 + kAck)} << QStringList{kAck} << none << 0;
    // Its start was taken before it was too long; what follows is not.
    QTest::newRow("oversize only once more of it came")
        << Receipts{U(units1001).left(1500), U(units1001).mid(1500), U(kPass)}
        << QStringList{units1001.left(750), kPass} << none << 0;
    // Only the kind word begun after it makes it look too long.
    QTest::newRow("held tail near the limit with its lead, the next kind word begun")
        << Receipts{U(QString(880, 'x') + pos12.left(112) + "SYOUGI_MS"), U("G3:SEND_OK")}
        << QStringList{QString(880, 'x') + pos12.left(112), kAck} << none << 0;
    QTest::newRow("held tail grown past 1000 dropped")
        << Receipts{U(pos12.left(100)), U(QString(999, 'a'))} << none << none << 0;
  }
  void cutsReceiptsIntoMessages() {
    QFETCH(Receipts, receipts);
    MessageFramer framer;
    const Taken t = FeedAll(framer, receipts);
    QTEST(t.fed, "fed");
    QTEST(t.held, "held");
    QTEST(t.left, "left");
    // Nothing kept waits for time: what is left waits for the next receipt.
    QVERIFY(!framer.HoldUntil());
  }

  // The expected move number decides whether a number may still grow.
  void moveNumberAgainstTheExpectedOne_data() {
    QTest::addColumn<int>("move");
    QTest::addColumn<int>("cutDigits");  // digits in the first receipt
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<bool>("waits");
    QTest::newRow("1 of 12") << 12 << 1 << qint64(12) << true;
    QTest::newRow("1 of 1") << 1 << 1 << qint64(1) << false;
    QTest::newRow("1 when 2 is expected") << 1 << 1 << qint64(2) << false;
    QTest::newRow("12 of 123") << 123 << 2 << qint64(123) << true;
    QTest::newRow("1 of 123") << 123 << 1 << qint64(123) << true;
    QTest::newRow("12 of 12") << 12 << 2 << qint64(12) << false;
    QTest::newRow("2 when 12 is expected") << 2 << 1 << qint64(12) << false;
    QTest::newRow("expected beyond 32 bits") << 2 << 1 << qint64(2147483648LL) << true;
  }
  void moveNumberAgainstTheExpectedOne() {
    QFETCH(int, move);
    QFETCH(int, cutDigits);
    QFETCH(qint64, expected);
    QFETCH(bool, waits);
    const QString pos = PositionMessage(move);
    const int cut = 2 * (205 + cutDigits);
    MessageFramer framer;
    const QStringList first = framer.Feed(U(pos).left(cut), expected).messages;
    QCOMPARE(first.isEmpty(), waits);
    QCOMPARE(framer.HoldUntil().has_value(), waits);
    if (waits) {
      // The rest completes it, or the end of the wait takes it whole.
      QStringList rest = framer.Feed(U(pos).mid(cut), expected).messages;
      rest += framer.Expire(net::kHoldMs).messages;
      QCOMPARE(rest, QStringList{pos});
    } else {
      QCOMPARE(first, QStringList{pos.left(205 + cutDigits)});
    }
  }

  // The number a position is expected to carry is the one after the
  // position before it in the same receipt; the caller's is for the first.
  void expectedMoveFollowsThePositionBefore_data() {
    QTest::addColumn<Receipts>("receipts");
    QTest::addColumn<qint64>("expected");  // what the caller says for every receipt
    QTest::addColumn<QStringList>("fed");
    const auto p = [](int move) { return PositionMessage(move); };
    QTest::newRow("at move 8, move 10 without its last digit")
        << Receipts{U(p(9) + p(10).left(206)), U("0")} << qint64(9) << QStringList{p(9), p(10)};
    QTest::newRow("at move 98, move 100 cut after its 1")
        << Receipts{U(p(99) + p(100).left(206)), U("00")} << qint64(99)
        << QStringList{p(99), p(100)};
    QTest::newRow("at move 98, move 100 cut after its 10")
        << Receipts{U(p(99) + p(100).left(207)), U("0")} << qint64(99)
        << QStringList{p(99), p(100)};
    QTest::newRow("three in a receipt, the last cut")
        << Receipts{U(p(8) + p(9) + p(10).left(206)), U("0")} << qint64(8)
        << QStringList{p(8), p(9), p(10)};
    // The caller has not taken move 99 yet and still expects it: the held
    // position keeps what was expected when it came.
    QTest::newRow("held over two more receipts")
        << Receipts{U(p(99) + p(100).left(206)), U("0"), U("0")} << qint64(99)
        << QStringList{p(99), p(100)};
    QTest::newRow("a position without a number changes nothing")
        << Receipts{U("SYOUGI_MSG2:abc" + p(12).left(206)), U("2")} << qint64(12)
        << QStringList{"SYOUGI_MSG2:abc", p(12)};
    QTest::newRow("other messages between")
        << Receipts{U(p(9) + kPass + kAck + p(10).left(206)), U("0")} << qint64(9)
        << QStringList{p(9), kPass, kAck, p(10)};
  }
  void expectedMoveFollowsThePositionBefore() {
    QFETCH(Receipts, receipts);
    QFETCH(qint64, expected);
    MessageFramer framer;
    Log log;
    for (const QByteArray& r : receipts) log.Add(framer.Feed(r, expected));
    QTEST(log.entries, "fed");
    QVERIFY(!framer.HoldUntil());
    QCOMPARE(framer.PendingBytes(), 0);
  }

  // What is held waits kHoldMs from the last bytes received. Before each
  // receipt the wait is asked about, as the game's timer would have when
  // it ran out in between; then once more at `endMs`.
  void holdRunsFromTheLastBytes_data() {
    QTest::addColumn<TimedReceipts>("receipts");
    QTest::addColumn<qint64>("endMs");
    QTest::addColumn<QStringList>("taken");
    const QString pos12 = PositionMessage(12);
    const QString pos5 = PositionMessage(5);
    const QString chat = "SYOUGI_MSG4:hello";
    const QString late = "after the wait: ";
    const int64_t hold = net::kHoldMs;
    QTest::newRow("move number's rest 250 ms later")
        << TimedReceipts{{0, U(pos12.left(206))}, {250, U("2")}} << qint64(5000)
        << QStringList{pos12};
    QTest::newRow("move number's rest 900 ms later")
        << TimedReceipts{{0, U(pos12.left(206))}, {900, U("2")}} << qint64(5000)
        << QStringList{pos12};
    QTest::newRow("rest just within the wait")
        << TimedReceipts{{0, U(pos12.left(206))}, {hold - 1, U("2")}} << qint64(5000)
        << QStringList{pos12};
    QTest::newRow("rest when the wait is over")
        << TimedReceipts{{0, U(pos12.left(206))}, {hold, U("2")}} << qint64(5000)
        << QStringList{late + pos12.left(206)};
    // Each piece starts the wait afresh.
    QTest::newRow("pieces 900 ms apart, longer in all than the wait")
        << TimedReceipts{{0, U(pos12.left(100))}, {900, U(pos12.mid(100, 106))},
                         {1800, U(pos12.mid(206))}}
        << qint64(5000) << QStringList{pos12};
    QTest::newRow("kind word cut after a chat, rest 250 ms later")
        << TimedReceipts{{0, U(chat + "SYOU")}, {250, U("GI_MSG2:" + pos12.mid(12))}}
        << qint64(5000) << QStringList{chat, pos12};
    QTest::newRow("kind word cut after a chat, rest after the wait")
        << TimedReceipts{{0, U(chat + "SYOU")}, {3000, U("GI_MSG2:" + pos12.mid(12))}}
        << qint64(5000) << QStringList{chat, late + Completed(chat + "SYOU"), pos12};
    QTest::newRow("kind word cut after a position: kept however long")
        << TimedReceipts{{0, U(pos5 + "SYOUGI_M")}, {60000, U("SG7:PASS")}} << qint64(90000)
        << QStringList{pos5, kPass};
    QTest::newRow("chat completed in pieces, each within the wait")
        << TimedReceipts{{0, U("SYOUGI_MSG4:he")}, {900, U("ll")}, {1800, U("o")}}
        << qint64(5000)
        << QStringList{"SYOUGI_MSG4:he", Completed("SYOUGI_MSG4:hell"), Completed(chat)};
    // Once the wait is over, what follows a chat is no longer its own.
    QTest::newRow("bytes after the wait are not the chat's")
        << TimedReceipts{{0, U("SYOUGI_MSG4:he")}, {hold, U("llo")}} << qint64(5000)
        << QStringList{"SYOUGI_MSG4:he"};
    QTest::newRow("odd byte of a pass, its partner 900 ms later")
        << TimedReceipts{{0, U(kPass).left(31)}, {900, U(kPass).mid(31)}} << qint64(5000)
        << QStringList{kPass};
    QTest::newRow("first receipt without a kind word, the wait over")
        << TimedReceipts{{0, U("hello")}, {hold, U(kAck)}} << qint64(5000)
        << QStringList{late + "hello", kAck};
  }
  void holdRunsFromTheLastBytes() {
    QFETCH(TimedReceipts, receipts);
    QFETCH(qint64, endMs);
    MessageFramer framer;
    Log log;
    for (const Timed& r : receipts) {
      log.Add(framer.Expire(r.at), "after the wait: ");
      if (const auto until = framer.HoldUntil()) QVERIFY(*until >= r.at - net::kHoldMs);
      log.Add(framer.Feed(r.bytes, kExpected, r.at));
      if (const auto until = framer.HoldUntil()) QCOMPARE(*until, r.at + net::kHoldMs);
    }
    // Not a moment before its time.
    if (const auto until = framer.HoldUntil()) {
      const int before = int(log.entries.size());
      log.Add(framer.Expire(*until - 1), "too early: ");
      QCOMPARE(int(log.entries.size()), before);
    }
    log.Add(framer.Expire(endMs), "after the wait: ");
    QTEST(log.entries, "taken");
    QVERIFY(!framer.HoldUntil());
  }

  // Two and three joined messages of every kind, cut at every byte, and fed
  // byte by byte: the same messages come out as went in.
  void everyCutOfJoinedMessages_data() {
    QTest::addColumn<QStringList>("messages");
    const auto samples = Samples();
    for (const auto& a : samples) {
      for (const auto& b : samples) {
        QTest::addRow("%s + %s", qPrintable(a.first), qPrintable(b.first))
            << QStringList{a.second, b.second};
        for (const auto& c : samples) {
          QTest::addRow("%s + %s + %s", qPrintable(a.first), qPrintable(b.first),
                        qPrintable(c.first))
              << QStringList{a.second, b.second, c.second};
        }
      }
    }
    // Free text near the limit: a receipt that ends in the kind word of the
    // line after it must not count that word as the text's own.
    QStringList chats;
    int number = 14939;
    for (int units : {1000, 999, 995, 991, 990, 989, 985, 980, 1000}) {
      chats << FloodLine(number++, units);
    }
    QTest::newRow("flood of chat lines of 980 to 1000 units") << chats;
    QStringList mixed;
    for (int units : {995, 989, 1000, 990}) {
      mixed << FloodLine(number, units, "SYOUGI_MSG6:") << kAck << FloodLine(number + 1, units);
      number += 2;
    }
    QTest::newRow("flood of long canned and chat lines between acknowledgements") << mixed;
  }
  void everyCutOfJoinedMessages() {
    QFETCH(QStringList, messages);
    messages = Numbered(messages);
    const QByteArray bytes = U(messages.join(QString()));
    for (int cut = 0; cut <= bytes.size(); ++cut) {
      MessageFramer framer;
      const QStringList got = Stream(framer, {bytes.left(cut), bytes.mid(cut)}, kFirstJoined);
      QVERIFY2(got == messages, qPrintable(QString("cut at byte %1").arg(cut)));
      QCOMPARE(framer.PendingBytes(), 0);
    }
    Receipts single;
    for (char b : bytes) single << QByteArray(1, b);
    MessageFramer byteByByte;
    QCOMPARE(Stream(byteByByte, single, kFirstJoined), messages);
  }

  // A stray byte or two, of either alignment, after a message whose end is
  // known, is skipped wherever the receipts are cut; nothing after it is
  // spoilt. (After free text it is part of that text: its end is unknown.)
  void strayBytesSpoilNothing_data() {
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QByteArray>("stray");
    const QList<QPair<const char*, QByteArray>> strays = {
        {"odd byte", "x"}, {"zero byte", QByteArray(1, '\0')}, {"S", "S"},
        {"two bytes", "zz"}, {"three bytes", "S\0Y"}, {"prefix of a kind word", U("SYOUGI_M")},
        {"prefix and odd byte", U("SYOU") + "S"}};
    for (const auto& a : Samples()) {
      if (!EndIsKnown(a.second)) continue;
      for (const auto& b : Samples()) {
        for (const auto& s : strays) {
          QTest::addRow("%s, %s, %s", qPrintable(a.first), s.first, qPrintable(b.first))
              << QStringList{a.second, b.second} << s.second;
        }
      }
    }
  }
  void strayBytesSpoilNothing() {
    QFETCH(QStringList, messages);
    QFETCH(QByteArray, stray);
    messages = Numbered(messages);
    const QByteArray bytes = U(messages[0]) + stray + U(messages[1]);
    for (int cut = 0; cut <= bytes.size(); ++cut) {
      MessageFramer framer;
      // The connection's first receipt keeps what stands before its kind
      // word, so the stream here begins after a first message.
      QCOMPARE(framer.Feed(U(kAck), kExpected).messages, QStringList{kAck});
      const QStringList got = Stream(framer, {bytes.left(cut), bytes.mid(cut)}, kFirstJoined);
      QVERIFY2(got == messages, qPrintable(QString("cut at byte %1").arg(cut)));
    }
  }

  void clearStartsANewConnection() {
    MessageFramer framer;
    QCOMPARE(framer.Feed(U(kAck), kExpected).messages, QStringList{kAck});
    QVERIFY(framer.Feed(U("SYOUGI_MSG7:PA") + "\x01", kExpected).messages.isEmpty());
    QVERIFY(framer.PendingBytes() > 0);
    QVERIFY(framer.HoldUntil());
    framer.Clear();
    QCOMPARE(framer.PendingBytes(), 0);
    QVERIFY(!framer.HoldUntil());
    // The next receipt is a first one again: its leading text stays.
    QCOMPARE(framer.Feed(U("ab" + kAck), kExpected).messages, QStringList{"ab" + kAck});
  }

  // Arbitrary bytes, laced with pieces of kind words, never give an empty
  // or oversize message or completion and never pile up.
  void arbitraryBytes() {
    QRandomGenerator rng(20240607);
    const QByteArray pieces[] = {
        U("SYOUGI_MSG"), U("2:"),  U("3:"),          U("7:"),
        U(":"),          U(": 1"), U(kAck.left(15)), U(PositionMessage(3).left(150))};
    MessageFramer framer;
    int delivered = 0;
    int64_t now = 0;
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
      now += rng.bounded(int(2 * net::kHoldMs));
      for (const net::Framed& f : {framer.Expire(now), framer.Feed(chunk, rng.bounded(1, 200), now)}) {
        QVERIFY(f.completed.size() <= net::kMaxMessageUnits);
        for (const QString& m : f.messages) {
          QVERIFY(!m.isEmpty());
          QVERIFY(m.size() <= net::kMaxMessageUnits);
          ++delivered;
        }
      }
      // No more than the longest message and its odd byte waits.
      QVERIFY(framer.PendingBytes() <= 2 * net::kMaxMessageUnits + 1);
    }
    QVERIFY(delivered > 0);
  }
};

QTEST_GUILESS_MAIN(FramerTest)
#include "test_framer.moc"
