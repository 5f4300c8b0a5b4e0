// SPDX-License-Identifier: GPL-3.0-or-later
// What a peer that speaks the shared game can make this copy do, sent from
// a test's own end of the connection: a storm of questions opens one at a
// time and each ask gets one answer; a board where nobody can move ends
// the game; a clock counts no further than it can be shown.
#include <QMap>
#include <QRegularExpression>
#include <QtTest>

#include "../board/board_picture.h"
#include "../net/boards.h"
#include "../net/shown_game.h"
#include "../net/wire_peer.h"
#include "game/clock_limit.h"
#include "game/game_parts.h"
#include "net/message_framer.h"

namespace {

constexpr int kWait = 10000;  // ms
constexpr int kStorm = 40;    // messages in a storm

const QString kNewGame = QString::fromUtf8("新しい対局を始めますか？");
const QString kChoose = QString::fromUtf8("相手とは別の対局です。相手の対局を続けますか？");

QString Extension(const QString& body) { return "SYOUGI_MSG1:my1;" + body + ";."; }

// The board's 64 codes as digits, in the order they are read.
QString Digits(const board::Board& p) {
  return QString::fromStdString(board::WriteDigits(p)).remove(QLatin1Char(','));
}

QString Standing(const QString& verb, const QString& id, int move, const board::Board& board,
                 const QString& clocks = "0-0", const QString& extra = QString()) {
  return Extension(QStringLiteral("%1;g=%2;n=%3;b=%4;t=0;c=%5;o=0;u=0%6;h=0")
                       .arg(verb, id)
                       .arg(move)
                       .arg(Digits(board), clocks, extra));
}

board::Board Initial() {
  board::Board p = board::Board::Initial();
  return p;
}

board::Board Drawn(const QStringList& rows) {
  board::Board p = Initial();
  board_test::Draw(p, rows);
  return p;
}

// One copy and the test's end of its connection, the peer greeted.
struct Peer {
  nettest::ShownGame g;
  nettest::WirePeer wire{g.game};
  fakes::FakeHost& host = g.host;

  explicit Peer(bool served) {
    // The injected bytes are read before whatever the socket has, which is
    // nothing: the test's end never writes.
    g.state.Connected = true;
    g.state.Served = served;
    g.parts.Shared.Connected();
    // The messaging meets the socket at its first read, and starts afresh
    // on it then: that read is this empty one, not the first message.
    g.parts.Messaging.InjectReceipt({});
  }
  void Receive(const QString& text) { g.parts.Messaging.InjectReceipt(net::EncodeUtf16Le(text)); }
  // A peer that has not moved yet, in a game of its own.
  void GreetFresh() { Receive(Standing("hello", "00000000000000ab", 0, Initial())); }
  int OpenOf(game::PeerQuestion kind) const {
    return static_cast<int>(std::count_if(host.open.begin(), host.open.end(),
                                          [kind](const auto& q) { return q.kind == kind; }));
  }
  // The answers sent since the last look: for each request, the a= of each.
  QMap<int, QList<int>> Answers() {
    QMap<int, QList<int>> answers;
    static const QRegularExpression answer("my1;answer;q=(\\d+);a=(\\d);\\.");
    const QString sent = wire.Sent();
    for (auto m = answer.globalMatch(sent); m.hasNext();) {
      const QRegularExpressionMatch one = m.next();
      answers[one.captured(1).toInt()] << one.captured(2).toInt();
    }
    return answers;
  }
};

// How the open question ends.
enum Ending { Yes, No, TimeUp, ConnectionGone };

void AddEndings() {
  QTest::addColumn<int>("ending");
  QTest::newRow("answered yes") << int{Yes};
  QTest::newRow("answered no") << int{No};
  QTest::newRow("time up") << int{TimeUp};
  QTest::newRow("connection gone") << int{ConnectionGone};
}

void End(Peer& p, game::PeerQuestion kind, int ending) {
  switch (ending) {
    case Yes:
    case No:
      QVERIFY(p.host.AnswerQuestion(kind, ending == Yes));
      break;
    case TimeUp:
      QVERIFY(QTest::qWaitFor([&] { return p.host.open.empty(); }, kWait));
      QCOMPARE(p.host.closed, 1);
      break;
    default:
      p.g.parts.Shared.Closed();
      QVERIFY(p.host.open.empty());
      QCOMPARE(p.host.closed, 1);
      // A click that comes after has nothing left to answer.
      QVERIFY(!p.host.AnswerQuestion(kind, true));
  }
}

const QStringList kAllBlack(8, "BBBBBBBB");
const QStringList kFullMixed{"BBBBBBBB", "BBBBBBBB", "BBBBBBBB", "BBBBBBBB",
                             "BBBBBBBB", "WWWWWWWW", "WWWWWWWW", "WWWWWWWW"};
// Empty cells, yet no stone of either colour would turn one over.
const QStringList kStuck{"BBB.....", "........", "........", "........",
                         "........", "........", "........", ".......W"};

}  // namespace

