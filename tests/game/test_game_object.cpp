// SPDX-License-Identifier: GPL-3.0-or-later
// The game without its window: what each command and event tells the view
// and asks of the host, read off fakes of the two. Nothing here goes on the
// network; the sockets' own events are covered where a peer exists.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "../board/board_picture.h"
#include "../net/boards.h"
#include "fakes/fake_game_view.h"
#include "fakes/peer_position.h"
#include "game/game.h"
#include "game/game_parts.h"
#include "net/message_kinds.h"
#include "platform/sjis_text.h"

Q_DECLARE_METATYPE(game::Refusal)

namespace {

// A game in fakes, its board shown as at the window's first paint.
struct Shown {
  // Declaration order matters: game is given the host, the view and the directory's path, so those
  // three are built before it and destroyed after it, and parts can only be bound once game
  // exists.
  QTemporaryDir dir;
  fakes::FakeView view;
  fakes::FakeHost host;
  game::Game game{host, view, dir.path(), [](const QString&) { return false; }};
  game::Parts& parts = game::PartsOf(game);

  Shown() { game.ShowPosition(game.Ban().text); }

  // The record's lines as the game wrote them. A file that can't be opened gives an empty list,
  // the same as an emptied record, so a test that cares about the difference must check that the
  // file exists. Skipping empty parts drops the piece after the last line end.
  QStringList Record() const {
    QFile f(parts.Kifu.PathInRecordDir("ChessAll.chs"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
  }
};

// Joins the pieces with the ideographic space U+3000, so the expected text matches the message
// line character for character.
QString Notice(const char* counts, const char* result) {
  return QString::fromUtf8("終局") + QChar(0x3000) + QString::fromUtf8(counts) + QChar(0x3000) +
         QString::fromUtf8(result);
}

// A board drawn whole as eight rows.
board::Board Drawn(const QStringList& rows) {
  board::Board p;
  board_test::Draw(p, rows);
  return p;
}

// One row of 8 black and seven of 8 white: 8 + 56 = 64, so no cell is left for either colour.
const QStringList kFullEightBlack{"BBBBBBBB", "WWWWWWWW", "WWWWWWWW", "WWWWWWWW",
                                  "WWWWWWWW", "WWWWWWWW", "WWWWWWWW", "WWWWWWWW"};
// Four rows each, 32 to 32, for the draw.
const QStringList kFullDrawn{"BBBBBBBB", "BBBBBBBB", "BBBBBBBB", "BBBBBBBB",
                             "WWWWWWWW", "WWWWWWWW", "WWWWWWWW", "WWWWWWWW"};
// With no white stone on the board neither colour has anything to turn over, so the game is over
// with 61 cells still empty.
const QStringList kWhiteWipedOut{"BBB.....", "........", "........", "........",
                                 "........", "........", "........", "........"};
// Both colours have stones and there is room, yet nobody can move: the white stone sits in a
// corner and can't be enclosed, and the black row could only be enclosed along the top edge, where
// its left end is the corner.
const QStringList kNeitherMoves{"BBB.....", "........", "........", "........",
                                "........", "........", "........", ".......W"};
// White in the corner behind black: black has nothing to turn over.
const QStringList kBlackCannotMove{"WB......", "BB......", "........", "........",
                                   "........", "........", "........", "........"};

}  // namespace

class GameObjectTest : public QObject {
  Q_OBJECT
 private slots:
  void serverListGoesToTheView() {
    Shown s;
    // The write is checked by itself, so a list that fails to appear can't be blamed on a missing
    // file. The one line holds two names split by a comma, and the line end must not stick to the
    // second.
    QVERIFY(platform::WriteText(s.dir.filePath("Shogi.txt"), "10.0.0.1,host.example\n").ok);
    QVERIFY(s.game.Start());
    s.game.ShowServerList(s.dir.path(), [](const QString&) { return false; });
    QCOMPARE(s.view.serverList, (QStringList{"10.0.0.1", "host.example"}));
    QCOMPARE(s.view.lines, QStringList());  // a started layer shows nothing
  }

