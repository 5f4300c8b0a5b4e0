// SPDX-License-Identifier: GPL-3.0-or-later
// The receive path of a game in fakes of its window, fed without a socket
// on a clock the test moves: the stream of a played game cut at every
// offset, its rest coming a while later, and what a hostile peer sends.
// What the game takes (move numbers, boards, texts, boxes, acknowledgements,
// record lines) is compared, not only how many messages came.
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "fakes/fake_clock.h"
#include "fakes/fake_game_view.h"
#include "fakes/position_tap.h"
#include "game/game.h"
#include "game/game_parts.h"
#include "played_stream.h"
#include "titles.h"

namespace {

using nettest::Reply;

QByteArray U(const QString& text) { return net::EncodeUtf16Le(text); }

const QString kAck = QString::fromUtf16(net::kAckMessage);
const QString kPass = QString::fromUtf16(net::kPassMessage);

// Longer than the wait: the other player thinking between two sends.
constexpr int64_t kThinkMs = 2 * net::kHoldMs;

// One copy of the game in fakes of its window, set up as the window's
// first paint leaves it, and connected to nothing: what it sends goes
// nowhere, what it receives is handed in. Its program directory is shared
// by every run of a test, so that thousands of runs make no directories.
struct Receiver {
  fakes::FakeView view;
  fakes::FakeHost host;
  game::Game game;
  game::Parts& parts = game::PartsOf(game);
  game::GameState& state = parts.State;
  fakes::FakeClock* clock = new fakes::FakeClock;
  QStringList taken;     // "move: board" of every position taken
  QStringList refused;   // what the player could not do
  fakes::PositionTap tap{parts.Received, [this](const net::PositionMessage& p) {
                           if (!tap.Inner().OnPosition(p)) return false;
                           taken << QString::number(state.TeCount) + ": " +
                                        QString::fromStdString(board::WriteHexPairs(game.Ban().board, false));
                           return true;
                         }};

  Receiver(const QString& programDir, int32_t move)
      : game(host, view, programDir, [](const QString&) { return false; }) {
    game.ShowPosition(game.Ban().text);
    parts.Messaging.SetClock(std::unique_ptr<net::ReceiveClock>(clock));
    state.Connected = true;
    view.SendAllowed(true);
    state.TeCount = move;
    parts.Messaging.SetHandler(tap);
  }

  QString Title() const { return host.titles.value(host.titles.size() - 1); }

  void Receive(const QByteArray& bytes) { parts.Messaging.InjectReceipt(bytes); }
  void Wait(int64_t ms) { clock->Advance(ms); }

  // What the window lets the player do: drop a stone on an empty cell only
  // when it is their turn and no chat waits, pass and send only while the
  // buttons are on.
  void Do(const nettest::PeerSend& send) {
    switch (send.reply) {
      case Reply::None:
        return;
      case Reply::Move:
        if (!state.MyTurn || state.SendLock || !state.BanReady || !game.PlayStone(send.cell)) {
          refused << "move " + QString::number(state.TeCount + 1);
          return;
        }
        return;
      case Reply::Pass:
        if (!view.pass) {
          refused << "pass " + QString::number(state.TeCount + 1);
          return;
        }
        game.Pass();
        return;
      case Reply::Chat:
        if (!view.send) {
          refused << "chat";
          return;
        }
        view.messageLine = nettest::ReceiversChat();
        game.SendChat(view.messageLine);
        return;
    }
  }

