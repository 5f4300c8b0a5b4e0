// SPDX-License-Identifier: GPL-3.0-or-later
// Two copies of the game in one process, each in fakes of its window,
// joined over port 8000 on loopback: a game played with the stones a
// player's hand would drop, the talk between the copies, and every way the
// connection ends.
#include <sys/socket.h>

#include <QTemporaryDir>
#include <QtTest>
#include <optional>

#include "../board/board_picture.h"
#include "boards.h"
#include "game/game_parts.h"
#include "game_script.h"
#include "game/chat.h"
#include "net/connection.h"
#include "game/turn_exchange.h"
#include "shown_game.h"
#include "titles.h"

namespace {

using nettest::LegalMove;
using nettest::Title;
using nettest::TurnedHalfRound;

constexpr int kWait = 10000;  // ms

// A pass the script makes is meant, legal moves or not: the fake host
// answers every question yes.
struct Player {
  std::unique_ptr<nettest::ShownGame> shown =
      std::make_unique<nettest::ShownGame>(QByteArray("127.0.0.1\r\n"));

  nettest::ShownGame& operator*() { return *shown; }
  nettest::ShownGame* operator->() { return shown.get(); }

  // The stone from the tray dropped on the cell, as the window drops it.
  void Move(board::CellPoint cell) { shown->Drop(cell); }
  // The boxes shown with this text.
  int Boxes(const QString& text) const {
    int n = 0;
    for (const QString& box : shown->host.boxes) n += box.left(box.lastIndexOf('@')) == text;
    return n;
  }
};

// What the window would draw afresh is what it shows: the board the game
// holds is the one its position text reads as.
bool BoardAgrees(nettest::ShownGame& p) {
  const std::optional<board::Board> fresh = board::ReadPosition(p.game.Ban().text, board::Board());
  return fresh && *fresh == p.game.Ban().board;
}

bool Unconnected(nettest::ShownGame& p) {
  return !p.game.State().Connected && !p.game.PeerSocketOpen() && p.view.canConnect &&
         !p.view.pass && !p.view.send && !p.view.clockRunning;
}

// A copy that serves and one that connects to it. With `original`, b
// answers as the original program does: it acknowledges the greeting and
// shares nothing.
struct Table {
  Player a, b;
  bool original = false;

  explicit Table(bool originalPeer = false) : original(originalPeer) {
    game::PartsOf(b->game).Shared.SetSpoken(!original);
  }