class PeerQuestionsTest : public QObject {
  Q_OBJECT

 private slots:
  // Asks that keep coming while the first is open: one box; those past a
  // few are refused at once, the others get the box's answer when it
  // closes, and every ask exactly one answer. No stone goes down while it
  // is open.
  void askStormOpensOneQuestion_data() { AddEndings(); }
  void askStormOpensOneQuestion() {
    QFETCH(int, ending);
    Peer p(false);
    p.GreetFresh();
    QVERIFY(p.g.state.PeerShared);
    p.host.holdQuestions = true;
    p.g.parts.Shared.SetAnswerTimeout(ending == TimeUp ? 200 : 10 * kWait);
    for (int q = 1; q <= kStorm; ++q) p.Receive(Extension(QStringLiteral("ask;q=%1").arg(q)));
    QCOMPARE(p.g.parts.Messaging.Acknowledgements(), 1 + kStorm);
    QCOMPARE(p.host.questions, QStringList{kNewGame});
    QCOMPARE(p.host.mostOpen, 1);
    const auto cell = nettest::LegalMove(p.g.game.Ban().board, p.g.state.MyColour);
    QCOMPARE(p.g.game.PlayStone(*cell).refusal, game::Refusal::Question);
    QCOMPARE(p.g.state.TeCount, 0);

    // Refused at once: a run of the last ones, each with no.
    const QMap<int, QList<int>> early = p.Answers();
    QVERIFY(!early.isEmpty());
    const int held = early.firstKey() - 1;
    QVERIFY(held > 1);
    QCOMPARE(early.lastKey(), kStorm);
    QCOMPARE(early.size(), kStorm - held);
    for (const QList<int>& a : early) QCOMPARE(a, QList<int>{0});

    End(p, game::PeerQuestion::NewGame, ending);
    const QMap<int, QList<int>> late = p.Answers();
    if (ending == ConnectionGone) {
      QVERIFY(late.isEmpty());
      return;
    }
    QCOMPARE(late.size(), held);
    QCOMPARE(late.firstKey(), 1);
    QCOMPARE(late.lastKey(), held);
    for (const QList<int>& a : late) QCOMPARE(a, QList<int>{ending == Yes ? 1 : 0});
    QVERIFY(p.g.game.MayMove());
    if (ending != Yes) return;
    // The reset names the last ask answered, and the board resets on it.
    QVERIFY(p.g.game.PlayStone(*cell));
    p.Receive(Extension(QStringLiteral("reset;q=%1;g=0000000000000abc").arg(held)));
    QCOMPARE(p.g.state.GameId, QString("0000000000000abc"));
    QCOMPARE(p.g.state.TeCount, 0);
    QCOMPARE(p.g.game.Ban().board, Initial());
  }

