// SPDX-License-Identifier: GPL-3.0-or-later
// Sending and receiving whole positions, the pass, the resignation and the
// board reset, on one copy of the game in fakes of its window. What leaves
// the copy is read at the far end of a loopback connection that the test
// holds itself.
#include <QFile>
#include <QtTest>

#include "../board/board_picture.h"
#include "fakes/peer_position.h"
#include "board/rule.h"
#include "boards.h"
#include "game/game_parts.h"
#include "net/connection.h"
#include "net/messaging.h"
#include "game/turn_exchange.h"
#include "shown_game.h"
#include "titles.h"
#include "turn_rows.h"
#include "wire_peer.h"

namespace {

using nettest::AfterFirstMove;
using nettest::kTitle;
using nettest::Title;
using nettest::TurnedHalfRound;
using nettest::WirePeer;

struct Copy {
  nettest::ShownGame shown;
  // These three references point into shown, which therefore has to be declared first: members are
  // initialised in the order of their declaration.
  game::Game& game = shown.game;
  fakes::FakeView& view = shown.view;
  fakes::FakeHost& host = shown.host;

  const game::GameState& State() const { return game.State(); }
  // A state no command leads to alone: a peer as if connected, a count.
  game::GameState& SetState() { return game::PartsOf(game).State; }
  QStringList Record() const {
    QFile f(shown.dir.filePath("ChessAll.chs"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
  }
};

}  // namespace

class TurnsTest : public QObject {
  Q_OBJECT

 private slots:
  void moveBeforeAnyConnectionCountsButSendsNothing() {
    Copy c;
    WirePeer peer(c.game);
    QVERIFY(peer.Ok());
    c.SetState().SendLock = true;
    c.view.PassAllowed(true);
    game::PartsOf(c.game).Turns.SendBan();
    QCOMPARE(c.State().TeCount, 1);
    QCOMPARE(c.State().SideLabel, QString::fromUtf8("先手"));
    QCOMPARE(c.shown.Title(), Title("先手", 1));
    game::PartsOf(c.game).Turns.SendBan();
    QCOMPARE(c.State().TeCount, 2);
    QCOMPARE(c.shown.Title(), Title("先手", 2));
    QCOMPARE(c.State().OutMsg,
             "SYOUGI_MSG2:" + QString::fromStdString(board::WriteHexPairs(c.game.Ban().board, true)) + ": 2");
    QCOMPARE(peer.Sent(), QString());
    QCOMPARE(c.State().MyTurn, true);
    QCOMPARE(c.State().SendLock, false);
    QCOMPARE(c.view.statusText, QString());
    QVERIFY(c.view.pass);
    QVERIFY(!c.view.clockRunning);
  }

  void sentPositionIsTheReversedBoardAndTheNextNumber_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("ending");
    QTest::newRow("first move") << 0 << ": 1";
    QTest::newRow("tenth move") << 9 << ": 10";
    QTest::newRow("move 12") << 11 << ": 12";
  }
  void sentPositionIsTheReversedBoardAndTheNextNumber() {
    QFETCH(int, before);
    QFETCH(QString, ending);
    Copy c;
    QVERIFY(c.game.ShowPosition(board::WriteDigits(AfterFirstMove())));
    WirePeer peer(c.game);
    QVERIFY(peer.Ok());
    c.SetState().Connected = true;
    c.SetState().TeCount = before;
    game::PartsOf(c.game).Turns.SendBan();
    const QString position = QString::fromStdString(board::WriteHexPairs(c.game.Ban().board, true));
    QCOMPARE(position.size(), 191);
    QCOMPARE(peer.Sent(), "SYOUGI_MSG2:" + position + ending);
  }