  // Once both are in, and two copies that share the game agree on it.
  bool Connect(bool aServes = true) {
    Player& server = aServes ? a : b;
    Player& client = aServes ? b : a;
    server->Serve();
    client->view.serverAddress = "127.0.0.1";
    client->Join();
    return QTest::qWaitFor(
        [this] {
          return a->game.State().Connected && b->game.State().Connected &&
                 (original || (game::PartsOf(a->game).Shared.Settled() &&
                               game::PartsOf(b->game).Shared.Settled()));
        },
        kWait);
  }
};

// One stone from the player to move, in that player's colour, taken over by
// the other copy.
bool Play(Player& mover, Player& other) {
  const std::string koma = board::PieceName(mover->game.State().MyColour);
  const auto cell = LegalMove(mover->game.Ban().board, mover->game.State().MyColour);
  if (!cell || !mover->game.State().MyTurn) return false;
  const int before = mover->game.Ban().board.Count(*board::ColourOfPiece(koma));
  const int move = mover->game.State().TeCount + 1;
  mover.Move(*cell);
  if (mover->game.State().TeCount != move || mover->game.Ban().board.Count(*board::ColourOfPiece(koma)) < before + 2)
    return false;
  return QTest::qWaitFor(
      [&] { return other->game.State().TeCount == move && other->game.State().MyTurn; }, kWait);
}

// Titles, stones and trays of the two players after `move`, and boards that agree.
void ExpectSides(Player& black, Player& white, int move) {
  QCOMPARE(black->Title(), Title("先手", move));
  QCOMPARE(white->Title(), Title("後手", move));
  QCOMPARE(black->game.State().MyColour, board::Colour::Black);
  QCOMPARE(white->game.State().MyColour, board::Colour::White);
  QCOMPARE(black->tray, QString("bl1"));
  QCOMPARE(white->tray, QString("wh2"));
  QCOMPARE(black->game.State().TeCount, move);
  QCOMPARE(white->game.State().TeCount, move);
  QVERIFY(TurnedHalfRound(black->game.Ban().board, white->game.Ban().board));
}

// Plays moves `from` to `to`, black's (odd) and white's (even) in turn,
// checking both copies' sides after each; stops at the first failure.
void PlayAndExpectSides(Player& black, Player& white, int from, int to) {
  for (int move = from; move <= to; ++move) {
    QVERIFY(move % 2 ? Play(black, white) : Play(white, black));
    ExpectSides(black, white, move);
    if (QTest::currentTestFailed()) return;
  }
}

// Puts the board drawn as rows on this copy and its half-round turn on the
// other, as two copies in the middle of a game hold it.
void SetBoards(Player& mover, Player& other, const QStringList& rows) {
  board::Board p;
  board_test::Draw(p, board_test::InitialPicture());
  board_test::Draw(p, rows);
  QVERIFY(mover->game.ShowPosition(board::WriteDigits(p)));
  QVERIFY(other->game.ShowPosition(board::WriteHexPairs(p, true)));
}

QString Notice(const char* counts, const char* result) {
  return QString::fromUtf8("終局") + QChar(0x3000) + QString::fromUtf8(counts) + QChar(0x3000) +
         QString::fromUtf8(result);
}

// The game is over on this copy: it says so, and takes no stone, no pass
// and no resignation.
void ExpectGameOver(Player& p) {
  QVERIFY(p->game.State().GameOver);
  QCOMPARE(p->view.statusText, QString::fromUtf8("対局終了"));
  QVERIFY(!p->view.pass);
  QVERIFY(!p->view.resignMenu);
  QVERIFY(!p->view.clockRunning);
  const int move = p->game.State().TeCount;
  const board::Board board = p->game.Ban().board;
  const auto cell = LegalMove(board, p->game.State().MyColour);
  if (cell) QVERIFY(!p->game.PlayStone(*cell));
  p->game.Pass();
  QCOMPARE(p->game.State().TeCount, move);
  QCOMPARE(p->game.Ban().board, board);
}

void AbortiveClose(Player& p) {
  const linger hard{1, 0};
  ::setsockopt(static_cast<int>(game::PartsOf(p->game).Connection.PeerDescriptor()), SOL_SOCKET,
               SO_LINGER, &hard, sizeof hard);
  p->game.Disconnect();
}

}  // namespace

class GameTest : public QObject {
  Q_OBJECT

