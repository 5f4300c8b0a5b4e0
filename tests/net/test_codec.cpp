// SPDX-License-Identifier: GPL-3.0-or-later
// The codec: every text this program writes reads as a value that is
// written as the same text again; the odd forms a peer may send read as
// the value of the plain form; what cannot be acted on reads as nothing.
#include <QRandomGenerator>
#include <QtTest>
#include <optional>
#include <variant>

#include "board/position_text.h"
#include "board/rule.h"
#include "net/message_codec.h"

namespace {

// The three texts this program sends unchanged, made once from the UTF-16 constants. Rows below
// use them as input and as the expected plain form.
const QString kAck = QString::fromUtf16(net::kAckMessage);
const QString kPass = QString::fromUtf16(net::kPassMessage);
const QString kResign = QString::fromUtf16(net::kResignMessage);

// The board after black's first move, as this program sends it.
QString SentBoard() {
  // The optional is read without a test below, so {5, 3} must stay a legal first move for black.
  // The rows built on this text need a board of 64 cells.
  const std::optional<board::Board> p =
      board::Play(board::Board::Initial(), board::Colour::Black, {5, 3});
  return QString::fromStdString(board::WriteHexPairs(*p, true));
}

// Turns a comma-separated board into the run of single digits that the b= field carries:
// "00,01,02" gives "012". Each cell goes through toInt, so pairs and single digits come out alike.
QString Digits(const QString& commaSeparated) {
  QString digits;
  for (const QString& cell : commaSeparated.split(',')) digits += QString::number(cell.toInt());
  return digits;
}

// A complete greeting with a different value in nearly every field, so that fields swapped by the
// decoder show up. fieldsReadAsValues reads it back: g is the id, n the move, b the cells, t
// toMove, c the two clocks, o over, u unacknowledged and h heard. Other tests replace pieces of
// this text literally, so a change here must be carried into their search strings.
QString Hello() {
  return "SYOUGI_MSG1:my1;hello;g=00000000000000ab;n=3;b=" + Digits(SentBoard()) +
         ";t=1;c=12-40;o=0;u=3;h=2;.";
}

// Unlike the greeting, a state message also carries r=, filled from the argument.
QString State(const char* reason) {
  return "SYOUGI_MSG1:my1;state;g=0123456789abcdef;n=0;b=" +
         Digits(QString::fromStdString(board::kInitialPosition)) + ";t=0;c=0-0;o=1;u=0;r=" +
         reason + ";h=0;.";
}

// Decode can yield nothing, a whole message or an ExtensionStart. An empty result counts as no
// start.
bool IsStart(const net::Decoded& decoded) {
  return decoded && std::holds_alternative<net::ExtensionStart>(*decoded);
}

}  // namespace

class CodecTest : public QObject {
  Q_OBJECT