  // Sending while connected hands the turn over; alone it only counts.
  void sendBan_data() {
    QTest::addColumn<bool>("connected");
    QTest::newRow("connected") << true;
    QTest::newRow("alone") << false;
  }
  void sendBan() {
    QFETCH(bool, connected);
    Shown s;
    s.parts.State.Connected = connected;
    // Seeded with a text of the test's own, so that "left alone" can be told from "cleared" in the
    // row without a connection.
    s.view.statusText = "before";
    s.view.pass = true;
    s.parts.Turns.SendBan();
    QCOMPARE(s.game.State().TeCount, 1);
    // The turn is the player's at the start; only the connected row gives it away, while the move
    // number rises to 1 in both.
    QCOMPARE(s.game.State().MyTurn, !connected);
    QCOMPARE(s.view.statusText, connected ? QString::fromUtf8("相手は考え中") : QString("before"));
    QCOMPARE(s.view.pass, !connected);
    QCOMPARE(s.view.clockStarts, connected ? 1 : 0);
    QCOMPARE(s.host.titles, QStringList{QString::fromUtf8("通信将棋：あなた=先手:第 1手")});
    QCOMPARE(s.host.sounds, 0);  // the drop handler plays it, not the send
  }

  void receivedFirstPositionMakesTheSecondPlayer() {
    Shown s;
    s.parts.State.MyTurn = false;
    const QString position = QString::fromStdString(board::WriteHexPairs(s.game.Ban().board, true));
    QVERIFY(fakes::ReceivePosition(s.parts.Turns, position, QStringLiteral(" 1")));
    QCOMPARE(s.game.State().SideLabel, QString::fromUtf8("後手"));
    QCOMPARE(s.game.State().MyColour, board::Colour::White);
    QCOMPARE(s.game.State().MyTurn, true);
    QCOMPARE(s.view.statusText, QString::fromUtf8("あなたの番"));
    QVERIFY(s.view.pass);
    QCOMPARE(s.view.clockStarts, 1);
    QCOMPARE(s.host.sounds, 1);
    QCOMPARE(s.host.flashes, 1);
    QCOMPARE(s.host.titles, QStringList{QString::fromUtf8("通信将棋：あなた=後手:第 1手")});
    QCOMPARE(s.host.draws, 2);  // the first paint's and this one
  }

  void refusedPositionTellsTheViewNothing() {
    Shown s;
    s.parts.State.MyTurn = false;
    const QString unknownCell = "03" + QString::fromStdString(board::WriteHexPairs(s.game.Ban().board, true)).mid(2);
    QVERIFY(!fakes::ReceivePosition(s.parts.Turns, unknownCell, QStringLiteral(" 3")));
    QCOMPARE(s.view.statusText, QString());
    QVERIFY(!s.view.pass);
    QCOMPARE(s.host.sounds, 0);
    QCOMPARE(s.host.titles, QStringList());
    QCOMPARE(s.game.State().MyTurn, false);
  }

  void resignationStopsTheClock() {
    Shown s;
    s.view.clockRunning = true;
    s.game.Resign();
    QCOMPARE(s.view.messageLine, QString::fromUtf8("あなたの負けです。"));
    QVERIFY(!s.view.clockRunning);
  }

  void receivedTextsGoToTheMessageLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("clockRuns");
    QTest::addColumn<bool>("send");
    QTest::newRow("chat") << "SYOUGI_MSG4:やあ"
                          << "やあ" << true << false;
    QTest::newRow("canned") << "SYOUGI_MSG6:x"
                            << "x" << true << false;
    QTest::newRow("resignation") << net::FixedMessage(net::MessageKind::Resign)
                                 << QString::fromUtf8(
                                        "投了です。あなたの勝ちです。有り難うございました。")
                                 << false << false;
    // The one row that releases the lock: an acknowledgement leaves the line and the clock as they
    // were and only makes sending possible again.
    QTest::newRow("acknowledgement")
        << net::FixedMessage(net::MessageKind::Ack) << "before" << true << true;
  }
  void receivedTextsGoToTheMessageLine() {
    QFETCH(QString, text);
    Shown s;
    s.view.messageLine = "before";
    s.view.clockRunning = true;
    // Locked as after a message of one's own, so each row shows whether the received text releases
    // it.
    s.parts.State.SendLock = true;
    s.parts.Messaging.MsgDispatch(text);
    QTEST(s.view.messageLine, "line");
    QTEST(s.view.clockRunning, "clockRuns");
    QTEST(s.view.send, "send");
    // The lock and the view's send item must stay opposites, whichever kind of text came in.
    QCOMPARE(s.game.State().SendLock, !s.view.send);
  }

  void passNoticeIsABoxOfTheHost() {
    Shown s;
    s.parts.Messaging.MsgDispatch(net::FixedMessage(net::MessageKind::Pass));
    QCOMPARE(s.view.messageLine, QString("PASS"));
    QCOMPARE(s.host.boxes, QStringList{QString::fromUtf8("PASSです。@0")});
  }

