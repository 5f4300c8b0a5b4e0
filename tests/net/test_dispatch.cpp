// SPDX-License-Identifier: GPL-3.0-or-later
// The dispatcher and the acknowledgement: what each kind of message does at
// the receiver, what is answered, and that malformed texts change nothing.
// Replies are read by a plain socket at the other end of a loopback
// connection, with the peer port chosen by the system.
#include <QRandomGenerator>
#include <QtTest>
#include <algorithm>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "fakes/fake_clock.h"
#include "fakes/fake_game_view.h"
#include "fakes/position_tap.h"
#include "game/game.h"
#include "game/game_parts.h"

namespace {

constexpr int kWait = 5000;

const QString kAck = QString::fromUtf16(net::kAckMessage);
const QString kPass = QString::fromUtf16(net::kPassMessage);
const QString kResign = QString::fromUtf16(net::kResignMessage);

QByteArray U(const QString& text) { return net::EncodeUtf16Le(text); }

QString Board(const char* first) {
  QStringList cells;
  for (int k = 0; k < 64; ++k) cells << (k == 0 ? first : "02");
  return cells.join(',');
}

// One copy of the game with fakes of its window, its positions taken by a
// recorder. Its peer socket is one the rig connected itself and handed to
// the connection, which reports no connect for it, so that the connection's
// menus and texts stay out of what is read here; the rig counts the read
// events on their way to the messaging.
struct Rig {
  fakes::FakeView view;
  fakes::FakeHost host;
  QTemporaryDir dir;
  game::Game game{host, view, dir.path()};
  game::Parts& parts = game::PartsOf(game);
  game::GameState& state = parts.State;
  game::HeldPosition& position = parts.Ban;
  net::Connection& connection = parts.Connection;
  net::Messaging& messaging = parts.Messaging;
  QStringList positions;  // board | move number of every position handed on
  fakes::PositionTap tap{parts.Received, [this](const net::PositionMessage& p) {
                           positions << QString::fromStdString(net::BoardText(p)) + "|" +
                                            QString::number(p.move);
                           return true;
                         }};
  int reads = 0;
  int peer = -1;
  QByteArray replies;

  Rig() {
    messaging.SetHandler(tap);
    connection.SetReader([this] {
      ++reads;
      messaging.ReadHandler();
    });
    game.Start();
  }
  // Positions go to the turn exchange, as in the game.
  void ReceiveIntoTurns() { messaging.SetHandler(parts.Received); }
  ~Rig() {
    if (peer >= 0) ::close(peer);
  }