 private slots:
  void scriptedGame() {
    Table t;
    QVERIFY(t.Connect());
    QCOMPARE(t.b->view.serverAddress, QString("127.0.0.1"));

    int move = 0;
    for (const nettest::ScriptStep& step : nettest::kScript) {
      Player& mover = step.byA ? t.a : t.b;
      Player& other = step.byA ? t.b : t.a;
      const int passBoxes = other.Boxes(QString::fromUtf8("PASSです。"));
      ++move;
      QVERIFY(mover->view.pass);
      if (step.pass) {
        mover->ClickPass();
      } else {
        const auto cell = LegalMove(mover->game.Ban().board, mover->game.State().MyColour);
        QVERIFY(cell);
        mover.Move(*cell);
      }
      QCOMPARE(mover->game.State().TeCount, move);
      QCOMPARE(mover->game.State().MyTurn, false);
      QCOMPARE(mover->view.statusText, QString::fromUtf8("相手は考え中"));
      QVERIFY(!mover->view.pass);
      QTRY_COMPARE_WITH_TIMEOUT(other->view.statusText, QString::fromUtf8("あなたの番"), kWait);
      QTRY_COMPARE_WITH_TIMEOUT(other->game.State().TeCount, move, kWait);
      QCOMPARE(other->game.State().MyTurn, true);
      QVERIFY(other->view.pass);
      if (step.pass) {
        QTRY_COMPARE_WITH_TIMEOUT(other.Boxes(QString::fromUtf8("PASSです。")), passBoxes + 1,
                                  kWait);
        QCOMPARE(other->view.messageLine, QString("PASS"));
      }
      // The first mover keeps black, the other turns white.
      QCOMPARE(t.a->Title(), Title("先手", move));
      QCOMPARE(t.b->Title(), Title("後手", move));
      QCOMPARE(t.a->game.State().MyColour, board::Colour::Black);
      QCOMPARE(t.b->game.State().MyColour, board::Colour::White);
      QVERIFY(TurnedHalfRound(t.a->game.Ban().board, t.b->game.Ban().board));
      QVERIFY(BoardAgrees(*t.a));
      QVERIFY(BoardAgrees(*t.b));
    }
    QVERIFY(t.a->view.clockRunning && t.b->view.clockRunning);

    t.a->game.Resign();
    QCOMPARE(t.a->view.messageLine, QString::fromUtf8("あなたの負けです。"));
    QTRY_COMPARE_WITH_TIMEOUT(
        t.b->view.messageLine, QString::fromUtf8("投了です。あなたの勝ちです。有り難うございました。"),
        kWait);
    QVERIFY(!t.a->view.clockRunning);
    QVERIFY(!t.b->view.clockRunning);
    // The game is over on both after a resignation.
    ExpectGameOver(t.a);
    ExpectGameOver(t.b);
    QCOMPARE(t.a->game.State().TeCount, move);
  }