  void sendingWhileConnectedHandsOverTheTurn() {
    Copy c;
    WirePeer peer(c.game);
    QVERIFY(peer.Ok());
    c.SetState().Connected = true;
    c.SetState().ClockSecs = {5, 6};
    c.view.PassAllowed(true);
    game::PartsOf(c.game).Turns.SendBan();
    QCOMPARE(c.State().MyTurn, false);
    QCOMPARE(c.view.statusText, QString::fromUtf8("相手は考え中"));
    QVERIFY(!c.view.pass);
    QCOMPARE(c.shown.Title(), Title("先手", 1));
    QCOMPARE(c.State().ClockSecs, (std::array<int32_t, 2>{0, 0}));
    QVERIFY(c.view.clockRunning);
    QCOMPARE(c.view.clockStarts, 1);
    // Only the first move starts the clocks afresh. Move 2 is white's.
    c.SetState().ClockSecs = {3, 4};
    c.SetState().MyTurn = true;
    game::PartsOf(c.game).Turns.SendBan();
    QCOMPARE(c.State().ClockSecs, (std::array<int32_t, 2>{3, 4}));
    QCOMPARE(c.shown.Title(), Title("後手", 2));
  }

  void receivedPosition_data() { nettest::AddReceivedPositionRows(); }
  void receivedPosition() {
    QFETCH(QString, position);
    QFETCH(QString, number);
    QFETCH(bool, taken);
    QFETCH(int, move);
    QFETCH(QString, side);
    Copy c;
    c.SetState().SideLabel = QString::fromUtf8("先手");
    c.SetState().TeCount = 5;
    c.SetState().MyTurn = false;
    c.SetState().ClockSecs = {9, 9};
    c.view.SetStatusText("before");
    c.host.SetWindowTitle("before");
    const board::Board cells = c.game.Ban().board;
    const std::string banString = c.game.Ban().text;
    const int draws = c.host.draws;
    const int alerts = c.host.flashes;

    QCOMPARE(fakes::ReceivePosition(game::PartsOf(c.game).Turns, position, number), taken);

    // Only move 1 starts the clocks; side and stone follow the number.
    QCOMPARE(c.State().SideLabel, side);
    QCOMPARE(c.State().MyColour, side == QString::fromUtf8("先手") ? board::Colour::Black : board::Colour::White);
    QCOMPARE(c.State().ClockSecs, (std::array<int32_t, 2>{9, 9}));
    QVERIFY(!c.view.clockRunning);
    if (!taken) {
      QCOMPARE(c.game.Ban().text, banString);
      QCOMPARE(c.game.Ban().board, cells);
      QCOMPARE(c.host.draws, draws);
      QCOMPARE(c.State().TeCount, 5);
      QCOMPARE(c.State().MyTurn, false);
      QCOMPARE(c.view.statusText, QString("before"));
      QCOMPARE(c.shown.Title(), QString("before"));
      QVERIFY(!c.view.pass);
      QCOMPARE(c.host.flashes, alerts);
      return;
    }
    QCOMPARE(c.game.Ban().text, position.toStdString());
    QCOMPARE(c.game.Ban().board, *board::ReadPosition(position.toStdString(), board::Board()));
    QCOMPARE(c.State().TeCount, move);
    QCOMPARE(c.shown.Title(),
             kTitle + side + ":第 " + QString::number(move) + QString::fromUtf8("手"));
    QCOMPARE(c.State().MyTurn, true);
    QVERIFY(c.view.pass);
    QCOMPARE(c.view.statusText, QString::fromUtf8("あなたの番"));
    QCOMPARE(c.host.draws, draws + 1);
    QCOMPARE(c.host.flashes, alerts + 1);
  }

  // A received position that leaves the player no stone to play says so,
  // and points to パス, which stays enabled.
  void noStoneToPlayPointsToThePass() {
    Copy c;
    board::Board p;
    // Black to move (move 4 was white's): black's one stone closes no line
    // of white's, white's closes black's at c1.
    board_test::Draw(p, {"WB......", "........", "........", "........", "........",
                         "........", "........", "........"});
    QVERIFY(!board::HasLegalMove(p, board::Colour::Black));
    QVERIFY(board::HasLegalMove(p, board::Colour::White));
    QVERIFY(fakes::ReceivePosition(game::PartsOf(c.game).Turns, QString::fromStdString(board::WriteHexPairs(p, false)), " 4"));
    QCOMPARE(c.State().MyColour, board::Colour::Black);
    QCOMPARE(c.view.statusText, QString::fromUtf8("パスの番です"));
    QVERIFY(c.view.pass);
    QVERIFY(!c.State().GameOver);
  }