  // Joins the rig's peer socket to a plain socket over loopback.
  // With `buffers`, the kernel's buffers on both ends are that small.
  bool Connect(int buffers = 0) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (buffers) ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &buffers, sizeof buffers);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      ::close(listener);
      return false;
    }
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (buffers) ::setsockopt(s, SOL_SOCKET, SO_SNDBUF, &buffers, sizeof buffers);
    // Blocking, and to a listener that is there: done once it returns.
    const bool made = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    pollfd p{listener, POLLIN, 0};
    if (made && ::poll(&p, 1, kWait) == 1) peer = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    if (peer < 0 || !connection.AdoptPeer(s)) {
      ::close(s);
      return false;
    }
    return true;
  }

  void PeerSend(const QByteArray& bytes) {
    QCOMPARE(::send(peer, bytes.constData(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
  }
  // What has reached the plain socket so far, decoded.
  QString Replies() {
    char buf[4096];
    ssize_t n;
    while ((n = ::recv(peer, buf, sizeof buf, MSG_DONTWAIT)) > 0) replies.append(buf, n);
    return net::DecodeUtf16Le(replies);
  }
};

using Receipts = QList<QByteArray>;

}  // namespace

class DispatchTest : public QObject {
  Q_OBJECT

 private slots:
  void actsByKind_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("text2");
    QTest::addColumn<int>("sendLock");
    QTest::addColumn<bool>("sendButton");
    QTest::addColumn<bool>("clockRuns");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("positions");
    QTest::addColumn<int>("ackPos");

    const QString before = "before";
    const QStringList none;
    const QString board = Board("00");
    auto row = [&](const char* name, const QString& text, const QString& text2, int lock,
                   bool button, bool clock, const QStringList& boxes, const QStringList& positions,
                   int ackPos) {
      QTest::newRow(name) << text << text2 << lock << button << clock << boxes << positions
                          << ackPos;
    };
    // Start: message line "before", SendLock -1, send button off, clock on.
    row("acknowledgement", kAck, before, 0, true, true, none, none, 1);
    row("pass", kPass, "PASS", -1, false, true, {"PASSです。@0"}, none, 0);
    row("resignation", kResign, kResign.mid(12), -1, false, false, none, none, 0);
    row("chat", "SYOUGI_MSG4:こんにちは", "こんにちは", -1, false, true, none, none, 0);
    row("canned", "SYOUGI_MSG6:宜しくお願いします。", "宜しくお願いします。", -1, false, true, none,
        none, 0);
    row("empty chat empties the line", "SYOUGI_MSG4:", "", -1, false, true, none, none, 0);
    row("chat shown up to its colon", "SYOUGI_MSG4:時間: 10分", "時間", -1, false, true, none, none,
        0);
    row("chat containing SEND_OK", "SYOUGI_MSG4:I SEND_OK", "I SEND_OK", -1, false, true, none,
        none, 3);
    row("chat containing SYOUGI_MSG3", "SYOUGI_MSG4:see SYOUGI_MSG3 here", before, 0, true, true,
        none, none, 0);
    row("chat containing SYOUGI_MSG1", "SYOUGI_MSG4:a SYOUGI_MSG1 b", before, -1, false, true, none,
        none, 0);
    row("kind word preceded by letters", "abSYOUGI_MSG6:cd", "cd", -1, false, true, none, none, 0);
    row("position", "SYOUGI_MSG2:" + board + ": 12", before, -1, false, true, none,
        {board + "|12"}, 0);
    row("position with a further field", "SYOUGI_MSG2:" + board + ": 3:junk", before, -1, false,
        true, none, {board + "|3"}, 0);
    row("position number without blank", "SYOUGI_MSG2:" + board + ":7", before, -1, false, true,
        none, {board + "|7"}, 0);
    row("position in digit form", "SYOUGI_MSG2:0,2,1: 4", before, -1, false, true, none,
        {"0,2,1|4"}, 0);

    // Ignored: nothing changes.
    row("no kind word", "hello", before, -1, false, true, none, none, 0);
    row("empty text", "", before, -1, false, true, none, none, 0);
    row("kind 1", "SYOUGI_MSG1,a,b", before, -1, false, true, none, none, 0);
    row("position without fields", "SYOUGI_MSG2", before, -1, false, true, none, none, 0);
    row("position without field 2", "SYOUGI_MSG2:" + board, before, -1, false, true, none, none, 0);
    row("board that does not read", "SYOUGI_MSG2:9: 3", before, -1, false, true, none, none, 0);
    const QString pos = "SYOUGI_MSG2:" + board;
    row("move number empty", pos + ": ", before, -1, false, true, none, none, 0);
    row("move number with letters", pos + ": 1x", before, -1, false, true, none, none, 0);
    row("move number negative", pos + ": -1", before, -1, false, true, none, none, 0);
    row("move number beyond 32 bits", pos + ": 99999999999", before, -1, false, true, none, none,
        0);
    row("move number with trailing blank", pos + ": 5 ", before, -1, false, true, none, none, 0);
    row("acknowledgement without colon", "SYOUGI_MSG3 SEND_OK", before, -1, false, true, none, none,
        0);
    row("chat without colon", "SYOUGI_MSG4 hi", before, -1, false, true, none, none, 0);
    row("resignation without colon", "SYOUGI_MSG5", before, -1, false, true, none, none, 0);
    row("canned without colon", "SYOUGI_MSG6", before, -1, false, true, none, none, 0);
    row("pass without colon", "SYOUGI_MSG7PASS", before, -1, false, true, none, none, 0);
  }
  void actsByKind() {
    QFETCH(QString, text);
    Rig rig;
    rig.view.messageLine = "before";
    rig.state.SendLock = true;
    rig.view.send = false;
    rig.view.clockRunning = true;
    rig.messaging.AckPos = 77;

    rig.messaging.MsgDispatch(text);

    QTEST(rig.view.messageLine, "text2");
    QFETCH(int, sendLock);
    QCOMPARE(rig.state.SendLock, sendLock != 0);
    QTEST(rig.view.send, "sendButton");
    QTEST(rig.view.clockRunning, "clockRuns");
    QTEST(rig.host.boxes, "boxes");
    QTEST(rig.positions, "positions");
    QTEST(int(rig.messaging.AckPos), "ackPos");
  }

  // With the real turn exchange: a board the position reader refuses
  // leaves board and move number as they were.
  void positionReachesTheTurnExchange_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::newRow("readable") << "SYOUGI_MSG2:" + Board("00") + ": 9" << true;
    QTest::newRow("refused by the board") << "SYOUGI_MSG2:" + Board("09") + ": 9" << false;
    QTest::newRow("too many cells") << "SYOUGI_MSG2:" + Board("00") + ",00: 9" << false;
  }
  void positionReachesTheTurnExchange() {
    QFETCH(QString, text);
    QFETCH(bool, taken);
    Rig rig;
    rig.ReceiveIntoTurns();
    rig.state.TeCount = 4;
    const std::string before = rig.position.text;
    rig.messaging.MsgDispatch(text);
    QCOMPARE(rig.state.TeCount, taken ? 9 : 4);
    QCOMPARE(rig.position.text, taken ? Board("00").toStdString() : before);
    QCOMPARE(rig.messaging.AckPos, 0);
  }

  // Nothing a peer sends can crash the dispatcher or make AckPos point
  // outside the text.
  void arbitraryTexts() {
    QRandomGenerator rng(7);
    const QString pieces[] = {"SYOUGI_MSG", "2", "3", "4", "7", ":", ",", " ", "SEND_OK", "5"};
    for (int round = 0; round < 3000; ++round) {
      QString text;
      const int length = rng.bounded(0, 300);
      while (text.size() < length) {
        if (rng.bounded(3) == 0) {
          text += pieces[rng.bounded(int(std::size(pieces)))];
        } else {
          text += QChar(static_cast<char16_t>(rng.bounded(0x10000)));
        }
      }
      Rig rig;
      rig.ReceiveIntoTurns();
      rig.messaging.MsgDispatch(text);
      QVERIFY(rig.messaging.AckPos >= 0 && rig.messaging.AckPos <= text.size());
    }
  }

  // Whole receipts through the read handler: each receipt is sent once the
  // previous one has been read, and a closing kind-1 message shows that
  // everything before it has been handled.
  void answers_data() {
    QTest::addColumn<Receipts>("receipts");
    QTest::addColumn<int>("answers");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("line");

    const QStringList none;
    QByteArray noise;
    QRandomGenerator rng(99);
    for (int i = 0; i < 600; ++i) noise += char(rng.bounded('a', 'z' + 1));

    QTest::newRow("pass, answered after its box")
        << Receipts{U(kPass)} << 1 << QStringList{"PASSです。@0"} << "PASS";
    QTest::newRow("acknowledgement, nothing back") << Receipts{U(kAck)} << 0 << none << "";
    QTest::newRow("canned text") << Receipts{U("SYOUGI_MSG6:それでは、始めます。")} << 1 << none
                                 << "それでは、始めます。";
    QTest::newRow("empty chat") << Receipts{U("SYOUGI_MSG4:")} << 1 << none << "";
    QTest::newRow("chat containing SEND_OK")
        << Receipts{U("SYOUGI_MSG4:SEND_OK!")} << 0 << none << "SEND_OK!";
    QTest::newRow("chat containing SYOUGI_MSG3")
        << Receipts{U("SYOUGI_MSG4:SYOUGI_MSG3 x")} << 1 << none << "";
    // No message starts at a kind word without its colon: at the start of a
    // connection they are one text, answered once.
    QTest::newRow("kinds 3 to 7 without colon")
        << Receipts{U("SYOUGI_MSG3 x"), U("SYOUGI_MSG4 x"), U("SYOUGI_MSG5 x"), U("SYOUGI_MSG6 x"),
                    U("SYOUGI_MSG7 x")}
        << 1 << none << "";
    QTest::newRow("kinds 3 to 7 without colon after a message are skipped")
        << Receipts{U(kPass), U("SYOUGI_MSG3 x"), U("SYOUGI_MSG5 x"), U("SYOUGI_MSG7 x")} << 1
        << QStringList{"PASSです。@0"} << "PASS";
    QTest::newRow("a stray byte shifts nothing")
        << Receipts{U(kAck) + "x", U("SYOUGI_MSG6:y" + kPass)} << 2
        << QStringList{"PASSです。@1"} << "PASS";
    QTest::newRow("bad position") << Receipts{U("SYOUGI_MSG2:" + Board("00") + ": x")} << 1 << none
                                  << "";
    QTest::newRow("two messages in one receipt")
        << Receipts{U("SYOUGI_MSG6:a" + kAck + "SYOUGI_MSG4:b")} << 2 << none << "b";
    QTest::newRow("acknowledgement in two receipts")
        << Receipts{U("SYOUGI_MSG3:SEN"), U("D_OK")} << 0 << none << "";
    QTest::newRow("held tail grown over 1000 units dropped")
        << Receipts{U("SYOUGI_MSG2:" + QString(100, 'a')), U(QString(999, 'a'))} << 0 << none << "";
    QTest::newRow("noise") << Receipts{noise} << 1 << none << "";
    QTest::newRow("odd byte of noise waits, the stream stays aligned")
        << Receipts{noise.left(7), noise.mid(7, 9) + U("SYOUGI_MSG6:z")} << 2 << none << "z";
  }
  void answers() {
    QFETCH(Receipts, receipts);
    QFETCH(int, answers);
    Rig rig;
    QVERIFY(rig.Connect());
    for (const QByteArray& r : receipts + Receipts{U("SYOUGI_MSG1:")}) {
      const int reads = rig.reads;
      rig.PeerSend(r);
      QTRY_VERIFY_WITH_TIMEOUT(rig.reads > reads, kWait);
    }
    QTRY_COMPARE_WITH_TIMEOUT(rig.host.presents, answers + 1, kWait);
    QCOMPARE(rig.Replies(), kAck.repeated(answers + 1));
    QTEST(rig.host.boxes, "boxes");
    QTEST(rig.view.messageLine, "line");
  }

  // The pass notice is modal: messages handled while it is open keep their
  // order, and the pass is answered once the notice closes.
  void passNoticeKeepsTheOrder() {
    Rig rig;
    QVERIFY(rig.Connect());
    bool seenWhileOpen = false;
    const QStringList& shown = rig.view.lines;
    int answeredWhileOpen = -1;
    rig.state.SendLock = true;
    // The acknowledgement handled last inside the box must not stop the
    // pass from being answered.
    rig.host.whileBoxOpen = [&] {
      rig.PeerSend(U("SYOUGI_MSG6:b" + kAck));
      seenWhileOpen = QTest::qWaitFor([&] { return rig.view.messageLine == "b"; }, kWait);
      answeredWhileOpen = rig.host.presents;
    };
    rig.PeerSend(U(kPass + "SYOUGI_MSG6:a"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.host.presents, 3, kWait);
    QCOMPARE(shown, (QStringList{"PASS", "a", "b"}));
    QCOMPARE(rig.host.boxes, QStringList{"PASSです。@0"});
    QVERIFY(seenWhileOpen);
    QCOMPARE(rig.state.SendLock, false);
    QCOMPARE(answeredWhileOpen, 2);
    QCOMPARE(rig.Replies(), kAck.repeated(3));
  }

  // A flood of passes: the first opens the notice, and every pass that
  // comes while it is open is shown by it and answered at once, without a
  // further box; a pass after the notice has closed opens a new one.
  void passFloodOpensOneNotice() {
    Rig rig;
    QVERIFY(rig.Connect());
    constexpr int kFlood = 5000;  // far more than one receipt held before
    int depth = 0, deepest = 0;
    int answeredWhileOpen = -1;
    bool allInWhileOpen = false;
    QString lineWhileOpen;
    auto answers = [&] { return int(rig.Replies().size() / kAck.size()); };
    rig.host.whileBoxOpen = [&] {
      deepest = std::max(deepest, ++depth);
      // The box's own event loop runs until everything behind it is in.
      allInWhileOpen = QTest::qWaitFor(
          [&] { return rig.view.messageLine == "c" && answers() >= kFlood; }, 20000);
      answeredWhileOpen = answers();
      lineWhileOpen = rig.view.messageLine;
      --depth;
    };
    rig.PeerSend(U(kPass.repeated(kFlood) + "SYOUGI_MSG6:c"));
    QTRY_COMPARE_WITH_TIMEOUT(answers(), kFlood + 1, 20000);
    QCOMPARE(deepest, 1);
    QVERIFY(allInWhileOpen);
    QCOMPARE(rig.host.boxes, QStringList{"PASSです。@0"});
    // Every covered pass and the canned text, but not yet the first pass.
    QCOMPARE(answeredWhileOpen, kFlood);
    QCOMPARE(lineWhileOpen, QString("c"));
    QCOMPARE(rig.Replies(), kAck.repeated(kFlood + 1));

    rig.host.whileBoxOpen = nullptr;
    rig.PeerSend(U(kPass));
    QTRY_COMPARE_WITH_TIMEOUT(rig.host.boxes.size(), 2, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(answers(), kFlood + 2, kWait);

    // Closed at once, as soon as it opens: the passes that waited behind it
    // in the queue are covered all the same.
    rig.PeerSend(U(kPass.repeated(2000)));
    QTRY_COMPARE_WITH_TIMEOUT(answers(), kFlood + 2002, kWait);
    QCOMPARE(rig.host.boxes.size(), 3);
  }

  // A peer that floods and never reads: the answers pile up until the
  // connection's cap, and the connection then ends as a close does.
  void peerThatNeverReadsIsClosed() {
    Rig rig;
    QVERIFY(rig.Connect(4096));
    rig.connection.SetSendQueueLimit(8192);
    rig.view.pass = true;
    const QByteArray flood = U(kPass.repeated(500));
    for (int round = 0; round < 100 && rig.connection.HasPeer(); ++round) {
      const int reads = rig.reads;
      rig.PeerSend(flood);
      QVERIFY(QTest::qWaitFor([&] { return rig.reads > reads || !rig.connection.HasPeer(); },
                              kWait));
    }
    QVERIFY(!rig.connection.HasPeer());
    QCOMPARE(platform::SocketErrorText(rig.connection.CloseReason()),
             QString::fromUtf8("バッファ領域不足。"));
    QCOMPARE(rig.view.messageLine, QString("CLOSE"));
    QVERIFY(!rig.view.pass);
    QVERIFY(rig.view.canConnect);
    QCOMPARE(rig.state.Connected, false);
  }

  // The wait for the rest of a held tail, on a clock the test moves: a tail
  // completed in time is taken whole, one the peer really sent as it is
  // taken when the wait ends, free text is shown at once; each is answered
  // exactly once.
  void heldTailWaitsForItsRest_data() {
    QTest::addColumn<Receipts>("receipts");
    QTest::addColumn<QList<int>>("pauses");  // ms the clock goes on after each receipt
    QTest::addColumn<QStringList>("positions");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("answers");
    const QString board = Board("00");
    const QString pos12 = "SYOUGI_MSG2:" + board + ": 12";
    const QString chat = "SYOUGI_MSG4:hello";
    const int hold = int(net::kHoldMs);
    const QStringList none;
    QTest::newRow("move number's rest within the wait")
        << Receipts{U(pos12.left(206)), U(pos12.mid(206))} << QList<int>{hold - 1, 0}
        << QStringList{board + "|12"} << "" << 1;
    QTest::newRow("move number taken as it stands once the wait is over")
        << Receipts{U(pos12.left(206))} << QList<int>{hold} << QStringList{board + "|1"} << ""
        << 1;
    QTest::newRow("chat shown at once")
        << Receipts{U(chat)} << QList<int>{0} << none << "hello" << 1;
    QTest::newRow("chat completed in time, answered once")
        << Receipts{U("SYOUGI_MSG4:hel"), U("lo")} << QList<int>{hold - 1, hold} << none
        << "hello" << 1;
    QTest::newRow("chat ending in an odd byte")
        << Receipts{U(chat).left(33)} << QList<int>{hold} << none << "hell" << 1;
    QTest::newRow("chat, then a kind word cut")
        << Receipts{U(chat + QString("SYOU")), U("GI_MSG6:x")} << QList<int>{hold - 1, 0} << none
        << "x" << 2;
    QTest::newRow("kind word cut after a pass, its rest long after")
        << Receipts{U(kPass + "SYOUGI"), U("_MSG6:y")} << QList<int>{60 * hold, 0} << none << "y"
        << 2;
    QTest::newRow("nothing held, nothing to wait for")
        << Receipts{U(kResign)} << QList<int>{0} << none << kResign.mid(12) << 1;
  }
  void heldTailWaitsForItsRest() {
    QFETCH(Receipts, receipts);
    QFETCH(QList<int>, pauses);
    Rig rig;
    auto* clock = new fakes::FakeClock;
    rig.messaging.SetClock(std::unique_ptr<net::ReceiveClock>(clock));
    rig.state.TeCount = 11;
    QVERIFY(rig.Connect());
    for (int k = 0; k < receipts.size(); ++k) {
      const int reads = rig.reads;
      rig.PeerSend(receipts[k]);
      QTRY_VERIFY_WITH_TIMEOUT(rig.reads > reads, kWait);
      // Whatever waits for its rest waits for the clock, and for nothing
      // else, from the receipt on.
      QCOMPARE(clock->Running(), rig.messaging.Holding());
      if (clock->Running()) QCOMPARE(clock->Deadline(), clock->NowMs() + net::kHoldMs);
      clock->Advance(pauses[k]);
    }
    QTEST(rig.positions, "positions");
    QTEST(rig.view.messageLine, "line");
    QFETCH(int, answers);
    QCOMPARE(rig.host.presents, answers);
    QTRY_COMPARE_WITH_TIMEOUT(rig.Replies(), kAck.repeated(answers), kWait);
  }

  // The wait for a held tail never runs out while what came before it is
  // still being handled: a peer's backlog of positions and the first bytes
  // of one more, whose rest comes while the receiver is still at work.
  void holdOutlastsABacklog_data() {
    QTest::addColumn<int>("cut");  // bytes of the last position in the first send
    QTest::newRow("cut in its kind word") << 11;
    QTest::newRow("cut in its board") << 200;
    // The number expected is the one after the backlog's last.
    QTest::newRow("cut after the first digit of its number") << 2 * 206;
  }
  void holdOutlastsABacklog() {
    QFETCH(int, cut);
    constexpr int kFrom = 20;
    constexpr int kBacklog = 150;
    Rig rig;
    auto* clock = new fakes::FakeClock;
    rig.messaging.SetClock(std::unique_ptr<net::ReceiveClock>(clock));
    rig.ReceiveIntoTurns();
    rig.state.TeCount = kFrom;
    QVERIFY(rig.Connect());
    const auto position = [](int move) {
      return U("SYOUGI_MSG2:" + Board(move % 2 ? "00" : "01") + ": " + QString::number(move));
    };
    QByteArray backlog;
    for (int move = kFrom + 1; move <= kFrom + kBacklog; ++move) backlog += position(move);
    const QByteArray last = position(kFrom + kBacklog + 1);
    // Each position keeps the receiver busy for 20 ms: the backlog takes
    // far longer than the wait. The rest of the cut one comes halfway.
    int taken = 0;
    rig.host.drawPosition = [&](const board::Board&) {
      clock->PassWhileBusy(20);
      if (++taken == kBacklog / 2) rig.PeerSend(last.mid(cut));
    };
    rig.PeerSend(backlog + last.left(cut));
    QTRY_COMPARE_WITH_TIMEOUT(rig.state.TeCount, kFrom + kBacklog + 1, kWait);
    QCOMPARE(taken, kBacklog + 1);
    QVERIFY(clock->NowMs() > 2 * net::kHoldMs);
    QTRY_COMPARE_WITH_TIMEOUT(rig.Replies(), kAck.repeated(kBacklog + 1), kWait);
    QCOMPARE(rig.host.presents, kBacklog + 1);
    QVERIFY(!rig.messaging.Holding());
  }

  // A tail held when the connection closes never acts.
  void heldTailOfAClosedConnectionNeverActs() {
    Rig rig;
    auto* clock = new fakes::FakeClock;
    rig.messaging.SetClock(std::unique_ptr<net::ReceiveClock>(clock));
    QVERIFY(rig.Connect());
    rig.PeerSend(U("SYOUGI_MSG7:PA"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.reads, 1, kWait);
    QVERIFY(clock->Running());
    ::close(rig.peer);
    rig.peer = -1;
    QTRY_VERIFY_WITH_TIMEOUT(!rig.connection.HasPeer(), kWait);
    clock->Advance(net::kHoldMs);
    QCOMPARE(rig.view.messageLine, QString("CLOSE"));
    QCOMPARE(rig.host.presents, 0);
    QVERIFY(rig.host.boxes.isEmpty());
  }

  // The peer closes while the pass notice is open: what it sent behind the
  // pass no longer acts once the close has been shown. The close is handled
  // as its notification would be, before the notice's event loop turns and
  // takes up what waits behind the pass.
  void nothingActsAfterThePeersClose() {
    Rig rig;
    QVERIFY(rig.Connect());
    rig.view.pass = false;
    bool closedWhileOpen = false;
    rig.host.whileBoxOpen = [&] {
      ::close(rig.peer);
      rig.peer = -1;
      rig.connection.OnClose();
      closedWhileOpen = !rig.connection.HasPeer();
    };
    rig.ReceiveIntoTurns();
    const std::string before = rig.position.text;
    rig.PeerSend(U(kPass + "SYOUGI_MSG2:" + Board("00") + ": 5" + "SYOUGI_MSG4:after"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.host.boxes.size(), 1, kWait);
    QVERIFY(closedWhileOpen);
    QCOMPARE(rig.view.messageLine, QString("CLOSE"));
    QCOMPARE(rig.position.text, before);
    QCOMPARE(rig.state.TeCount, 0);
    QVERIFY(!rig.view.pass);
  }

  void sendsOutMsgAsItIs_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sent");
    QTest::newRow("chat") << "SYOUGI_MSG4:投了？ ok" << true;
    QTest::newRow("1000 units") << "SYOUGI_MSG4:" + QString(988, QChar(0x3042)) << true;
    QTest::newRow("1001 units") << "SYOUGI_MSG4:" + QString(989, QChar(0x3042)) << false;
  }
  void sendsOutMsgAsItIs() {
    QFETCH(QString, text);
    QFETCH(bool, sent);
    Rig rig;
    QVERIFY(rig.Connect());
    rig.messaging.SendMsg(text);
    rig.messaging.SendMsg("end");
    const QString expected = (sent ? text : QString()) + "end";
    QTRY_COMPARE_WITH_TIMEOUT(rig.Replies(), expected, kWait);
    QCOMPARE(rig.replies, U(expected));
  }

  // The buffers belong to one connection: a held tail of a closed one is
  // not joined to what the next one sends.
  void newConnectionStartsClean() {
    Rig rig;
    QVERIFY(rig.Connect());
    rig.PeerSend(U("SYOUGI_MSG7:PA"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.reads, 1, kWait);
    QCOMPARE(rig.host.presents, 0);
    rig.connection.CloseSockets();
    ::close(rig.peer);
    rig.peer = -1;
    QVERIFY(rig.Connect());
    rig.PeerSend(U("SS"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.host.presents, 1, kWait);
    QCOMPARE(rig.view.messageLine, QString());
    QVERIFY(rig.host.boxes.isEmpty());
  }
};

QTEST_MAIN(DispatchTest)
#include "test_dispatch.moc"
