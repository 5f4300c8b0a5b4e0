// SPDX-License-Identifier: GPL-3.0-or-later
// The game two copies share over port 8000, each in fakes of its window:
// joining and resuming, the choice between two games, the agreed new game,
// the end, and disagreement. Each row runs against a copy that shares the
// game and against one that answers as the original program does (it
// acknowledges the greeting and does nothing else with it), where what
// happens is what happened before there was a greeting.
#include <QFile>
#include <QtTest>
#include <functional>
#include <memory>

#include "boards.h"
#include "two_copies.h"
#include "fakes/position_tap.h"
#include "game/game_parts.h"
#include "game/turn_exchange.h"
#include "net/message_framer.h"
#include "shown_game.h"
#include "wire_peer.h"

namespace {

using nettest::AddPeerRows;
using nettest::AtStart;
using nettest::Copy;
using nettest::ExpectOneGame;
using nettest::kWait;
using nettest::LegalMove;
using nettest::MakeCopy;
using nettest::Play;
using nettest::PlayMoves;
using nettest::Table;
using nettest::TurnedHalfRound;

const QString kTakenOver = QString::fromUtf8("相手の対局を引き継ぎました。");
const QString kDisagree = QString::fromUtf8("盤面が食い違っています。");
const QString kChoose = QString::fromUtf8("相手とは別の対局です。相手の対局を続けますか？");
const QString kNewGame = QString::fromUtf8("新しい対局を始めますか？");
const QString kRefused = QString::fromUtf8("新しい対局は断られました。");
const QString kNoAnswer = QString::fromUtf8("新しい対局の返事がありません。");

// Drops what the copy receives of one kind, as a message lost with its
// connection: positions, or the resignation.
class Dropper : public fakes::PositionTap {
 public:
  Dropper(net::MessageHandler& inner, bool positions)
      : PositionTap(inner, [this, positions, &inner](const net::PositionMessage& position) {
          if (positions && dropping) return false;
          return inner.OnPosition(position);
        }),
        positions_(positions) {}
  void OnResignation(const net::Resignation& message) override {
    if (positions_ || !dropping) Inner().OnResignation(message);
  }
  bool dropping = true;

 private:
  bool positions_;
};

}  // namespace

// A fresh copy's greeting as a client would send it, in the receiver's
// order (the initial board reads the same turned half round).
QString FreshGreeting(const game::Game& game) {
  QString digits = QString::fromStdString(board::WriteDigits(game.Ban().board));
  digits.remove(QLatin1Char(','));
  return "SYOUGI_MSG1:my1;hello;g=00000000000000ab;n=0;b=" + digits +
         ";t=1;c=0-0;o=0;u=0;.";
}

class SharedGameTest : public QObject {
  Q_OBJECT

 private slots:
  // Acknowledgements answer messages in order: the one that answers the
  // greeting neither frees the chat nor turns 送　信 on; the next does.
  void acknowledgementOfTheGreetingFreesNothing() {
    nettest::ShownGame g;
    nettest::WirePeer peer(g.game);
    QVERIFY(peer.Ok());
    g.state.Connected = true;
    g.parts.Shared.Connected();
    g.view.SendAllowed(true);
    g.view.messageLine = "x";
    g.ClickSend();
    QVERIFY(g.state.SendLock);
    // Dispatched as the read handler would: this peer socket blocks.
    const QString ack = "SYOUGI_MSG3:SEND_OK";
    g.parts.Messaging.MsgDispatch(ack);
    QVERIFY(g.state.SendLock);
    QVERIFY(!g.view.send);
    g.parts.Messaging.MsgDispatch(ack);
    QVERIFY(!g.state.SendLock);
    QVERIFY(g.view.send);
    const QString sent = peer.Sent();
    QVERIFY(sent.startsWith("SYOUGI_MSG1:my1;hello;"));
    QVERIFY(sent.endsWith(";.SYOUGI_MSG4:x"));
  }

