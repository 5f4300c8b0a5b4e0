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

// The receipts one after another, then the wait for more runs out.
struct Taken {
  QStringList fed;   // what the receipts gave
  QStringList held;  // what the end of the wait gave
  int left = 0;      // bytes kept after that
};

Taken FeedAll(MessageFramer& f, const Receipts& receipts, int64_t expected = kExpected) {
  Taken t;
  for (const QByteArray& r : receipts) t.fed += f.Feed(r, expected);
  t.held = f.TakeHeld();
  t.left = f.PendingBytes();
  return t;
}

QStringList Stream(MessageFramer& f, const Receipts& receipts, int64_t expected = kExpected) {
  const Taken t = FeedAll(f, receipts, expected);
  return t.fed + t.held;
}

// A sample of every kind of message the game sends.
QList<QPair<QString, QString>> Samples() {
  return {{"position 12", PositionMessage(12)},
          {"position 5", PositionMessage(5)},
          {"ack", kAck},
          {"chat", "SYOUGI_MSG4:" + QString::fromUtf8("今日は: よろしく")},
          {"resign", kResign},
          {"canned", "SYOUGI_MSG6:" + QString::fromUtf8("宜しくお願いします。")},
          {"strength", "SYOUGI_MSG6:" + QString::fromUtf8("私の強さは中級クラスです。")},
          {"pass", kPass}};
}