  // A connection enables the game's menus and sets the strength items free
  // up to StrongCount; a declaration then keeps one of them.
  void gameMenusAndStrength() {
    Shown s;
    s.view.strengthChecked = {true, true, false, false, false, true};
    s.view.strengthEnabled = {false, false, false, false, false, false};
    s.parts.State.StrongCount = 1;
    s.parts.Link.ShowConnectedGame();
    QVERIFY(s.view.send && s.view.messageMenu && s.view.resignMenu && s.view.strengthMenu);
    QCOMPARE(s.view.strengthChecked,
             (std::array<bool, 6>{false, false, false, false, false, true}));
    QCOMPARE(s.view.strengthEnabled, (std::array<bool, 6>{true, true, false, false, false, false}));

    s.view.strengthChecked = {};
    s.view.strengthEnabled.fill(true);
    s.game.DeclareStrength(2);
    QCOMPARE(s.view.strengthChecked,
             (std::array<bool, 6>{false, false, true, false, false, false}));
    QCOMPARE(s.view.strengthEnabled,
             (std::array<bool, 6>{false, false, true, false, false, false}));
    QCOMPARE(s.game.State().StrongCount, 5);
    const QString sent = s.game.State().OutMsg;
    QVERIFY(sent.startsWith(net::KindPrefix(net::MessageKind::Canned)));
    s.parts.State.OutMsg.clear();
    s.game.DeclareStrength(2);  // already marked: nothing goes out
    QCOMPARE(s.game.State().OutMsg, QString());
  }

  void chatTakesTheMessageLine() {
    Shown s;
    s.view.messageLine = "hello";
    s.view.send = true;
    s.game.SendChat(s.view.messageLine);
    QCOMPARE(s.game.State().OutMsg, QString("SYOUGI_MSG4:hello"));
    // Sending locks the next message out until an acknowledgement arrives, as the row for it above
    // shows.
    QVERIFY(s.game.State().SendLock);
    QVERIFY(!s.view.send);
    // Clearing the line is a separate call: the count of one clear below shows that SendChat did
    // not do it as well.
    s.game.ClearMessageLine();
    QCOMPARE(s.view.messageLine, QString());
    QCOMPARE(s.view.clears, 1);
  }

  void disconnectReturnsTheMenus() {
    Shown s;
    s.view.canConnect = false;
    // Everything is switched on beforehand, so each item found off below was switched off by
    // Disconnect.
    s.view.pass = s.view.send = s.view.clockRunning = true;
    s.parts.State.Connected = true;
    s.game.Disconnect();
    QVERIFY(s.view.canConnect);
    QVERIFY(!s.view.pass && !s.view.send && !s.view.clockRunning);
    QCOMPARE(s.view.statusText, QString::fromUtf8("切断しました"));
    QCOMPARE(s.view.messageLine, QString());
    QCOMPARE(s.view.clears, 1);
    QVERIFY(!s.game.State().Connected);
  }

  // A position sent or received in which neither colour can move stops the
  // clock and tells the result from this copy's side, which the move number
  // gives: the sender plays its colour, the receiver the other one. The board
  // stays as it is; a position with a move left ends nothing.
  void endOfGameTellsTheView_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("received");
    QTest::addColumn<int>("move");
    QTest::addColumn<QString>("notice");  // empty: the game goes on
    const char* win = "あなたの勝ちです。";
    const char* loss = "あなたの負けです。";
    const char* draw = "引き分けです。";
    QTest::newRow("full, received by white") << kFullEightBlack << true << 59
                                             << Notice("黒8　白56", win);
    QTest::newRow("full, sent by black") << kFullEightBlack << false << 59
                                         << Notice("黒8　白56", loss);
    QTest::newRow("full and drawn, sent by black") << kFullDrawn << false << 59
                                                   << Notice("黒32　白32", draw);
    QTest::newRow("white wiped out, sent by white") << kWhiteWipedOut << false << 10
                                                    << Notice("黒3　白0", loss);
    QTest::newRow("neither moves, received by black") << kNeitherMoves << true << 10
                                                      << Notice("黒3　白1", win);
    QTest::newRow("one colour stuck, received") << kBlackCannotMove << true << 10 << QString();
    QTest::newRow("opening, sent") << board_test::InitialPicture() << false << 3 << QString();
  }
  void endOfGameTellsTheView() {
    QFETCH(QStringList, rows);
    QFETCH(bool, received);
    QFETCH(int, move);
    QFETCH(QString, notice);
    Shown s;
    s.parts.State.Connected = true;
    s.view.clockRunning = true;
    s.view.messageLine = "before";
    const board::Board p = Drawn(rows);
    if (received) {
      s.parts.State.MyTurn = false;
      s.parts.State.TeCount = move - 1;
      QVERIFY(fakes::ReceivePosition(s.parts.Turns, QString::fromStdString(board::WriteHexPairs(p, true)),
                                            " " + QString::number(move)));
    } else {
      s.parts.Ban.board = p;
      s.parts.State.TeCount = move - 1;
      s.parts.Turns.SendBan();
    }
    QCOMPARE(s.game.State().TeCount, move);
    QCOMPARE(s.view.messageLine, notice.isEmpty() ? QString("before") : notice);
    QCOMPARE(s.view.clockRunning, notice.isEmpty());
    // Received, the board is the sender's turned half round; sent, it stays.
    if (received) {
      QVERIFY(nettest::TurnedHalfRound(s.game.Ban().board, p));
    } else {
      QCOMPARE(board_test::Picture(s.parts.Ban.board), rows);
    }
  }