  // The texts shown, each completion folded into the start it completes.
  QStringList Lines() const {
    QStringList lines;
    for (const QString& line : view.lines) {
      if (!lines.isEmpty() && line.size() > lines.last().size() && line.startsWith(lines.last())) {
        lines.last() = line;
      } else {
        lines << line;
      }
    }
    return lines;
  }
  QStringList Boxes() const {
    QStringList boxes;
    for (const QString& box : host.boxes) boxes << box.left(box.lastIndexOf('@'));
    return boxes;
  }
  QStringList Moves() const {
    QStringList moves;
    for (const QString& t : taken) moves << t.section(':', 0, 0);
    return moves;
  }
  QStringList Record() const {
    QFile f(parts.Kifu.PathInRecordDir(QStringLiteral("ChessAll.chs")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
  }
  // Lets what the game put off until the event loop turns (a failed
  // record line's box) happen, and checks that it had its turn.
  bool Settle() {
    bool turned = false;
    QTimer::singleShot(0, [&turned] { turned = true; });
    return QTest::qWaitFor([&turned] { return turned; }, 5000);
  }
};

// Everything the game shows and does, for comparing two runs.
struct Outcome {
  QStringList taken, refused, lines, boxes;
  QString title, status;
  int answers = 0;
  bool sendLock = false;
  int held = 0;

  // What differs from `o`, each as "what: this / o"; empty when nothing does.
  QStringList Differences(const Outcome& o) const {
    QStringList d;
    const auto differ = [&d](const char* what, const QString& a, const QString& b) {
      if (a != b) d << QString("%1: %2 / %3").arg(what, a, b);
    };
    differ("taken", taken.join(" | "), o.taken.join(" | "));
    differ("refused", refused.join(", "), o.refused.join(", "));
    differ("lines", lines.join(" | "), o.lines.join(" | "));
    differ("boxes", boxes.join(", "), o.boxes.join(", "));
    differ("title", title, o.title);
    differ("status", status, o.status);
    differ("answers", QString::number(answers), QString::number(o.answers));
    differ("chat lock", QString::number(sendLock), QString::number(o.sendLock));
    differ("bytes held", QString::number(held), QString::number(o.held));
    return d;
  }
};

// The played stream sent by the other copy, each send after the other
// player has thought; the send that holds byte `cut` is cut there, its rest
// coming `delayMs` later. A cut of -1 cuts nothing.
Outcome Play(const QString& dir, const nettest::PlayedStream& game, qsizetype cut,
             int64_t delayMs) {
  Receiver r(dir, 0);
  qsizetype offset = 0;
  for (const nettest::PeerSend& send : game.sends) {
    const QByteArray bytes = U(send.text);
    r.Wait(kThinkMs);
    if (cut > offset && cut < offset + bytes.size()) {
      r.Receive(bytes.left(cut - offset));
      r.Wait(delayMs);
      r.Receive(bytes.mid(cut - offset));
    } else {
      r.Receive(bytes);
    }
    offset += bytes.size();
    r.Do(send);
  }
  r.Wait(kThinkMs);
  Outcome o;
  o.taken = r.taken;
  o.refused = r.refused;
  o.lines = r.Lines();
  o.boxes = r.Boxes();
  o.title = r.Title();
  o.status = r.view.statusText;
  o.answers = r.parts.Messaging.Acknowledgements();
  o.sendLock = r.state.SendLock;
  o.held = r.parts.Messaging.HeldBytes();
  return o;
}

QString Board(const QString& first) {
  QStringList cells;
  for (int k = 0; k < 64; ++k) cells << (k == 0 ? first : QStringLiteral("02"));
  return cells.join(',');
}

QString P(int move, const QString& first = "00") {
  return "SYOUGI_MSG2:" + Board(first) + ": " + QString::number(move);
}

// The hex-pair form of a position in digit form.
QString HexPairs(const QString& digits) {
  QStringList cells = digits.split(',');
  for (QString& c : cells) c.prepend('0');
  return cells.join(',');
}

struct Timed {
  int64_t at;
  QByteArray bytes;
};
using TimedReceipts = QList<Timed>;

}  // namespace

Q_DECLARE_METATYPE(Timed)

class FramerCutsTest : public QObject {
  Q_OBJECT

 private slots:
  // The game as played, uncut, is what both boards say it is.
  void playedStreamAsItWasPlayed() {
    const nettest::PlayedStream game = nettest::PlayedGame();
    QVERIFY(game.ok);
    const Outcome o = Play(dir_.path(), game, -1, 0);
    QCOMPARE(o.taken, game.positions);
    QCOMPARE(o.lines, game.lines);
    QCOMPARE(o.refused, QStringList());
    QCOMPARE(o.boxes, QStringList{"PASSです。"});
    QCOMPARE(o.answers, game.answers);
    QCOMPARE(o.title, nettest::Title("後手", 12));
    QCOMPARE(o.sendLock, false);
    QCOMPARE(o.held, 0);
  }

  // Cut at every byte, the rest coming as late as one retransmission on a
  // fast link, on a slow one, and just within the wait: the game takes
  // exactly what it takes uncut.
  void playedStreamCutAtEveryOffset_data() {
    QTest::addColumn<qint64>("delayMs");
    QTest::newRow("rest 20 ms later") << qint64(20);
    QTest::newRow("rest 250 ms later") << qint64(250);
    QTest::newRow("rest 900 ms later") << qint64(900);
  }
  void playedStreamCutAtEveryOffset() {
    QFETCH(qint64, delayMs);
    const nettest::PlayedStream game = nettest::PlayedGame();
    QVERIFY(game.ok);
    const Outcome uncut = Play(dir_.path(), game, -1, 0);
    QCOMPARE(uncut.taken, game.positions);
    const qsizetype size = game.Bytes().size();
    QVERIFY(size > game.positions.size() * 2 * net::kShortestPosition);
    for (qsizetype cut = 1; cut < size; ++cut) {
      const QStringList differences = Play(dir_.path(), game, cut, delayMs).Differences(uncut);
      if (!differences.isEmpty()) {
        QFAIL(qPrintable(QString("cut at byte %1 of %2, cut / uncut: %3")
                             .arg(cut)
                             .arg(size)
                             .arg(differences.join("; "))));
      }
    }
  }