  // The last stone of a game, dropped by black on the server: both copies
  // stop their clocks and tell the result from their own side; the boards
  // stay. A move that leaves a move to either colour ends nothing.
  void endOfGameOnBothCopies_data() {
    QTest::addColumn<QStringList>("rows");  // the server's board before the drop
    QTest::addColumn<QPoint>("drop");
    QTest::addColumn<QString>("blackNotice");
    QTest::addColumn<QString>("whiteNotice");
    const char* win = "あなたの勝ちです。";
    const char* loss = "あなたの負けです。";
    const char* draw = "引き分けです。";
    QTest::newRow("full board, black loses")
        << QStringList{".WWWWWWB", "WWWWWWWW", "WWWWWWWW", "WWWWWWWW",
                       "WWWWWWWW", "WWWWWWWW", "WWWWWWWW", "WWWWWWWW"}
        << QPoint(0, 0) << Notice("黒8　白56", loss) << Notice("黒8　白56", win);
    QTest::newRow("full board, drawn")
        << QStringList{".WBBBBBB", "BBBBBBBB", "BBBBBBBB", "BBBBBBBB",
                       "WWWWWWWW", "WWWWWWWW", "WWWWWWWW", "WWWWWWWW"}
        << QPoint(0, 0) << Notice("黒32　白32", draw) << Notice("黒32　白32", draw);
    QTest::newRow("white wiped out, board not full")
        << QStringList{".WB.....", "........", "........", "........",
                       "........", "........", "........", "........"}
        << QPoint(0, 0) << Notice("黒3　白0", win) << Notice("黒3　白0", loss);
    QTest::newRow("neither can move, board not full")
        << QStringList{".WB.....", "........", "........", "........",
                       "........", "........", "........", ".......W"}
        << QPoint(0, 0) << Notice("黒3　白1", win) << Notice("黒3　白1", loss);
    QTest::newRow("white can still move")
        << QStringList{} << QPoint(5, 3) << QString() << QString();
  }
  void endOfGameOnBothCopies() {
    QFETCH(QStringList, rows);
    QFETCH(QPoint, drop);
    QFETCH(QString, blackNotice);
    QFETCH(QString, whiteNotice);
    // 初期化 on each side alone: a peer that cannot agree a new game.
    Table t(true);
    QVERIFY(t.Connect());
    SetBoards(t.a, t.b, rows);
    t.a->view.messageLine.clear();
    t.b->view.messageLine.clear();
    t.a.Move({drop.x(), drop.y()});
    QCOMPARE(t.a->game.State().TeCount, 1);
    QTRY_COMPARE_WITH_TIMEOUT(t.b->game.State().TeCount, 1, kWait);
    const bool over = !blackNotice.isEmpty();
    QTRY_COMPARE_WITH_TIMEOUT(t.b->view.statusText,
                              QString::fromUtf8(over ? "対局終了" : "あなたの番"), kWait);
    QCOMPARE(t.a->view.messageLine, blackNotice);
    QCOMPARE(t.b->view.messageLine, whiteNotice);
    const bool running = blackNotice.isEmpty();
    QCOMPARE(t.a->view.clockRunning, running);
    QCOMPARE(t.b->view.clockRunning, running);
    QVERIFY(TurnedHalfRound(t.a->game.Ban().board, t.b->game.Ban().board));
    QCOMPARE(t.a->game.State().MyColour, board::Colour::Black);
    QCOMPARE(t.b->game.State().MyColour, board::Colour::White);
    if (!over) {
      QVERIFY(t.b->view.pass && t.b->view.resignMenu);
      return;
    }
    // Over on both: no stone, no pass, no resignation, and the status says so.
    ExpectGameOver(t.a);
    ExpectGameOver(t.b);
    // The ended game's board stays; 初期化 on both starts the next one.
    // A canned text from white comes behind all it sent before: once it is
    // shown, nothing of the last move is under way any more.
    const board::Board ended = t.a->game.Ban().board;
    t.b->game.SendCanned(game::CannedMenu::Aisatsu, 1);
    QTRY_COMPARE_WITH_TIMEOUT(t.a->view.messageLine, QString::fromUtf8("ありがとうございました。"),
                              kWait);
    QCOMPARE(t.a->game.Ban().board, ended);
    t.a->game.NewBoard();
    t.b->game.NewBoard();
    // A new game, the turn as it stood: white, who received the last move,
    // may open it.
    for (Player* p : {&t.a, &t.b}) {
      const bool myTurn = (*p)->game.State().MyTurn;
      QVERIFY(!(*p)->game.State().GameOver);
      QVERIFY((*p)->view.resignMenu);
      QCOMPARE((*p)->view.pass, myTurn);
      QCOMPARE((*p)->view.statusText, QString::fromUtf8(myTurn ? "あなたの番" : "相手は考え中"));
    }
    QVERIFY(Play(t.b, t.a));
    QVERIFY(t.a->view.clockRunning);
    QVERIFY(t.b->view.clockRunning);
  }

  // A resignation ends the game on both copies, after the question: "no"
  // leaves all as it was. Neither board takes a stone until a new game,
  // which the other player's first move from the initial position starts
  // too.
  void resignationEndsTheGameOnBoth_data() {
    QTest::addColumn<bool>("byTheMover");
    QTest::newRow("the player to move resigns") << true;
    QTest::newRow("the player waiting resigns") << false;
  }
  void resignationEndsTheGameOnBoth() {
    QFETCH(bool, byTheMover);
    // 初期化 on one side alone: a peer that cannot agree a new game.
    Table t(true);
    QVERIFY(t.Connect());
    PlayAndExpectSides(t.a, t.b, 1, 2);
    if (QTest::currentTestFailed()) return;
    Player& resigner = byTheMover ? t.a : t.b;
    Player& winner = byTheMover ? t.b : t.a;
    resigner->host.answerYes = false;
    resigner->game.Resign();
    QCOMPARE(resigner->host.questions, QStringList{QString::fromUtf8("投了しますか？")});
    QVERIFY(!resigner->game.State().GameOver);
    QVERIFY(resigner->view.clockRunning && resigner->view.resignMenu);
    resigner->host.answerYes = true;
    resigner->game.Resign();
    QCOMPARE(resigner->view.messageLine, QString::fromUtf8("あなたの負けです。"));
    QTRY_COMPARE_WITH_TIMEOUT(
        winner->view.messageLine,
        QString::fromUtf8("投了です。あなたの勝ちです。有り難うございました。"), kWait);
    ExpectGameOver(t.a);
    ExpectGameOver(t.b);
    // Asked no more once it is over: there is nothing to resign.
    resigner->game.Resign();
    QCOMPARE(resigner->host.questions.size(), 2);

    // 初期化 on one side only, by black, who was to move: its first move
    // starts a new game on the other side too.
    t.a->game.NewBoard();
    QVERIFY(!t.a->game.State().GameOver);
    QVERIFY(t.a->view.pass && t.a->view.resignMenu);
    QVERIFY(Play(t.a, t.b));
    QVERIFY(!t.b->game.State().GameOver);
    QVERIFY(t.b->view.pass && t.b->view.resignMenu);
    QCOMPARE(t.b->view.statusText, QString::fromUtf8("あなたの番"));
    QCOMPARE(t.b->game.State().TeCount, 1);
  }