  // The greeting names the copy's last move when its acknowledgement never
  // came on the connection before, and no move once it did.
  void greetingTellsTheUnacknowledgedMove_data() {
    QTest::addColumn<bool>("acknowledged");
    QTest::newRow("acknowledged") << true;
    QTest::newRow("not acknowledged") << false;
  }
  void greetingTellsTheUnacknowledgedMove() {
    QFETCH(bool, acknowledged);
    nettest::ShownGame g;
    nettest::WirePeer peer(g.game);
    QVERIFY(peer.Ok());
    g.state.Connected = true;
    QVERIFY(g.Drop(*LegalMove(g.game.Ban().board, g.state.MyColour)));
    if (acknowledged) g.parts.Messaging.MsgDispatch("SYOUGI_MSG3:SEND_OK");
    g.parts.Shared.Connected();
    const QString sent = peer.Sent();
    QVERIFY(sent.contains(";n=1;"));
    QVERIFY(sent.contains(acknowledged ? ";u=0;" : ";u=1;"));
  }

  // The greeting field by field, in the order the extension writes them:
  // the board as the receiver reads it, this copy's own clock first.
  void greetingIsWrittenInItsOrder() {
    nettest::ShownGame g;
    nettest::WirePeer peer(g.game);
    QVERIFY(peer.Ok());
    g.state.Connected = true;
    QVERIFY(g.Drop(*LegalMove(g.game.Ban().board, g.state.MyColour)));
    g.state.ClockSecs = {17, 4};
    QVERIFY(peer.Sent().startsWith("SYOUGI_MSG2:"));
    g.parts.Shared.Connected();
    QString board;
    for (const QString& pair : QString::fromStdString(board::WriteHexPairs(g.game.Ban().board, true)).split(','))
      board += pair.right(1);
    QCOMPARE(peer.Sent(), "SYOUGI_MSG1:my1;hello;g=" + g.state.GameId + ";n=1;b=" + board +
                              ";t=0;c=4-17;o=0;u=1;h=0;.");
  }