 private slots:
  // The test compares text with text, so only forms that Encode itself writes belong here: one
  // blank before the move number, fields in the written order. Other spellings go to
  // oddFormsReadAsThePlainOne.
  void writtenTextsReadBackTheSame_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("position") << "SYOUGI_MSG2:" + SentBoard() + ": 5";
    // The value has to remember that its cells were single digits (digitForm); otherwise it would
    // be written back as pairs and the texts would differ.
    QTest::newRow("position in digit form")
        << "SYOUGI_MSG2:" + QString::fromStdString(board::kInitialPosition) + ": 12";
    // The highest move number accepted; one more, 2147483647, is a row of refused.
    QTest::newRow("largest move number") << "SYOUGI_MSG2:" + SentBoard() + ": 2147483646";
    QTest::newRow("acknowledgement") << kAck;
    QTest::newRow("chat") << QString::fromUtf8("SYOUGI_MSG4:こんにちは　元気？");
    QTest::newRow("empty chat") << "SYOUGI_MSG4:";
    QTest::newRow("canned") << QString::fromUtf8("SYOUGI_MSG6:宜しくお願いします。");
    QTest::newRow("resignation") << kResign;
    QTest::newRow("pass") << kPass;
    QTest::newRow("hello") << Hello();
    QTest::newRow("state, the same game") << State("a");
    QTest::newRow("state after a disagreement") << State("d");
    QTest::newRow("ask") << "SYOUGI_MSG1:my1;ask;q=7;.";
    QTest::newRow("answer yes") << "SYOUGI_MSG1:my1;answer;q=7;a=1;.";
    QTest::newRow("answer no") << "SYOUGI_MSG1:my1;answer;q=2;a=0;.";
    QTest::newRow("reset") << "SYOUGI_MSG1:my1;reset;q=7;g=00ff00ff00ff00ff;.";
    QTest::newRow("differ") << "SYOUGI_MSG1:my1;differ;.";
  }
  void writtenTextsReadBackTheSame() {
    QFETCH(QString, text);
    const std::optional<net::Message> message = net::DecodeMessage(text);
    QVERIFY(message);
    QCOMPARE(net::Encode(*message), text);
  }

  // What the game sends without a text of its own is the fixed text.
  void fixedTextsAreTheDefaults() {
    QCOMPARE(net::Encode(net::Acknowledgement{}), kAck);
    QCOMPARE(net::Encode(net::PassMessage{}), kPass);
    QCOMPARE(net::Encode(net::Resignation{}), kResign);
  }

  void fieldsReadAsValues() {
    const std::optional<net::Message> position =
        net::DecodeMessage("SYOUGI_MSG2:00,01,02,01: 41");
    QVERIFY(position && std::holds_alternative<net::PositionMessage>(*position));
    const auto& p = std::get<net::PositionMessage>(*position);
    // Four cells are enough for a position message to decode; the 64 are checked below only for
    // the greeting's board.
    QCOMPARE(p.cells, (std::vector<int>{0, 1, 2, 1}));
    QCOMPARE(p.move, 41);
    QVERIFY(!p.digitForm);

    const std::optional<net::Message> hello = net::DecodeMessage(Hello());
    QVERIFY(hello && std::holds_alternative<net::ExtensionMessage>(*hello));
    const auto& h = std::get<net::ExtensionMessage>(*hello);
    QCOMPARE(int(h.verb), int(net::ExtensionVerb::Hello));
    QCOMPARE(h.standing.id, QString("00000000000000ab"));
    QCOMPARE(h.standing.move, 3);
    QCOMPARE(h.standing.cells.size(), size_t(64));
    // The sent board begins with a 2. Two rows of refused rely on this when they search for
    // ";b=2".
    QCOMPARE(h.standing.cells.front(), 2);
    QVERIFY(h.standing.toMove);
    QCOMPARE(h.standing.clocks, (std::array<int64_t, 2>{12, 40}));
    QVERIFY(!h.standing.over);
    QCOMPARE(h.standing.unacknowledged, 3);
    QCOMPARE(h.heard, 2);
  }

  // Both texts are decoded and their values compared, so each plain text must itself decode.
  // Nothing here says that the odd text could be written back.
  void oddFormsReadAsThePlainOne_data() {
    QTest::addColumn<QString>("odd");
    QTest::addColumn<QString>("plain");
    const QString pos = "SYOUGI_MSG2:" + SentBoard();
    QTest::newRow("no blank before the number") << pos + ":7" << pos + ": 7";
    QTest::newRow("several blanks") << pos + ":   7" << pos + ": 7";
    QTest::newRow("leading zeros") << pos + ": 007" << pos + ": 7";
    // Reading stops at the colon after the number, so what follows it is dropped.
    QTest::newRow("a further field") << pos + ": 7:junk" << pos + ": 7";
    QTest::newRow("letters before the kind word") << "ab" + pos + ": 7" << pos + ": 7";
    QTest::newRow("blanks in the cells") << "SYOUGI_MSG2: 01,00 ,02: 3"
                                         << "SYOUGI_MSG2:01,00,02: 3";
    // The payload ends at the next colon, so a chat with a colon in it loses the rest: "時間: 10分"
    // arrives as "時間".
    QTest::newRow("chat up to its colon") << QString::fromUtf8("SYOUGI_MSG4:時間: 10分")
                                          << QString::fromUtf8("SYOUGI_MSG4:時間");
    QTest::newRow("canned after letters") << "abSYOUGI_MSG6:cd" << "SYOUGI_MSG6:cd";
    QTest::newRow("acknowledgement grown") << kAck + "x" << kAck;
    QTest::newRow("acknowledgement of any payload") << "SYOUGI_MSG3:x" << kAck;
    // The lower kind number wins, not the word that comes first: 3 is found inside a text that
    // begins as kind 4, and the whole reads as an acknowledgement.
    QTest::newRow("chat holding a lower kind word")
        << "SYOUGI_MSG4:see SYOUGI_MSG3 here" << kAck;
    QTest::newRow("fields in another order, unknown keys")
        << "SYOUGI_MSG1:my1;answer;z=9;a=1;q=7;." << "SYOUGI_MSG1:my1;answer;q=7;a=1;.";
    QTest::newRow("a later field replaces an earlier")
        << "SYOUGI_MSG1:my1;ask;q=1;q=7;." << "SYOUGI_MSG1:my1;ask;q=7;.";
    // Blanks are tolerated around the cells of a position but not in a count: "q= 7" gives 0, not
    // 7.
    QTest::newRow("an unreadable count is 0")
        << "SYOUGI_MSG1:my1;ask;q= 7;." << "SYOUGI_MSG1:my1;ask;q=0;.";
    QTest::newRow("a missing count is 0") << "SYOUGI_MSG1:my1;ask;." << "SYOUGI_MSG1:my1;ask;q=0;.";
    QTest::newRow("any non-zero is yes")
        << "SYOUGI_MSG1:my1;answer;q=7;a=5;." << "SYOUGI_MSG1:my1;answer;q=7;a=1;.";
    // A leading minus spoils the whole clock field, so both clocks become 0, not just the first.
    QString oddClocks = Hello();
    oddClocks.replace(";c=12-40;", ";c=-5-3;");
    QString noClocks = Hello();
    noClocks.replace(";c=12-40;", ";c=0-0;");
    QTest::newRow("clocks that do not read") << oddClocks << noClocks;
    // A missing u is taken as 0, whereas a standing without n is refused altogether.
    QString noUnacknowledged = Hello();
    noUnacknowledged.replace(";u=3;", ";");
    QString zeroUnacknowledged = Hello();
    zeroUnacknowledged.replace(";u=3;", ";u=0;");
    QTest::newRow("standing without u") << noUnacknowledged << zeroUnacknowledged;
    QTest::newRow("text before the extension")
        << "x:ySYOUGI_MSG1:my1;differ;." << "SYOUGI_MSG1:my1;differ;.";
    QTest::newRow("a kind word begun twice") << "SYOUGI_MSGSYOUGI_MSG6:cd" << "SYOUGI_MSG6:cd";
    QTest::newRow("a digit that is no kind before the kind word")
        << "SYOUGI_MSG9 SYOUGI_MSG6:cd" << "SYOUGI_MSG6:cd";
    // Single-digit form needs every cell to be one digit wide. With "0,01" the widths differ, so
    // the value equals that of "00,01".
    QTest::newRow("cells of mixed widths are hex pairs")
        << "SYOUGI_MSG2:0,01: 3" << "SYOUGI_MSG2:00,01: 3";
    QTest::newRow("a cell of no digit reads 0")
        << QString::fromUtf8("SYOUGI_MSG2:é,01: 3") << "SYOUGI_MSG2:00,01: 3";
  }
  void oddFormsReadAsThePlainOne() {
    QFETCH(QString, odd);
    QFETCH(QString, plain);
    const std::optional<net::Message> message = net::DecodeMessage(odd);
    QVERIFY(message);
    QVERIFY(*message == *net::DecodeMessage(plain));
  }

  void refused_data() {
    QTest::addColumn<QString>("text");
    const QString pos = "SYOUGI_MSG2:" + SentBoard();
    QTest::newRow("no kind word") << "hello";
    QTest::newRow("empty") << "";
    QTest::newRow("position without its number") << pos;
    QTest::newRow("position without fields") << "SYOUGI_MSG2";
    QTest::newRow("move number empty") << pos + ": ";
    QTest::newRow("move number with letters") << pos + ": 1x";
    QTest::newRow("move number negative") << pos + ": -1";
    // Blanks are skipped before the number only; one after it makes the message unreadable.
    QTest::newRow("move number with a blank after it") << pos + ": 5 ";
    QTest::newRow("largest 32-bit move number") << pos + ": 2147483647";
    QTest::newRow("unknown cell code") << "SYOUGI_MSG2:03: 3";
    // The sent board already has 64 cells, so one more is over the limit.
    QTest::newRow("65 cells") << pos + ",02: 3";
    QTest::newRow("pass without colon") << "SYOUGI_MSG7PASS";
    QTest::newRow("chat without colon") << "SYOUGI_MSG4 hi";
    QTest::newRow("extension word without colon") << "SYOUGI_MSG1,a,b";
    QTest::newRow("foreign extension") << "SYOUGI_MSG1:hello;.";
    QTest::newRow("unknown verb") << "SYOUGI_MSG1:my1;jump;q=1;.";
    QTest::newRow("no verb") << "SYOUGI_MSG1:my1;.";
    // The greeting with one field changed.
    const auto hello = [](const char* from, const char* to) {
      QString text = Hello();
      return text.replace(QLatin1String(from), QLatin1String(to));
    };
    QTest::newRow("game identifier in capitals")
        << hello("g=00000000000000ab", "g=00000000000000AB");
    // The identifier has exactly 16 lower-case hex digits; this one has 17.
    QTest::newRow("game identifier too long") << hello("g=00000000000000ab", "g=00000000000000abc");
    // Removes the board's first digit, leaving 63. The next row keeps 64 but makes the first one a
    // 3, which is no cell code.
    QTest::newRow("standing board of 63 cells") << hello(";b=2", ";b=");
    QTest::newRow("standing board with a 3") << hello(";b=2", ";b=3");
    QTest::newRow("standing without its move") << hello(";n=3;", ";");
    QTest::newRow("reset without an identifier") << "SYOUGI_MSG1:my1;reset;q=7;.";
  }
  void refused() {
    QFETCH(QString, text);
    // Uses Decode, not DecodeMessage, so a text that reads as the start of an extension message
    // would fail here too.
    QVERIFY(!net::Decode(text));
  }

  // A kind-1 message of ours whose end has not come is the start of one.
  void extensionStarts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("start");
    QTest::newRow("payload empty") << "SYOUGI_MSG1:" << true;
    // "my" could still grow into the tag "my1;", so it counts as a start. "your;" in the last row
    // cannot, and is no start however much follows.
    QTest::newRow("part of the tag") << "SYOUGI_MSG1:my" << true;
    QTest::newRow("cut in a field") << "SYOUGI_MSG1:my1;hello;g=ab" << true;
    QTest::newRow("cut before the end") << "SYOUGI_MSG1:my1;differ;" << true;
    QTest::newRow("whole") << "SYOUGI_MSG1:my1;differ;." << false;
    QTest::newRow("not ours") << "SYOUGI_MSG1:your;differ" << false;
  }
  void extensionStarts() {
    QFETCH(QString, text);
    QTEST(IsStart(net::Decode(text)), "start");
  }

  // Whatever a text reads as, it is written as a text that reads the same.
  void everyValueSurvivesItsText() {
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    QRandomGenerator rng(11);
    const QString pieces[] = {"SYOUGI_MSG", "1", "2", "4", "6", "7", ":", ",", " ", "00",
                              "my1;", "hello;", "answer;", "q=", "a=", ";.", "=", "0"};
    int decoded = 0;
    for (int round = 0; round < 5000; ++round) {
      QString text;
      const int length = rng.bounded(0, 60);
      while (text.size() < length) {
        // Three times in four a protocol piece is added, otherwise one random character from 0x20
        // to 0x30FF. Random characters alone would hardly ever form a kind word.
        if (rng.bounded(4) != 0) {
          text += pieces[rng.bounded(int(std::size(pieces)))];
        } else {
          text += QChar(static_cast<char16_t>(rng.bounded(0x20, 0x3100)));
        }
      }
      const std::optional<net::Message> message = net::DecodeMessage(text);
      if (!message) continue;
      ++decoded;
      // Values are compared, not texts, since a random text may be an odd form: one ending in
      // "a=5" is written with a=1 and still means the same.
      const std::optional<net::Message> again = net::DecodeMessage(net::Encode(*message));
      QVERIFY2(again && *again == *message, qPrintable(text));
    }
    // The pieces make messages often enough for the property to be tried.
    QVERIFY(decoded > 100);
  }

  // The position counts from 1 within the payload, and 0 means not found: in "I SEND_OK" it is 3.
  // In "I:SEND_OK" the payload ends at the colon, before the words, so the result is 0. Position
  // and extension messages give 0 even when they hold the words.
  void sendOkIsFoundInThePayloadOnly_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("at");
    QTest::newRow("acknowledgement") << kAck << 1;
    QTest::newRow("chat holding it") << "SYOUGI_MSG4:I SEND_OK" << 3;
    QTest::newRow("after the payload") << "SYOUGI_MSG4:I:SEND_OK" << 0;
    QTest::newRow("position") << "SYOUGI_MSG2:SEND_OK: 1" << 0;
    QTest::newRow("extension") << "SYOUGI_MSG1:SEND_OK" << 0;
    QTest::newRow("no kind") << "SEND_OK" << 0;
  }
  void sendOkIsFoundInThePayloadOnly() {
    QFETCH(QString, text);
    // The cast gives the result the type of the "at" column, which QTEST requires to match.
    QTEST(int(net::SendOkPosition(text)), "at");
  }
};

// The codec needs no window, so the test runs on a QCoreApplication and without a display.
QTEST_GUILESS_MAIN(CodecTest)
#include "test_codec.moc"