  // Odd moves are black's, even ones white's: the sender plays the colour of
  // its number, the receiver the other one. Each copy starts with the wrong
  // stone on its tray, so the tray shows whether it was drawn anew.
  void colourFollowsTheMoveNumber_data() { nettest::AddColourRows(); }
  void colourFollowsTheMoveNumber() {
    QFETCH(bool, sent);
    QFETCH(int, move);
    QFETCH(QString, koma);
    QFETCH(QString, side);
    Copy c;
    WirePeer peer(c.game);
    QVERIFY(peer.Ok());
    c.SetState().Connected = true;
    c.SetState().MyColour = koma == "bl1" ? board::Colour::White : board::Colour::Black;
    c.host.OwnStoneChanged(c.State().MyColour);
    if (sent) {
      c.SetState().TeCount = move - 1;
      game::PartsOf(c.game).Turns.SendBan();
      QVERIFY(peer.Sent().endsWith(": " + QString::number(move)));
    } else {
      const QString hex = QString::fromStdString(board::WriteHexPairs(AfterFirstMove(), true));
      QVERIFY(fakes::ReceivePosition(game::PartsOf(c.game).Turns, hex, " " + QString::number(move)));
    }
    QCOMPARE(c.State().MyColour, *board::ColourOfPiece(koma.toStdString()));
    QCOMPARE(c.State().SideLabel, side);
    QCOMPARE(c.shown.Title(), Title(side.toUtf8().constData(), move));
    QCOMPARE(c.shown.tray, koma);
  }

  void moveAfterTheLargestReceivedNumber() {
    Copy c;
    const QString hex = QString::fromStdString(board::WriteHexPairs(AfterFirstMove(), true));
    QVERIFY(fakes::ReceivePosition(game::PartsOf(c.game).Turns, hex, " 2147483646"));
    game::PartsOf(c.game).Turns.SendBan();
    QCOMPARE(c.State().TeCount, 2147483647);
    QVERIFY(c.State().OutMsg.endsWith(": 2147483647"));
    // Received move 2147483646 made this copy black; a move tried without a
    // peer keeps that.
    QCOMPARE(c.shown.Title(), Title("先手", 2147483647));
  }

  void firstPositionReceivedMakesTheSecondPlayer() {
    Copy c;
    const QString black = c.shown.tray;
    QCOMPARE(black, QString("bl1"));
    c.SetState().ClockSecs = {9, 9};
    const board::Board mover = AfterFirstMove();
    QVERIFY(fakes::ReceivePosition(game::PartsOf(c.game).Turns, QString::fromStdString(board::WriteHexPairs(mover, true)), " 1"));
    QCOMPARE(c.State().SideLabel, QString::fromUtf8("後手"));
    QCOMPARE(c.State().MyColour, board::Colour::White);
    QCOMPARE(c.shown.Title(), Title("後手", 1));
    QVERIFY(TurnedHalfRound(c.game.Ban().board, mover));
    const QString tray = c.shown.tray;
    QVERIFY(tray != black);
    QCOMPARE(tray, QString("wh2"));
    QCOMPARE(c.State().ClockSecs, (std::array<int32_t, 2>{0, 0}));
    QVERIFY(c.view.clockRunning);
    QCOMPARE(c.host.flashes, 1);
    // The local clock is the one that runs now: the window's tick counts the
    // local player's while it is this copy's turn.
    QCOMPARE(c.State().MyTurn, true);
    QCOMPARE(c.view.statusText, QString::fromUtf8("あなたの番"));
    QVERIFY(c.view.pass);
  }