  // A greeting that this program would never send opens nothing, and is
  // answered as any message is.
  void foreignGreetingIsIgnored_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("well formed") << QString() << QString();
    QTest::newRow("identifier with a word") << "g=00000000000000ab" << "g=SEND_OK";
    QTest::newRow("identifier too long") << "g=00000000000000ab" << "g=00000000000000abc";
    QTest::newRow("short board") << "b=2" << "b=";
    QTest::newRow("negative move") << "n=0" << "n=-3";
    QTest::newRow("no end mark") << ";." << ";";
    QTest::newRow("another tag") << "my1;" << "my2;";
  }
  void foreignGreetingIsIgnored() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    nettest::ShownGame g;
    g.state.Connected = true;
    QString greeting = FreshGreeting(g.game);
    if (!from.isEmpty()) greeting.replace(greeting.indexOf(from), from.size(), to);
    g.parts.Messaging.InjectReceipt(net::EncodeUtf16Le(greeting));
    QCOMPARE(g.state.PeerShared, from.isEmpty());
    QCOMPARE(g.parts.Messaging.Acknowledgements(), 1);
    QVERIFY(AtStart(g));
  }

  // A greeting cut anywhere by the network is acted on once, when whole,
  // and answered once.
  void greetingCutAnywhere_data() {
    QTest::addColumn<int>("cut");  // bytes in the first receipt
    QTest::newRow("inside the kind word") << 7;
    QTest::newRow("after the tag") << 2 * 16;
    QTest::newRow("inside the board") << 2 * 60;
    QTest::newRow("odd byte") << 2 * 60 + 1;
    QTest::newRow("before the end mark") << -2;
    QTest::newRow("inside the end mark") << -3;
  }
  void greetingCutAnywhere() {
    QFETCH(int, cut);
    nettest::ShownGame g;
    g.state.Connected = true;
    const QByteArray bytes = net::EncodeUtf16Le(FreshGreeting(g.game));
    const qsizetype at = cut >= 0 ? cut : bytes.size() + cut;
    g.parts.Messaging.InjectReceipt(bytes.left(at));
    QVERIFY(!g.state.PeerShared);
    g.parts.Messaging.InjectReceipt(bytes.mid(at));
    QVERIFY(g.state.PeerShared);
    QCOMPARE(g.parts.Messaging.Acknowledgements(), 1);
    QVERIFY(g.view.lines.isEmpty() || !g.view.lines.last().contains("my1"));
  }

  // Both copies greet; the greeting's acknowledgement frees nothing, with
  // either peer: a chat sent at once still waits for its own answer.
  void greetingOnEveryConnection_data() { AddPeerRows(); }
  void greetingOnEveryConnection() {
    QFETCH(bool, shared);
    Table t(shared);
    QVERIFY(t.Connect());
    QCOMPARE(t.a->state.PeerShared, shared);
    QCOMPARE(t.b->state.PeerShared, shared);
    QVERIFY(t.Disconnect(*t.a));
    QVERIFY(!t.a->state.PeerShared && !t.b->state.PeerShared);
    QVERIFY(t.Connect(false));
    QCOMPARE(t.a->state.PeerShared, shared);
    QCOMPARE(t.b->state.PeerShared, shared);
    QVERIFY(PlayMoves(t, 2));
    ExpectOneGame(*t.a, *t.b);
  }

  // A fresh copy meets one with a game going on: with a shared peer it
  // takes that game over, whichever of the two serves and whichever was
  // fresh; the original peer keeps its initial board.
  void freshCopyTakesOverTheGame_data() {
    QTest::addColumn<bool>("shared");
    QTest::addColumn<bool>("freshServes");
    QTest::newRow("shared peer, fresh client") << true << false;
    QTest::newRow("shared peer, fresh server") << true << true;
    QTest::newRow("original peer, fresh client") << false << false;
    QTest::newRow("original peer, fresh server") << false << true;
  }
  void freshCopyTakesOverTheGame() {
    QFETCH(bool, shared);
    QFETCH(bool, freshServes);
    Table t(shared);
    QVERIFY(t.Connect());
    QVERIFY(PlayMoves(t, 3));
    QVERIFY(t.Disconnect(*t.a));
    // b is replaced by a fresh copy of its kind.
    t.b = MakeCopy(shared);
    const int playing = t.a->state.TeCount;
    const bool aToMove = t.a->state.MyTurn;
    QVERIFY(t.Connect(!freshServes));
    QCOMPARE(t.a->state.TeCount, playing);
    if (!shared) {
      QVERIFY(AtStart(*t.b));
      QVERIFY(!t.a->view.lines.contains(kTakenOver) && !t.b->view.lines.contains(kTakenOver));
      return;
    }
    QCOMPARE(t.b->view.messageLine, kTakenOver);
    ExpectOneGame(*t.a, *t.b);
    QCOMPARE(t.a->state.MyTurn, aToMove);
    QCOMPARE(t.b->view.statusText,
             QString::fromUtf8(aToMove ? "相手は考え中" : "あなたの番"));
    QVERIFY(t.b->view.clockRunning);
    QVERIFY(PlayMoves(t, 2));
    ExpectOneGame(*t.a, *t.b);
  }

  // A move whose position never reached the other copy before the line
  // dropped: a shared peer gets it again on the next connection, whichever
  // side moved, and the game goes on; the original peer never gets it and
  // both copies wait.
  void lostMoveIsSentAgain_data() {
    QTest::addColumn<bool>("shared");
    QTest::addColumn<bool>("serverMoves");
    QTest::newRow("shared peer, server's move lost") << true << true;
    QTest::newRow("shared peer, client's move lost") << true << false;
    QTest::newRow("original peer, server's move lost") << false << true;
    QTest::newRow("original peer, client's move lost") << false << false;
  }
  void lostMoveIsSentAgain() {
    QFETCH(bool, shared);
    QFETCH(bool, serverMoves);
    Table t(shared);
    QVERIFY(t.Connect());
    QVERIFY(PlayMoves(t, 2));
    if (serverMoves == t.b->state.MyTurn) QVERIFY(PlayMoves(t, 1));
    nettest::ShownGame& mover = serverMoves ? *t.a : *t.b;
    nettest::ShownGame& other = serverMoves ? *t.b : *t.a;
    QVERIFY(mover.state.MyTurn);
    const int before = other.state.TeCount;
    Dropper drop(other.parts.Messaging.Handler(), true);
    other.parts.Messaging.SetHandler(drop);
    QVERIFY(mover.Drop(*LegalMove(mover.game.Ban().board, mover.state.MyColour)));
    QTRY_VERIFY_WITH_TIMEOUT(mover.parts.Messaging.Awaited().empty(), kWait);
    QCOMPARE(other.state.TeCount, before);
    QVERIFY(t.Disconnect(*t.a));
    other.parts.Messaging.SetHandler(drop.Inner());
    QVERIFY(t.Connect());
    if (!shared) {
      QCOMPARE(other.state.TeCount, before);
      QVERIFY(!mover.state.MyTurn && !other.state.MyTurn);
      return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(other.state.TeCount, before + 1, kWait);
    QVERIFY(other.state.MyTurn);
    ExpectOneGame(*t.a, *t.b);
    QVERIFY(PlayMoves(t, 2));
    ExpectOneGame(*t.a, *t.b);
  }

  // Two different games going on: the server's player chooses which goes
  // on; the client waits meanwhile; the record keeps the game given up.
  // The original peer is not asked about and each copy keeps its own.
  void twoGamesTheServerChooses_data() {
    QTest::addColumn<bool>("shared");
    QTest::addColumn<bool>("theirs");
    QTest::newRow("shared peer, the client's game") << true << true;
    QTest::newRow("shared peer, the server's game") << true << false;
    QTest::newRow("original peer") << false << false;
  }
  void twoGamesTheServerChooses() {
    QFETCH(bool, shared);
    QFETCH(bool, theirs);
    // Each copy plays a game of its own against a third.
    Table t(shared);
    t.a->game.StartRecording();
    t.b->game.StartRecording();
    for (Copy* mine : {&t.a, &t.b}) {
      Copy third = MakeCopy();
      Table side(true);
      std::swap(side.a, *mine);
      side.shared = shared || mine == &t.a;  // b may be the original
      side.b = std::move(third);
      QVERIFY(side.Connect());
      QVERIFY(PlayMoves(side, mine == &t.a ? 3 : 4));
      QVERIFY(side.Disconnect(*side.b));
      std::swap(side.a, *mine);
    }
    const QString aGame = t.a->state.GameId, bGame = t.b->state.GameId;
    QVERIFY(aGame != bGame);
    const board::Board aBoard = t.a->game.Ban().board, bBoard = t.b->game.Ban().board;
    const std::string bLast = board::WriteHexPairs(t.b->game.Ban().board, false);
    t.a->host.answerYes = theirs;
    bool clientWaited = false;
    t.a->host.whileQuestionOpen = [&] { clientWaited = t.b->parts.Shared.Waiting(); };
    QVERIFY(t.Connect());
    if (!shared) {
      QVERIFY(!t.a->host.questions.contains(kChoose));
      QCOMPARE(t.a->game.Ban().board, aBoard);
      QCOMPARE(t.b->game.Ban().board, bBoard);
      return;
    }
    QCOMPARE(t.a->host.questions, QStringList{kChoose});
    QVERIFY(clientWaited);
    QVERIFY(!t.b->parts.Shared.Waiting());
    ExpectOneGame(*t.a, *t.b);
    QCOMPARE(t.a->state.GameId, theirs ? bGame : aGame);
    QCOMPARE(t.a->state.TeCount, theirs ? 4 : 3);
    QCOMPARE((theirs ? t.a : t.b)->view.messageLine, kTakenOver);
    if (!theirs) {
      // The client's game given up is in its record, before the one taken.
      QFile record(t.b->game.Files().recordDir + "/ChessAll.chs");
      QVERIFY(record.open(QIODevice::ReadOnly));
      const QByteArray lines = record.readAll();
      const qsizetype given = lines.lastIndexOf(QByteArray::fromStdString(bLast));
      QVERIFY(given >= 0);
      QVERIFY(lines.indexOf(QByteArray::fromStdString(board::WriteHexPairs(t.b->game.Ban().board, false)), given) >
              given);
    }
    QVERIFY(PlayMoves(t, 2));
    ExpectOneGame(*t.a, *t.b);
  }

  // 初期化 with a shared peer asks its player: yes resets both boards at
  // once into one new game, the first mover black; no, or an answer that
  // comes too late, changes nothing on either. The original peer is not
  // asked and 初期化 resets one board only.
  void newGameIsAgreed_data() {
    QTest::addColumn<bool>("shared");
    QTest::addColumn<bool>("byServer");
    QTest::addColumn<int>("answer");  // 1 yes, 0 no, -1 too late
    QTest::newRow("shared, server asks, yes") << true << true << 1;
    QTest::newRow("shared, client asks, yes") << true << false << 1;
    QTest::newRow("shared, server asks, no") << true << true << 0;
    QTest::newRow("shared, client asks, no") << true << false << 0;
    QTest::newRow("shared, server asks, too late") << true << true << -1;
    QTest::newRow("original peer, server resets") << false << true << 1;
  }
  void newGameIsAgreed() {
    QFETCH(bool, shared);
    QFETCH(bool, byServer);
    QFETCH(int, answer);
    Table t(shared);
    QVERIFY(t.Connect());
    QVERIFY(PlayMoves(t, 3));
    nettest::ShownGame& asker = byServer ? *t.a : *t.b;
    nettest::ShownGame& asked = byServer ? *t.b : *t.a;
    const QString game = asker.state.GameId;
    const board::Board askerBoard = asker.game.Ban().board;
    const board::Board askedBoard = asked.game.Ban().board;
    asked.host.answerYes = answer != 0;
    if (answer < 0) {
      asker.parts.Shared.SetAnswerTimeout(200);
      asked.host.whileQuestionOpen = [&] {
        QVERIFY(QTest::qWaitFor([&] { return asker.view.messageLine == kNoAnswer; }, kWait));
      };
    }
    asker.game.NewBoard();
    if (!shared) {
      QVERIFY(asked.host.questions.isEmpty());
      QVERIFY(AtStart(asker));
      QCOMPARE(asked.game.Ban().board, askedBoard);
      return;
    }
    // Nothing changes until the answer comes.
    QCOMPARE(asker.game.Ban().board, askerBoard);
    QTRY_COMPARE_WITH_TIMEOUT(asked.host.questions, QStringList{kNewGame}, kWait);
    if (answer == 1) {
      QTRY_VERIFY_WITH_TIMEOUT(AtStart(asker) && AtStart(asked), kWait);
      QTRY_COMPARE_WITH_TIMEOUT(asked.state.GameId, asker.state.GameId, kWait);
      QVERIFY(asker.state.GameId != game);
      QCOMPARE(asker.tray, QString("bl1"));
      QCOMPARE(asked.tray, QString("bl1"));
      // Whoever moves first plays black: here the one who had received the
      // last move.
      nettest::ShownGame& first = t.a->state.MyTurn ? *t.a : *t.b;
      nettest::ShownGame& second = t.a->state.MyTurn ? *t.b : *t.a;
      QVERIFY(Play(first, second));
      QCOMPARE(first.state.MyColour, board::Colour::Black);
      QCOMPARE(second.state.MyColour, board::Colour::White);
      ExpectOneGame(*t.a, *t.b);
      return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(asker.view.messageLine, answer == 0 ? kRefused : kNoAnswer, kWait);
    // A canned text behind the answer: once it is shown, nothing more of
    // the question is on its way.
    asked.game.SendCanned(game::CannedMenu::Aisatsu, 1);
    QTRY_COMPARE_WITH_TIMEOUT(asker.view.messageLine,
                              QString::fromUtf8("ありがとうございました。"), kWait);
    QCOMPARE(asker.game.Ban().board, askerBoard);
    QCOMPARE(asked.game.Ban().board, askedBoard);
    QCOMPARE(asker.state.GameId, game);
    QCOMPARE(asked.state.GameId, game);
    QVERIFY(PlayMoves(t, 1));
  }

  // A resignation lost with its connection: the next greeting says the
  // game has ended, and it has on both; the original peer keeps playing.
  void endHoldsOnBoth_data() { AddPeerRows(); }
  void endHoldsOnBoth() {
    QFETCH(bool, shared);
    Table t(shared);
    QVERIFY(t.Connect());
    QVERIFY(PlayMoves(t, 2));
    Dropper drop(t.b->parts.Messaging.Handler(), false);
    t.b->parts.Messaging.SetHandler(drop);
    t.a->game.Resign();
    QVERIFY(t.a->state.GameOver);
    QTRY_VERIFY_WITH_TIMEOUT(t.a->parts.Messaging.Awaited().empty(), kWait);
    QVERIFY(!t.b->state.GameOver);
    QVERIFY(t.Disconnect(*t.b));
    t.b->parts.Messaging.SetHandler(drop.Inner());
    QVERIFY(t.Connect(false));
    QVERIFY(t.a->state.GameOver);
    QCOMPARE(t.b->state.GameOver, shared);
    if (shared) {
      QCOMPARE(t.b->view.statusText, QString::fromUtf8("対局終了"));
      QVERIFY(!t.b->view.pass && !t.b->view.resignMenu);
    }
  }

  // A position that no move of the mover's colour explains: both copies
  // say so and hold the server's board; with the original peer it is only
  // said, and the board received taken as before.
  void disagreement_data() {
    QTest::addColumn<bool>("shared");
    QTest::addColumn<bool>("serverSends");
    QTest::newRow("shared, the server's move") << true << true;
    QTest::newRow("shared, the client's move") << true << false;
    QTest::newRow("original peer, its move") << false << false;
  }
  void disagreement() {
    QFETCH(bool, shared);
    QFETCH(bool, serverSends);
    Table t(shared);
    QVERIFY(t.Connect());
    QVERIFY(PlayMoves(t, 2));
    if (serverSends != t.a->state.MyTurn) QVERIFY(PlayMoves(t, 1));
    nettest::ShownGame& sender = serverSends ? *t.a : *t.b;
    nettest::ShownGame& receiver = serverSends ? *t.b : *t.a;
    // The sender's board goes wrong: a corner stone from nowhere.
    board::Board wrong = sender.game.Ban().board;
    wrong.Set({0, 0}, board::Colour::White);
    QVERIFY(sender.game.ShowPosition(board::WriteDigits(wrong)));
    const board::Board serverBoard = t.a->game.Ban().board;
    const int move = sender.state.TeCount + 1;
    QVERIFY(sender.Drop(*LegalMove(sender.game.Ban().board, sender.state.MyColour)));
    QTRY_COMPARE_WITH_TIMEOUT(receiver.view.messageLine, kDisagree, kWait);
    if (!shared) {
      QCOMPARE(receiver.state.TeCount, move);
      QVERIFY(TurnedHalfRound(receiver.game.Ban().board, sender.game.Ban().board));
      QCOMPARE(sender.view.messageLine.contains(kDisagree), false);
      return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(sender.view.messageLine, kDisagree, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(
        TurnedHalfRound(t.a->game.Ban().board, t.b->game.Ban().board), kWait);
    if (!serverSends) {
      // The server kept its board, and the client moves again from it.
      QCOMPARE(t.a->game.Ban().board, serverBoard);
      QVERIFY(t.b->state.MyTurn && !t.a->state.MyTurn);
    }
    ExpectOneGame(*t.a, *t.b);
    QVERIFY(PlayMoves(t, 2));
    ExpectOneGame(*t.a, *t.b);
  }
};

QTEST_MAIN(SharedGameTest)
#include "test_shared_game.moc"