// Messages whose end the framer knows without the next kind word.
bool EndIsKnown(const QString& m) { return m.startsWith("SYOUGI_MSG2") || m == kAck || m == kResign || m == kPass; }

}  // namespace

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

    const QString pos5 = PositionMessage(5);
    const QString pos12 = PositionMessage(12);
    const QString chat512 = "SYOUGI_MSG4:" + QString(500, QChar(0x3042));
    const QString units1000 = "SYOUGI_MSG4:" + QString(988, 'x');
    const QString units1001 = units1000 + 'x';
    const QByteArray chatBytes = U("SYOUGI_MSG6:a");
    const QStringList none;

    QTest::newRow("one message") << Receipts{U(kAck)} << QStringList{kAck} << none;
    QTest::newRow("position then pass in one receipt")
        << Receipts{U(pos5 + kPass)} << QStringList{pos5, kPass} << none;
    QTest::newRow("three in one receipt, the free text last waits")
        << Receipts{U(kAck + "SYOUGI_MSG4:hi" + "SYOUGI_MSG6:yo")}
        << QStringList{kAck, "SYOUGI_MSG4:hi"} << QStringList{"SYOUGI_MSG6:yo"};
    QTest::newRow("text before the first kind word stays with it")
        << Receipts{U("xxSYOUGI_MSG6:a" + kAck)} << QStringList{"xxSYOUGI_MSG6:a", kAck} << none;
    QTest::newRow("text before the first kind word, its kind word cut")
        << Receipts{U("xxSYOU"), U("GI_MSG6:a")} << none << QStringList{"xxSYOUGI_MSG6:a"};
    QTest::newRow("first receipt without a kind word is a message")
        << Receipts{U("hello"), U(kAck)} << QStringList{"hello", kAck} << none;
    QTest::newRow("first receipt without a kind word, alone")
        << Receipts{U("hello")} << none << QStringList{"hello"};
    QTest::newRow("text before a kind word of a later receipt is skipped")
        << Receipts{U(kAck), U("xx" + kPass)} << QStringList{kAck, kPass} << none;
    QTest::newRow("kind word without colon does not cut")
        << Receipts{U("SYOUGI_MSG4:see SYOUGI_MSG3 now")} << none
        << QStringList{"SYOUGI_MSG4:see SYOUGI_MSG3 now"};
    QTest::newRow("whole 512-unit chat") << Receipts{U(chat512)} << none << QStringList{chat512};

    QTest::newRow("stray odd byte, the rest shifted")
        << Receipts{U(kAck) + "x" + U(kPass + kAck)} << QStringList{kAck, kPass, kAck} << none;
    QTest::newRow("stray even bytes")
        << Receipts{U(kAck + "zz" + kPass)} << QStringList{kAck, kPass} << none;
    QTest::newRow("stray odd byte, the rest in the next receipt")
        << Receipts{U(kAck) + "x", U(kPass)} << QStringList{kAck, kPass} << none;
    QTest::newRow("stray byte alone between receipts")
        << Receipts{U(kAck), "q", U(pos5)} << QStringList{kAck, pos5} << none;
    QTest::newRow("stray after a position's number")
        << Receipts{U(pos5 + "zz" + kAck)} << QStringList{pos5, kAck} << none;
    QTest::newRow("chat then a cut kind word: not joined")
        << Receipts{U("SYOUGI_MSG4:hello" + QString("SYOU")), U("GI_MSG2:" + pos12.mid(12))}
        << QStringList{"SYOUGI_MSG4:hello", pos12} << none;
    QTest::newRow("chat ending in a prefix of a kind word, taken whole")
        << Receipts{U("SYOUGI_MSG4:helloSYOU")} << none << QStringList{"SYOUGI_MSG4:helloSYOU"};

    QTest::newRow("move number cut between its digits")
        << Receipts{U(pos12.left(206)), U(pos12.mid(206))} << QStringList{pos12} << none;
    QTest::newRow("move number a proper prefix, taken as it stands")
        << Receipts{U(pos12.left(206))} << none << QStringList{pos12.left(206)};
    QTest::newRow("position cut in its number's blank")
        << Receipts{U(pos12.left(205)), U(pos12.mid(205))} << QStringList{pos12} << none;
    QTest::newRow("short position held")
        << Receipts{U(pos12.left(100)), U(pos12.mid(100))} << QStringList{pos12} << none;
    QTest::newRow("position without its move number, taken as it stands")
        << Receipts{U(pos12.left(205))} << none << QStringList{pos12.left(205)};

    QTest::newRow("odd byte waits for its partner")
        << Receipts{U(kPass).left(7), U(kPass).mid(7)} << QStringList{kPass} << none;
    QTest::newRow("odd byte holds the message it ends in")
        << Receipts{U(kAck) + chatBytes.left(1)} << none << QStringList{kAck};
    QTest::newRow("odd byte then the rest")
        << Receipts{U(kAck) + chatBytes.left(1), chatBytes.mid(1)} << QStringList{kAck}
        << QStringList{"SYOUGI_MSG6:a"};
    QTest::newRow("chat cut at an odd byte is one message")
        << Receipts{U("SYOUGI_MSG4:hello").left(27), U("SYOUGI_MSG4:hello").mid(27)} << none
        << QStringList{"SYOUGI_MSG4:hello"};
    QTest::newRow("chat cut at an even byte is one message")
        << Receipts{U("SYOUGI_MSG4:hel"), U("lo" + kAck)} << QStringList{"SYOUGI_MSG4:hello", kAck}
        << none;
    QTest::newRow("1999 bytes: the last byte waits, then is dropped")
        << Receipts{U("SYOUGI_MSG4:" + QString(987, 'y')) + "z"} << none
        << QStringList{"SYOUGI_MSG4:" + QString(987, 'y')};

    QTest::newRow("prefix of a kind word completed")
        << Receipts{U("SYOUG"), U("I_MSG6:ok")} << none << QStringList{"SYOUGI_MSG6:ok"};
    QTest::newRow("prefix of a kind word after a message: skipped once the wait is over")
        << Receipts{U(kAck + "SYOU")} << QStringList{kAck} << none;
    QTest::newRow("kind word without its colon yet")
        << Receipts{U("SYOUGI_MSG7"), U(":PASS")} << QStringList{kPass} << none;
    QTest::newRow("prefix of the acknowledgement held")
        << Receipts{U("SYOUGI_MSG3:SEND"), U("_OK")} << QStringList{kAck} << none;
    QTest::newRow("prefix of the resignation held")
        << Receipts{U(kResign.left(20)), U(kResign.mid(20))} << QStringList{kResign} << none;
    QTest::newRow("prefix of the pass held")
        << Receipts{U("SYOUGI_MSG7:PA"), U("SS")} << QStringList{kPass} << none;
    QTest::newRow("next kind word begun after the acknowledgement")
        << Receipts{U(kAck + "SYOUGI_MS"), U("G4:hi" + kAck)}
        << QStringList{kAck, "SYOUGI_MSG4:hi", kAck} << none;
    QTest::newRow("next kind word begun after a position")
        << Receipts{U(pos5 + "SYOUGI_MSG"), U("7:PASS")} << QStringList{pos5, kPass} << none;
    QTest::newRow("held malformed position freed by the next message")
        << Receipts{U("SYOUGI_MSG2:abc"), U(kAck)} << QStringList{"SYOUGI_MSG2:abc", kAck} << none;

    QTest::newRow("1000 units delivered") << Receipts{U(units1000)} << none
                                          << QStringList{units1000};
    QTest::newRow("1001 units dropped") << Receipts{U(units1001)} << none << none;
    QTest::newRow("oversize dropped, the next kept")
        << Receipts{U(units1001 + kAck)} << QStringList{kAck} << none;
    QTest::newRow("oversize dropped while it arrives, the next kept")
        << Receipts{U(units1001).left(1500), U(units1001).mid(1500), U(kPass)}
        << QStringList{kPass} << none;
    QTest::newRow("held tail grown past 1000 dropped")
        << Receipts{U(pos12.left(100)), U(QString(999, 'a'))} << none << none;
  }
  void cutsReceiptsIntoMessages() {
    QFETCH(Receipts, receipts);
    MessageFramer framer;
    const Taken t = FeedAll(framer, receipts);
    QTEST(t.fed, "fed");
    QTEST(t.held, "held");
    QCOMPARE(t.left, 0);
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
    const QStringList first = framer.Feed(U(pos).left(cut), expected);
    QCOMPARE(first.isEmpty(), waits);
    if (waits) {
      // The rest completes it, or the end of the wait takes it whole.
      QStringList rest = framer.Feed(U(pos).mid(cut), expected);
      rest += framer.TakeHeld();
      QCOMPARE(rest, QStringList{pos});
    } else {
      QCOMPARE(first, QStringList{pos.left(205 + cutDigits)});
    }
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
  }
  void everyCutOfJoinedMessages() {
    QFETCH(QStringList, messages);
    const QByteArray bytes = U(messages.join(QString()));
    for (int cut = 0; cut <= bytes.size(); ++cut) {
      MessageFramer framer;
      const QStringList got = Stream(framer, {bytes.left(cut), bytes.mid(cut)});
      QVERIFY2(got == messages, qPrintable(QString("cut at byte %1").arg(cut)));
      QCOMPARE(framer.PendingBytes(), 0);
    }
    Receipts single;
    for (char b : bytes) single << QByteArray(1, b);
    MessageFramer byteByByte;
    QCOMPARE(Stream(byteByByte, single), messages);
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
    const QByteArray bytes = U(messages[0]) + stray + U(messages[1]);
    for (int cut = 0; cut <= bytes.size(); ++cut) {
      MessageFramer framer;
      // The connection's first receipt keeps what stands before its kind
      // word, so the stream here begins after a first message.
      QCOMPARE(framer.Feed(U(kAck), kExpected), QStringList{kAck});
      const QStringList got = Stream(framer, {bytes.left(cut), bytes.mid(cut)});
      QVERIFY2(got == messages, qPrintable(QString("cut at byte %1").arg(cut)));
    }
  }

  void clearStartsANewConnection() {
    MessageFramer framer;
    QCOMPARE(framer.Feed(U(kAck), kExpected), QStringList{kAck});
    QVERIFY(framer.Feed(U("SYOUGI_MSG7:PA") + "\x01", kExpected).isEmpty());
    QVERIFY(framer.PendingBytes() > 0);
    framer.Clear();
    QCOMPARE(framer.PendingBytes(), 0);
    // The next receipt is a first one again: its leading text stays.
    QCOMPARE(framer.Feed(U("ab" + kAck), kExpected), QStringList{"ab" + kAck});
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
      QStringList got = framer.Feed(chunk, rng.bounded(1, 200));
      if (rng.bounded(8) == 0) got += framer.TakeHeld();
      for (const QString& m : got) {
        QVERIFY(!m.isEmpty());
        QVERIFY(m.size() <= net::kMaxMessageUnits);
        ++delivered;
      }
      // No more than the longest message and its odd byte waits.
      QVERIFY(framer.PendingBytes() <= 2 * net::kMaxMessageUnits + 1);
    }
    QVERIFY(delivered > 0);
  }
};

QTEST_GUILESS_MAIN(FramerTest)
#include "test_framer.moc"