  // A new connection shows the game as it stands on both copies: whose turn
  // it is, the pass only for the player to move, the clocks running again;
  // a game that had ended stays ended.
  void reconnectionShowsTheGameAsItStands_data() {
    QTest::addColumn<bool>("ended");
    QTest::newRow("game going on") << false;
    QTest::newRow("game ended") << true;
  }
  void reconnectionShowsTheGameAsItStands() {
    QFETCH(bool, ended);
    Table t;
    QVERIFY(t.Connect());
    PlayAndExpectSides(t.a, t.b, 1, 3);
    if (QTest::currentTestFailed()) return;
    if (ended) {
      t.a->game.Resign();
      QTRY_VERIFY_WITH_TIMEOUT(t.b->game.State().GameOver, kWait);
    }
    t.a->Close();
    QTRY_VERIFY_WITH_TIMEOUT(Unconnected(*t.a) && Unconnected(*t.b), kWait);
    QVERIFY(t.Connect());
    if (ended) {
      ExpectGameOver(t.a);
      ExpectGameOver(t.b);
      return;
    }
    // Move 3 was black's: white is to move.
    QCOMPARE(t.b->view.statusText, QString::fromUtf8("あなたの番"));
    QCOMPARE(t.a->view.statusText, QString::fromUtf8("相手は考え中"));
    QVERIFY(t.b->view.pass);
    QVERIFY(!t.a->view.pass);
    QVERIFY(t.a->view.clockRunning && t.b->view.clockRunning);
    QVERIFY(t.a->view.resignMenu && t.b->view.resignMenu);
    PlayAndExpectSides(t.a, t.b, 4, 5);
  }

  // After 初期化 on both copies the player who was white opens the next
  // game: that player is black now and the other white.
  void newGameOpenedByTheSecondPlayer() {
    // 初期化 on each side alone: a peer that cannot agree a new game.
    Table t(true);
    QVERIFY(t.Connect());
    PlayAndExpectSides(t.a, t.b, 1, 3);
    if (QTest::currentTestFailed()) return;
    t.a->game.NewBoard();
    t.b->game.NewBoard();
    QCOMPARE(t.b->tray, QString("bl1"));
    PlayAndExpectSides(t.b, t.a, 1, 4);
  }