  // What a peer that is not this program sends, in receipts at the times
  // given; the wait runs out in between as the game's timer would.
  void hostilePeer_data() {
    QTest::addColumn<TimedReceipts>("receipts");
    QTest::addColumn<int>("move");  // TeCount before
    QTest::addColumn<bool>("recording");
    QTest::addColumn<QStringList>("moves");  // the numbers of the positions taken
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("answers");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("record");
    const QByteArray zeros1590(1590, '\0');
    const QByteArray zeros1990(1990, '\0');
    const QString chatCut = "SYOUGI_MSG4:" + QString::fromUtf8("次は") + "SYOU";
    const QStringList none;
    const QString noTitle;

    QTest::newRow("at move 8, move 10 without its last digit, the digit 20 ms later")
        << TimedReceipts{{0, U(P(9) + P(10).left(206))}, {20, U("0")}} << 8 << false
        << QStringList{"9", "10"} << nettest::Title("先手", 10) << 2 << none << none;
    QTest::newRow("at move 98, move 100 cut after its 1, the rest 150 ms later")
        << TimedReceipts{{0, U(P(99) + P(100).left(206))}, {150, U("00")}} << 98 << false
        << QStringList{"99", "100"} << nettest::Title("先手", 100) << 2 << none << none;
    QTest::newRow("a position and 1,590 zero bytes in one send")
        << TimedReceipts{{0, U(P(4)) + zeros1590}} << 3 << false << QStringList{"4"}
        << nettest::Title("先手", 4) << 1 << none << none;
    QTest::newRow("a position and 1,590 zero bytes in two sends")
        << TimedReceipts{{0, U(P(4))}, {0, zeros1590}} << 3 << false << QStringList{"4"}
        << nettest::Title("先手", 4) << 1 << none << none;
    QTest::newRow("the pass and 1,990 zero bytes in one send")
        << TimedReceipts{{0, U(kPass) + zeros1990}} << 4 << false << none << noTitle << 1
        << QStringList{"PASSです。"} << none;
    QTest::newRow("a move number cut between its digits, the rest 250 ms later")
        << TimedReceipts{{0, U(P(12).left(206))}, {250, U("2")}} << 11 << false
        << QStringList{"12"} << nettest::Title("先手", 12) << 1 << none << none;
    QTest::newRow("a move number cut between its digits, the rest 900 ms later")
        << TimedReceipts{{0, U(P(12).left(206))}, {900, U("2")}} << 11 << false
        << QStringList{"12"} << nettest::Title("先手", 12) << 1 << none << none;
    QTest::newRow("a kind word cut right after a chat, the rest 250 ms later")
        << TimedReceipts{{0, U(chatCut)}, {250, U(P(12).mid(4))}} << 11 << false
        << QStringList{"12"} << nettest::Title("先手", 12) << 2 << none << none;
    QTest::newRow("a kind word cut right after a chat, the rest 900 ms later")
        << TimedReceipts{{0, U(chatCut)}, {900, U(P(12).mid(4))}} << 11 << false
        << QStringList{"12"} << nettest::Title("先手", 12) << 2 << none << none;
    QTest::newRow("a kind word cut right after a chat, the rest a minute later")
        << TimedReceipts{{0, U(chatCut)}, {60000, U(P(12).mid(4))}} << 11 << false
        << QStringList{"12"} << nettest::Title("先手", 12) << 2 << none << none;

    // The record holds the codes the position was read as.
    QTest::newRow("recording a position as this program sends it: its text")
        << TimedReceipts{{0, U(P(5))}} << 4 << true << QStringList{"5"}
        << nettest::Title("後手", 5) << 1 << none << QStringList{Board("00")};
    QTest::newRow("recording a position whose first element is 0 and a lone surrogate")
        << TimedReceipts{{0, U(P(5, "0" + QString(QChar(0xD800))))}} << 4 << true
        << QStringList{"5"} << nettest::Title("後手", 5) << 1 << none
        << QStringList{Board("00")};
    QTest::newRow("recording a position whose first element is 0 and text")
        << TimedReceipts{{0, U(P(5, QString::fromUtf8("0ミョルト")))}} << 4 << true
        << QStringList{"5"} << nettest::Title("後手", 5) << 1 << none
        << QStringList{Board("00")};
    const QString digits = QString::fromStdString(board::kInitialPosition);
    QTest::newRow("recording a position in digit form")
        << TimedReceipts{{0, U("SYOUGI_MSG2:" + digits + ": 5")}, {0, U(kAck)}} << 4 << true
        << QStringList{"5"} << nettest::Title("後手", 5) << 1 << none
        << QStringList{HexPairs(digits)};
  }
  void hostilePeer() {
    QFETCH(TimedReceipts, receipts);
    QFETCH(int, move);
    QFETCH(bool, recording);
    Receiver r(dir_.path(), move);
    if (recording) r.game.StartRecording();
    for (const Timed& receipt : receipts) {
      r.Wait(receipt.at - r.clock->NowMs());
      r.Receive(receipt.bytes);
    }
    r.Wait(kThinkMs);
    QVERIFY(r.Settle());
    QTEST(r.Moves(), "moves");
    QTEST(r.Title(), "title");
    QTEST(r.parts.Messaging.Acknowledgements(), "answers");
    QTEST(r.Boxes(), "boxes");
    QTEST(r.Record(), "record");
    QCOMPARE(r.parts.Messaging.HeldBytes(), 0);
  }

 private:
  QTemporaryDir dir_;  // the program directory of every copy here
};

QTEST_MAIN(FramerCutsTest)
#include "test_framer_cuts.moc"