  // A pass while a stone could still go down is asked about first, and "no"
  // passes nothing; without a legal move, or alone, nothing is asked.
  void passAsksFirstWhileAStoneCouldGoDown_data() {
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("passed");
    const QStringList opening = board_test::InitialPicture();
    QTest::newRow("legal move, yes") << true << opening << true << true << true;
    QTest::newRow("legal move, no") << true << opening << false << true << false;
    QTest::newRow("no legal move") << true << kBlackCannotMove << false << false << true;
    QTest::newRow("alone") << false << opening << true << false << false;
  }
  void passAsksFirstWhileAStoneCouldGoDown() {
    QFETCH(bool, connected);
    QFETCH(QStringList, rows);
    QFETCH(bool, answerYes);
    QFETCH(bool, asked);
    QFETCH(bool, passed);
    Shown s;
    s.parts.State.Connected = connected;
    s.parts.State.TeCount = 4;
    s.parts.Ban.board = Drawn(rows);
    s.view.pass = true;
    s.host.answerYes = answerYes;
    s.game.Pass();
    QCOMPARE(s.host.questions,
             asked ? QStringList{QString::fromUtf8("打てる所があります。パスしますか？")}
                   : QStringList());
    QCOMPARE(board_test::Picture(s.parts.Ban.board), rows);
    QCOMPARE(s.game.State().TeCount, passed ? 5 : 4);
    QCOMPARE(s.game.State().MyTurn, !passed);
    QCOMPARE(s.view.pass, !passed);
    QCOMPARE(s.host.titles.size(), passed ? 1 : 0);
  }