  // A game cut off by a lost connection goes on over the next one, with its
  // move numbers and colours, whichever copy serves.
  void gameGoesOnAfterReconnecting_data() {
    QTest::addColumn<bool>("byServer");
    QTest::addColumn<bool>("aServesAgain");
    QTest::newRow("server disconnects, same roles") << true << true;
    QTest::newRow("client disconnects, roles swapped") << false << false;
  }
  void gameGoesOnAfterReconnecting() {
    QFETCH(bool, byServer);
    QFETCH(bool, aServesAgain);
    Table t;
    QVERIFY(t.Connect());
    for (int move = 1; move <= 3; ++move) QVERIFY(move % 2 ? Play(t.a, t.b) : Play(t.b, t.a));
    (byServer ? t.a : t.b)->Close();
    QTRY_VERIFY_WITH_TIMEOUT(Unconnected(*t.a) && Unconnected(*t.b), kWait);
    QVERIFY(t.Connect(aServesAgain));
    QCOMPARE(t.a->game.State().TeCount, 3);
    QCOMPARE(t.b->game.State().TeCount, 3);
    PlayAndExpectSides(t.a, t.b, 4, 6);
  }

  // Both players drop a first stone before either position arrives: the
  // server's move stands on both boards, and the client plays white.
  void crossingFirstMoves_data() {
    QTest::addColumn<bool>("serverFirst");
    QTest::newRow("server drops first") << true;
    QTest::newRow("client drops first") << false;
  }
  void crossingFirstMoves() {
    QFETCH(bool, serverFirst);
    Table t;
    QVERIFY(t.Connect());
    Player& first = serverFirst ? t.a : t.b;
    Player& second = serverFirst ? t.b : t.a;
    // No event is handled between the two drops, so both positions are on
    // the wire before either is read.
    first.Move(*LegalMove(first->game.Ban().board, first->game.State().MyColour));
    second.Move(*LegalMove(second->game.Ban().board, second->game.State().MyColour));
    QCOMPARE(t.a->game.State().TeCount, 1);
    QCOMPARE(t.b->game.State().TeCount, 1);
    const board::Board serverBoard = t.a->game.Ban().board;
    // Each lock is released by the acknowledgement of its copy's position,
    // which the other copy sends once it has handled that position.
    game::PartsOf(t.a->game).State.SendLock = true;
    game::PartsOf(t.b->game).State.SendLock = true;
    QTRY_VERIFY_WITH_TIMEOUT(!t.a->game.State().SendLock && !t.b->game.State().SendLock, kWait);
    QCOMPARE(t.a->game.Ban().board, serverBoard);
    QCOMPARE(t.a->game.State().MyTurn, false);
    QCOMPARE(t.b->game.State().MyTurn, true);
    QCOMPARE(t.b->view.statusText, QString::fromUtf8("あなたの番"));
    ExpectSides(t.a, t.b, 1);
    if (QTest::currentTestFailed()) return;
    QVERIFY(Play(t.b, t.a));
    ExpectSides(t.a, t.b, 2);
  }

  void talkBetweenTheCopies() {
    Table t;
    QVERIFY(t.Connect());

    const QString hello = QString::fromUtf8("こんにちは、よろしく（日本語）");
    t.b->view.messageLine = hello;
    t.b->ClickSend();
    QCOMPARE(t.b->game.State().SendLock, true);
    QTRY_COMPARE_WITH_TIMEOUT(t.a->view.messageLine, hello, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!t.b->game.State().SendLock && t.b->view.send, kWait);

    // A chat holding the acknowledgement's word is shown but not answered:
    // the answer would have arrived before the canned text sent after it.
    t.b->view.messageLine = "xSEND_OKy";
    t.b->ClickSend();
    QTRY_COMPARE_WITH_TIMEOUT(t.a->view.messageLine, QString("xSEND_OKy"), kWait);
    t.a->game.SendCanned(game::CannedMenu::Comment, 4);
    QTRY_COMPARE_WITH_TIMEOUT(t.b->view.messageLine, QString::fromUtf8("いや\uFF0D参りました。"),
                              kWait);
    QCOMPARE(t.b->game.State().SendLock, true);
    QVERIFY(!t.b->view.send);
    // Any other answer releases the lock: here the one to a canned text.
    t.b->game.SendCanned(game::CannedMenu::Kaomoji, 6);
    QTRY_COMPARE_WITH_TIMEOUT(
        t.a->view.messageLine, QString::fromUtf8("(\uFF3E_^\uFF1B\u3000あの\uFF0D\u30FB\u30FB\u30FB"),
        kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!t.b->game.State().SendLock && t.b->view.send, kWait);

    t.a->ChooseStrength(2);
    QTRY_COMPARE_WITH_TIMEOUT(t.b->view.messageLine, QString::fromUtf8("私の強さは中級クラスです。"),
                              kWait);
    QVERIFY(t.a->view.strengthChecked[2]);
    QVERIFY(!t.a->view.strengthEnabled[0]);
    t.b->game.SendCanned(game::CannedMenu::Aisatsu, 1);
    QTRY_COMPARE_WITH_TIMEOUT(t.a->view.messageLine, QString::fromUtf8("ありがとうございました。"),
                              kWait);

    // The next connection opens the whole strength menu again.
    t.a->Close();
    QTRY_VERIFY_WITH_TIMEOUT(!t.b->game.State().Connected, kWait);
    QVERIFY(t.Connect());
    for (int i = 0; i < game::kStrengthItems; ++i) {
      QVERIFY(t.a->view.strengthEnabled[i] && !t.a->view.strengthChecked[i]);
    }
  }