  // Greetings of other games that keep coming while the server's player
  // chooses: one box, about the game greeted last, and one word of the
  // server's when it closes; unanswered, this copy's own game goes on.
  void greetingStormOpensOneChoice_data() { AddEndings(); }
  void greetingStormOpensOneChoice() {
    QFETCH(int, ending);
    Peer p(true);
    const auto first = nettest::LegalMove(p.g.game.Ban().board, p.g.state.MyColour);
    QVERIFY(p.g.Drop(*first));
    const QString own = p.g.state.GameId;
    const board::Board ownBoard = p.g.game.Ban().board;
    p.host.holdQuestions = true;
    p.g.parts.Shared.SetAnswerTimeout(ending == TimeUp ? 200 : 10 * kWait);
    const board::Board theirs = nettest::AfterFirstMove();
    auto idOf = [](int i) {
      return QStringLiteral("%1").arg(0xa000 + i, 16, 16, QLatin1Char('0'));
    };
    for (int i = 1; i <= kStorm; ++i) p.Receive(Standing("hello", idOf(i), 2 * i + 1, theirs));
    QCOMPARE(p.g.parts.Messaging.Acknowledgements(), kStorm);
    QCOMPARE(p.host.questions, QStringList{kChoose});
    QCOMPARE(p.host.mostOpen, 1);
    QVERIFY(p.g.parts.Shared.Waiting());
    p.g.state.MyTurn = true;
    QCOMPARE(p.g.game.PlayStone({0, 0}).refusal, game::Refusal::Question);
    QVERIFY(!p.wire.Sent().contains("my1;state;"));

    End(p, game::PeerQuestion::ChooseGame, ending);
    const QString sent = p.wire.Sent();
    QVERIFY(!p.g.parts.Shared.Waiting());
    if (ending == ConnectionGone) {
      QVERIFY(!sent.contains("my1;state;"));
      return;
    }
    QCOMPARE(sent.count("my1;state;"), 1);
    QVERIFY(sent.contains(";r=c;"));
    if (ending == Yes) {
      QCOMPARE(p.g.state.GameId, idOf(kStorm));
      QCOMPARE(p.g.state.TeCount, 2 * kStorm + 1);
      QCOMPARE(p.g.game.Ban().board, theirs);
    } else {
      QCOMPARE(p.g.state.GameId, own);
      QCOMPARE(p.g.state.TeCount, 1);
      QCOMPARE(p.g.game.Ban().board, ownBoard);
    }
  }