  void recordingKeepsSentAndReceivedPositions() {
    Copy c;
    c.SetState().KifuOn = true;
    QVERIFY(c.game.ShowPosition(board::WriteDigits(AfterFirstMove())));
    const QString own = QString::fromStdString(board::WriteHexPairs(c.game.Ban().board, false));
    game::PartsOf(c.game).Turns.SendBan();  // not connected: recorded all the same
    const QString received = QString::fromStdString(board::WriteHexPairs(AfterFirstMove(), true));
    QVERIFY(fakes::ReceivePosition(game::PartsOf(c.game).Turns, received, " 2"));
    QVERIFY(!fakes::ReceivePosition(game::PartsOf(c.game).Turns, "03", " 3"));
    QCOMPARE(c.Record(), (QStringList{own, received}));
  }

  void passSendsThePositionThenThePassNotice() {
    Copy c;
    WirePeer peer(c.game);
    QVERIFY(peer.Ok());
    c.SetState().Connected = true;
    c.SetState().TeCount = 3;
    c.view.PassAllowed(true);
    const board::Board cells = c.game.Ban().board;
    c.shown.ClickPass();
    QCOMPARE(peer.Sent(),
             "SYOUGI_MSG2:" + QString::fromStdString(board::WriteHexPairs(c.game.Ban().board, true)) +
                 ": 4SYOUGI_MSG7:PASS");
    QCOMPARE(c.game.Ban().board, cells);
    QCOMPARE(c.State().TeCount, 4);
    QCOMPARE(c.State().MyTurn, false);
    QCOMPARE(c.view.statusText, QString::fromUtf8("相手は考え中"));
    QVERIFY(!c.view.pass);
    QCOMPARE(c.shown.Title(), Title("後手", 4));
  }

  // A pass while a stone could still be dropped is asked about first; "no"
  // passes nothing. Without a legal move the pass goes at once, unasked.
  void passWithALegalMoveAsksFirst_data() {
    QTest::addColumn<bool>("legalMove");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("passed");
    QTest::newRow("legal move, yes") << true << true << true;
    QTest::newRow("legal move, no") << true << false << false;
    QTest::newRow("no legal move") << false << false << true;
  }
  void passWithALegalMoveAsksFirst() {
    QFETCH(bool, legalMove);
    QFETCH(bool, yes);
    QFETCH(bool, passed);
    Copy c;
    WirePeer peer(c.game);
    QVERIFY(peer.Ok());
    c.SetState().Connected = true;
    c.SetState().TeCount = 4;
    c.host.answerYes = yes;
    if (!legalMove) {
      // White surrounded by black in a corner: black has nothing to flip.
      board::Board p;
      p = board::StoreCodes(p, std::vector<int>(64, 2));
      p.Set({0, 0}, board::Colour::White);
      p.Set({1, 0}, board::Colour::Black);
      p.Set({0, 1}, board::Colour::Black);
      p.Set({1, 1}, board::Colour::Black);
      QVERIFY(c.game.ShowPosition(board::WriteDigits(p)));
    }
    c.view.PassAllowed(true);
    const board::Board cells = c.game.Ban().board;
    c.shown.ClickPass();
    QCOMPARE(c.host.questions,
             legalMove ? QStringList{QString::fromUtf8("打てる所があります。パスしますか？")}
                       : QStringList{});
    QCOMPARE(c.game.Ban().board, cells);
    if (passed) {
      QCOMPARE(peer.Sent(),
               "SYOUGI_MSG2:" + QString::fromStdString(board::WriteHexPairs(c.game.Ban().board, true)) +
                   ": 5SYOUGI_MSG7:PASS");
      QCOMPARE(c.State().TeCount, 5);
      QCOMPARE(c.State().MyTurn, false);
      QVERIFY(!c.view.pass);
    } else {
      QCOMPARE(peer.Sent(), QString());
      QCOMPARE(c.State().TeCount, 4);
      QCOMPARE(c.State().MyTurn, true);
      QVERIFY(c.view.pass);
    }
  }

  void passWithoutConnectionDoesNothing() {
    Copy c;
    WirePeer peer(c.game);
    QVERIFY(peer.Ok());
    c.SetState().TeCount = 3;
    c.game.Pass();
    QCOMPARE(peer.Sent(), QString());
    QCOMPARE(c.State().TeCount, 3);
    QCOMPARE(c.State().MyTurn, true);
    QCOMPARE(c.host.titles, QStringList());  // the window keeps its own name
    QCOMPARE(c.host.questions, QStringList());
  }