  // The game's own turn rule: out of turn (a peer's or the computer's),
  // after the end, while a chat waits, before the board is drawn, off the
  // board, on a stone or where nothing turns, a stone is refused with its
  // reason and nothing changes: the board, the move number, what was
  // composed for the peer, the title.
  void stoneIsRefusedWithItsReason_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<game::Refusal>("refusal");
    using R = game::Refusal;
    QTest::newRow("alone, a legal cell") << "alone" << 5 << 3 << R::None;
    QTest::newRow("after the end") << "resigned" << 5 << 3 << R::GameOver;
    QTest::newRow("peer to move") << "moved" << 2 << 4 << R::NotYourTurn;
    QTest::newRow("computer thinking") << "computer first" << 5 << 3 << R::NotYourTurn;
    QTest::newRow("chat waiting") << "chatted" << 5 << 3 << R::SendLock;
    QTest::newRow("no board drawn") << "undrawn" << 5 << 3 << R::NoBoard;
    QTest::newRow("left of the board") << "alone" << -1 << 3 << R::OffBoard;
    QTest::newRow("above the board") << "alone" << 3 << -1 << R::OffBoard;
    QTest::newRow("right of the board") << "alone" << 8 << 3 << R::OffBoard;
    QTest::newRow("below the board") << "alone" << 3 << 8 << R::OffBoard;
    QTest::newRow("on a stone") << "alone" << 3 << 3 << R::Taken;
    QTest::newRow("nothing turns") << "alone" << 0 << 0 << R::TurnsNothing;
  }
  void stoneIsRefusedWithItsReason() {
    QFETCH(QString, before);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(game::Refusal, refusal);
    Shown s;
    game::GameState& state = s.parts.State;
    // With a peer; the computer connects itself.
    state.Connected = before == "resigned" || before == "moved" || before == "chatted";
    if (before == "resigned") s.game.Resign();
    if (before == "moved") QVERIFY(s.game.PlayStone({5, 3}));
    if (before == "computer first") s.game.PlayComputer(1, false);
    if (before == "chatted") s.game.SendChat("x");
    if (before == "undrawn") state.BanReady = false;  // no command takes the board away
    QCOMPARE(state.SendLock, before == "chatted");
    const board::Board board = s.game.Ban().board;
    const int move = state.TeCount;
    const QString composed = state.OutMsg;
    const qsizetype titles = s.host.titles.size();
    // Whether a stone may be picked up at all: the same answer, the cell aside.
    const bool cellRule = refusal >= game::Refusal::OffBoard;
    QCOMPARE(s.game.MayMove().refusal, cellRule ? game::Refusal::None : refusal);
    const game::MoveCheck played = s.game.PlayStone({x, y});
    QCOMPARE(played.refusal, refusal);
    QCOMPARE(static_cast<bool>(played), refusal == game::Refusal::None);
    if (played) {
      QCOMPARE(state.TeCount, move + 1);
      QVERIFY(s.game.Ban().board != board);
      return;
    }
    QCOMPARE(s.game.Ban().board, board);
    QCOMPARE(state.TeCount, move);
    QCOMPARE(state.OutMsg, composed);
    QCOMPARE(s.host.titles.size(), titles);
  }

  // A stone refused because it turns nothing still has the board drawn
  // again and its text written back in digits; one refused before the rule
  // is asked leaves the drawing and the text the board was read from alone.
  void refusedStoneRedrawsOnlyOnceTheRuleSaysNo_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<game::Refusal>("refusal");
    QTest::newRow("nothing turns") << 0 << 0 << game::Refusal::TurnsNothing;
    QTest::newRow("own neighbour only") << 2 << 2 << game::Refusal::TurnsNothing;
    QTest::newRow("on a stone") << 3 << 3 << game::Refusal::Taken;
    QTest::newRow("off the board") << 8 << 3 << game::Refusal::OffBoard;
  }
  void refusedStoneRedrawsOnlyOnceTheRuleSaysNo() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(game::Refusal, refusal);
    Shown s;
    // As a received move leaves it: the peer's text, in hex pairs.
    const std::string received = board::WriteHexPairs(board::Board::Initial(), true);
    QVERIFY(s.game.ShowPosition(received));
    const int draws = s.host.draws;
    QCOMPARE(s.game.PlayStone({x, y}).refusal, refusal);
    const bool redrawn = refusal == game::Refusal::TurnsNothing;
    QCOMPARE(s.host.draws, draws + (redrawn ? 1 : 0));
    QCOMPARE(s.game.Ban().text, redrawn ? board::kInitialPosition : received);
    QCOMPARE(s.game.Ban().board, board::Board::Initial());
  }

  // A pass is a move: refused out of turn and after the end, where it would
  // hand over a turn this copy does not have.
  void passIsRefusedOutOfTurn_data() {
    QTest::addColumn<QString>("before");
    QTest::newRow("peer to move") << "moved";
    QTest::newRow("computer thinking") << "computer first";
    QTest::newRow("after the end") << "resigned";
  }
  void passIsRefusedOutOfTurn() {
    QFETCH(QString, before);
    Shown s;
    game::GameState& state = s.parts.State;
    state.Connected = before != "computer first";
    if (before == "moved") QVERIFY(s.game.PlayStone({5, 3}));
    if (before == "computer first") s.game.PlayComputer(1, false);
    if (before == "resigned") s.game.Resign();
    const QStringList asked = s.host.questions;
    const int move = state.TeCount;
    const QString composed = state.OutMsg;
    s.game.Pass();
    QCOMPARE(state.TeCount, move);
    QCOMPARE(state.OutMsg, composed);
    QCOMPARE(s.host.questions, asked);
  }

  void recordingIsShownOn() {
    Shown s;
    s.game.StartRecording();
    QVERIFY(s.view.recordingOn);
    QVERIFY(s.game.State().KifuOn);
    QVERIFY(QFile::exists(s.parts.Kifu.PathInRecordDir("ChessAll.chs")));  // emptied
    s.parts.Turns.SendBan();
    // The game writes the line to its record itself.
    QCOMPARE(s.Record(), QStringList{QString::fromStdString(board::WriteHexPairs(s.game.Ban().board, false))});
  }
};

// Runs on a QCoreApplication, without a display, which suffices because the view and the host are
// fakes. The moc include after it is needed because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(GameObjectTest)
#include "test_game_object.moc"