  // A board taken from the peer on which neither colour can move ends the
  // game here as a last move would: the clocks stop, the status box says
  // so, and the message line gives the counts and the result.
  void deadBoardFromThePeerEndsTheGame_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("black");
    QTest::addColumn<int>("white");
    for (const char* path : {"hello", "state", "position"}) {
      QTest::addRow("%s, all black", path) << path << kAllBlack << 64 << 0;
      QTest::addRow("%s, full board", path) << path << kFullMixed << 40 << 24;
      QTest::addRow("%s, no move left", path) << path << kStuck << 3 << 1;
    }
  }
  void deadBoardFromThePeerEndsTheGame() {
    QFETCH(QString, path);
    QFETCH(QStringList, rows);
    QFETCH(int, black);
    QFETCH(int, white);
    Peer p(path == "hello");
    const board::Board dead = Drawn(rows);
    p.g.view.ClockStarted();
    if (path == "hello") {
      p.Receive(Standing("hello", "00000000000000cd", 30, dead));
    } else if (path == "state") {
      p.GreetFresh();
      p.Receive(Standing("state", "00000000000000cd", 30, dead, "0-0", ";r=t"));
    } else {
      p.Receive("SYOUGI_MSG2:" + QString::fromStdString(board::WriteHexPairs(dead, false)) + ": 31");
    }
    QCOMPARE(p.g.game.Ban().board, dead);
    QVERIFY(p.g.state.GameOver);
    QVERIFY(!p.g.view.clockRunning);
    QCOMPARE(p.g.view.statusText, QString::fromUtf8("対局終了"));
    QVERIFY(!p.g.view.pass && !p.g.view.resignMenu);
    const bool white_ = p.g.state.MyColour == board::Colour::White;
    const int mine = white_ ? white : black, theirs = white_ ? black : white;
    const char* result = mine > theirs   ? "あなたの勝ちです。"
                         : mine < theirs ? "あなたの負けです。"
                                         : "引き分けです。";
    QCOMPARE(p.g.view.messageLine, QString::fromUtf8("終局\u3000黒%1\u3000白%2\u3000%3")
                                       .arg(black)
                                       .arg(white)
                                       .arg(QString::fromUtf8(result)));
    QCOMPARE(p.g.game.PlayStone({3, 3}).refusal, game::Refusal::GameOver);
  }

  // A position short of a whole board is taken over on the cells it names,
  // but follows no board: the players are told the boards disagree, even
  // when the cells it leaves out hold what a whole one would have put there.
  void shortPositionFollowsNoBoard_data() {
    QTest::addColumn<int>("elements");
    QTest::addColumn<bool>("disagree");
    QTest::newRow("whole board") << 64 << false;
    QTest::newRow("one cell short") << 63 << true;
    QTest::newRow("half a board") << 40 << true;
  }
  void shortPositionFollowsNoBoard() {
    QFETCH(int, elements);
    QFETCH(bool, disagree);
    Peer p(false);
    // The peer's first move, sent as its board in reversed order; the cells
    // left out are empty on both boards.
    const board::Board sent = nettest::AfterFirstMove();
    const QStringList pairs = QString::fromStdString(board::WriteHexPairs(sent, true)).split(u',');
    // Handed on as one whole message: the framing of a short one is not
    // what is looked at here.
    p.g.parts.Messaging.MsgDispatch("SYOUGI_MSG2:" + pairs.mid(0, elements).join(u',') + ": 1");
    QCOMPARE(p.g.state.TeCount, 1);
    QCOMPARE(p.g.game.Ban().board, board::TurnedHalfRound(sent));
    QCOMPARE(p.g.view.lines.contains(QString::fromUtf8("盤面が食い違っています。")), disagree);
  }

  // A peer's clock is taken no further than the clock shows, and counting
  // on from there goes no further either.
  void peerClockIsBounded_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<int>("taken");
    QTest::newRow("hello, eleven digits") << "hello" << "99999999999" << game::kClockMaxSecs;
    QTest::newRow("hello, a hundred hours") << "hello" << "360000" << game::kClockMaxSecs;
    QTest::newRow("hello, the widest shown") << "hello" << "359999" << 359999;
    QTest::newRow("hello, a few seconds") << "hello" << "42" << 42;
    QTest::newRow("state, eleven digits") << "state" << "99999999999" << game::kClockMaxSecs;
    QTest::newRow("state, a few seconds") << "state" << "42" << 42;
  }
  void peerClockIsBounded() {
    QFETCH(QString, path);
    QFETCH(QString, clock);
    QFETCH(int, taken);
    Peer p(path == "hello");
    const board::Board theirs = nettest::AfterFirstMove();
    if (path == "state") p.GreetFresh();
    p.Receive(Standing(path, "00000000000000cd", 1, theirs, clock + "-" + clock, ";r=t"));
    QCOMPARE(p.g.state.TeCount, 1);
    QCOMPARE(p.g.state.ClockSecs, (std::array<int32_t, 2>{taken, taken}));
    for (int i = 0; i < 2; ++i) p.g.game.CountSecond();
    const int counting = p.g.state.MyTurn ? 1 : 0;
    QCOMPARE(p.g.state.ClockSecs[counting], std::min(taken + 2, game::kClockMaxSecs));
    QCOMPARE(p.g.state.ClockSecs[1 - counting], taken);
  }
};

QTEST_MAIN(PeerQuestionsTest)
#include "test_peer_questions.moc"