  void connectionEndReturnsBothToUnconnected_data() {
    QTest::addColumn<bool>("byServer");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<bool>("midMove");
    QTest::newRow("server disconnects") << true << false << false;
    QTest::newRow("client disconnects") << false << false << false;
    QTest::newRow("server resets") << true << true << false;
    QTest::newRow("client resets") << false << true << false;
    QTest::newRow("client disconnects while the server moves") << false << false << true;
    QTest::newRow("server resets while the client moves") << true << true << true;
  }
  void connectionEndReturnsBothToUnconnected() {
    QFETCH(bool, byServer);
    QFETCH(bool, reset);
    QFETCH(bool, midMove);
    Table t;
    QVERIFY(t.Connect());
    // One move each way, so that both clocks run and the copies have sides.
    t.a.Move(*LegalMove(t.a->game.Ban().board, t.a->game.State().MyColour));
    // The client may move from the start; it must wait for move 1 to arrive,
    // or its own would cross it.
    QTRY_COMPARE_WITH_TIMEOUT(t.b->game.State().TeCount, 1, kWait);
    t.b.Move(*LegalMove(t.b->game.Ban().board, t.b->game.State().MyColour));
    QTRY_COMPARE_WITH_TIMEOUT(t.a->game.State().MyTurn, true, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(t.a->view.statusText, QString::fromUtf8("あなたの番"), kWait);

    Player& ender = byServer ? t.a : t.b;
    Player& mover = byServer ? t.b : t.a;
    std::optional<board::CellPoint> target;
    if (midMove) {
      // The player to move has picked a cell when the line drops.
      if (!mover->game.State().MyTurn) {
        ender.Move(*LegalMove(ender->game.Ban().board, ender->game.State().MyColour));
        QTRY_COMPARE_WITH_TIMEOUT(mover->game.State().MyTurn, true, kWait);
      }
      target = LegalMove(mover->game.Ban().board, mover->game.State().MyColour);
      QVERIFY(target);
    }

    if (reset) {
      AbortiveClose(ender);
    } else {
      ender->Close();
    }
    QVERIFY(Unconnected(*ender));
    Player& left = byServer ? t.b : t.a;
    QTRY_VERIFY_WITH_TIMEOUT(Unconnected(*left), kWait);
    QCOMPARE(left->view.messageLine, QString("CLOSE"));

    if (midMove) {
      // Moves go on without a peer.
      const int before = mover->game.State().TeCount;
      QVERIFY(mover->Drop(*target));
      QCOMPARE(mover->game.State().TeCount, before + 1);
      QCOMPARE(mover->game.State().MyTurn, true);
    }
    QVERIFY(BoardAgrees(*t.a));
    QVERIFY(BoardAgrees(*t.b));

    // Serving again right after works.
    QVERIFY(t.Connect());
  }
};

QTEST_MAIN(GameTest)
#include "test_game.moc"