  void resignation_data() {
    QTest::addColumn<int>("connected");
    QTest::newRow("connected") << -1;
    QTest::newRow("not connected") << 0;  // sent all the same
  }
  void resignation() {
    QFETCH(int, connected);
    Copy c;
    WirePeer peer(c.game);
    QVERIFY(peer.Ok());
    c.SetState().Connected = (connected != 0);
    c.SetState().TeCount = 7;
    c.SetState().MyTurn = false;
    c.view.ClockStarted();
    c.game.Resign();
    QCOMPARE(peer.Sent(),
             QString::fromUtf8("SYOUGI_MSG5:投了です。あなたの勝ちです。有り難うございました。"));
    QCOMPARE(c.view.messageLine, QString::fromUtf8("あなたの負けです。"));
    QVERIFY(!c.view.clockRunning);
    QCOMPARE(c.State().TeCount, 7);
    QCOMPARE(c.State().MyTurn, false);
    QCOMPARE(c.State().Connected, (connected != 0));
  }

  // 初期化 starts a new game, whoever was to move in the last one: the
  // board, the turn, the clocks and the title as at start; the text boxes
  // and the connection stay.
  void resetStartsANewGame() {
    Copy c;
    const board::Board initialCells = c.game.Ban().board;
    QCOMPARE(c.shown.tray, QString("bl1"));
    WirePeer peer(c.game);
    QVERIFY(peer.Ok());
    QVERIFY(c.game.ShowPosition(board::WriteDigits(AfterFirstMove())));
    QVERIFY(c.game.Ban().board != initialCells);
    game::GameState& s = c.SetState();
    s.Connected = true;
    s.BanReady = false;
    s.TeCount = 5;
    s.SendLock = true;
    s.MyTurn = false;
    s.SideLabel = QString::fromUtf8("後手");
    s.MyColour = board::Colour::White;
    c.host.OwnStoneChanged(s.MyColour);
    s.ClockSecs = {7, 8};
    c.view.ClockStarted();
    c.view.SetStatusText("t1");
    c.view.SetMessageLine("t2");
    c.view.PassAllowed(true);
    c.view.SendAllowed(true);
    c.host.SetWindowTitle("title");
    const int redraws = c.host.draws;
    const int invalidates = c.host.invalidates;

    c.game.NewBoard();

    QCOMPARE(c.game.Ban().text, board::kInitialPosition);
    QCOMPARE(c.game.Ban().board, initialCells);
    // Drawn afresh, black on the tray, and the window asked to show it.
    QCOMPARE(c.host.draws, redraws + 1);
    QCOMPARE(c.shown.tray, QString("bl1"));
    QCOMPARE(c.host.invalidates, invalidates + 1);
    QCOMPARE(s.BanReady, true);
    QCOMPARE(s.SendLock, false);
    QCOMPARE(s.TeCount, 0);
    QCOMPARE(peer.Sent(), QString());
    QCOMPARE(s.Connected, true);
    QCOMPARE(s.MyTurn, true);
    // Whoever moves first in the new game moves black; the tray compared
    // above holds the black stone again.
    QCOMPARE(s.MyColour, board::Colour::Black);
    QCOMPARE(s.ClockSecs, (std::array<int32_t, 2>{0, 0}));
    QVERIFY(!c.view.clockRunning);
    QCOMPARE(c.view.statusText, QString::fromUtf8("あなたの番"));
    QCOMPARE(c.view.messageLine, QString("t2"));
    QVERIFY(c.view.pass);
    QVERIFY(c.view.send);
    QCOMPARE(c.shown.Title(), QString::fromUtf8("ミョルト"));
    // The next move is a first move again.
    game::PartsOf(c.game).Turns.SendBan();
    QCOMPARE(peer.Sent(),
             "SYOUGI_MSG2:" + QString::fromStdString(board::WriteHexPairs(c.game.Ban().board, true)) + ": 1");
  }
};

QTEST_MAIN(TurnsTest)
#include "test_turns.moc"
