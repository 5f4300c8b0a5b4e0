// SPDX-License-Identifier: GPL-3.0-or-later
// Two windows in one process, server and client over port 8000 on loopback:
// the menus and buttons each step of the connection leaves on, the server
// list in its box, the socket notifications reaching the client window, and
// a game played with the mouse messages a player's hand would make, with
// what the screen, back surface and tray show. Runs in a network namespace
// of its own.
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include "game/game_parts.h"
#include "mainwindow/form1.h"
#include "mainwindow/timer_interval.h"
#include "mainwindow/window_parts.h"
#include "net/boards.h"
#include "net/connection.h"
#include "net/connection_steps.h"
#include "net/game_script.h"
#include "net/titles.h"

using mainwindow::Form1;
using window_parts::HostOf;
using window_parts::Of;

namespace {

using nettest::kAccepted;
using nettest::kConnected;
using nettest::LegalMove;
using nettest::On;
using nettest::Title;
using nettest::TurnedHalfRound;

constexpr int kWait = 10000;  // ms; the move sound blocks each receiver briefly

struct Player {
  QTemporaryDir dir;
  QStringList boxes;
  QStringList boxLines;  // each box's text with the message line at that moment
  std::unique_ptr<Form1> form;

  // nullopt: no Shogi.txt at all.
  explicit Player(std::optional<QByteArray> list = QByteArray("127.0.0.1\r\n")) {
    if (list) {
      QFile f(dir.filePath("Shogi.txt"));
      if (f.open(QIODevice::WriteOnly)) f.write(*list);
    }
    mainwindow::Form1Options o;
    o.programDir = dir.path();
    o.messageBox = [this](const QString& t) {
      boxes << t;
      boxLines << t + "|" + Of(*form).Text2->text();
    };
    o.inputBox = [](const QString&) { return QString(); };
    // A pass the script makes is meant, legal moves or not.
    o.question = [](const QString&, QMessageBox::StandardButtons) { return QMessageBox::Yes; };
    form = std::make_unique<Form1>(o);
  }
  Form1& operator*() { return *form; }
  Form1* operator->() { return form.get(); }
  window_parts::Parts P() const { return Of(*form); }
  const game::GameState& State() const { return form->game().State(); }
  // A state no command leads to alone: a count, a chat waiting.
  game::GameState& SetState() { return game::PartsOf(form->game()).State; }
  net::Connection& link() { return game::PartsOf(form->game()).Connection; }
  bool Painted() const { return form->Board().View().Painted(); }

  void Mouse(QEvent::Type type, QPoint p) { window_parts::Mouse(*P().BanHwnd, type, p); }
  QPoint CellCentre(board::CellPoint c) const {
    const auto& m = form->Board().View().Renderer().Metrics;
    return {70 + c.x * m.CellW + m.CellW / 2, 10 + c.y * m.CellH + m.CellH / 2};
  }
  QPoint Tray() const { return {form->Board().View().Renderer().Metrics.TrayX + 20, 30}; }
  // Picks the stone up from the tray and drops it on the cell.
  void Move(board::CellPoint cell) {
    Mouse(QEvent::MouseButtonPress, Tray());
    Mouse(QEvent::MouseMove, CellCentre(cell));
    Mouse(QEvent::MouseButtonRelease, CellCentre(cell));
  }
};

// サーバー / クライアント / 切断
QString Menus(Player& p) {
  return On(p.P().mnuServer->isEnabled()) + "/" + On(p.P().mnuClient->isEnabled()) + "/" +
         On(p.P().mnuClose->isEnabled());
}

// パス, 送信, メッセージ, 投了, 強さ
QString Game(Player& p) {
  const window_parts::Parts w = p.P();
  return On(w.Command1->isEnabled()) + " " + On(w.Command5->isEnabled()) + " " +
         On(w.mnuM->menuAction()->isEnabled()) + " " + On(w.mnuTEnd->menuAction()->isEnabled()) +
         " " + On(w.mnuStrong->menuAction()->isEnabled());
}

bool ClockRuns(Player& p) { return mainwindow::TimerInterval(p.P().Timer1) != 0; }

// Board and tray: where a drag image could be left behind. The clocks, which
// reach the window only at the next paint, lie outside these.
QList<QRect> PlayArea(const Form1& form) {
  const auto& m = form.Board().View().Renderer().Metrics;
  return {QRect(70, 10, m.BanW + 1, m.BanH + 1), QRect(m.TrayX, 10, m.KomaW, m.KomaH)};
}

// The window shows the back surface, and the back surface is what a fresh
// drawing of the position and the tray gives.
bool NoDragTrace(Form1& form) {
  const QImage back = form.Board().View().Back().Image().copy();
  const QImage& screen = Of(form).BanHwnd->Screen();
  HostOf(form).BoardChanged(form.game().Ban().board);
  HostOf(form).OwnStoneChanged(form.game().State().MyColour);
  const QImage fresh = form.Board().View().Back().Image();
  for (const QRect& r : PlayArea(form)) {
    if (screen.copy(r) != back.copy(r) || fresh.copy(r) != back.copy(r)) return false;
  }
  return true;
}

bool Unconnected(Player& p) {
  const window_parts::Parts w = p.P();
  return !p.State().Connected && !p->game().PeerSocketOpen() && w.mnuServer->isEnabled() &&
         w.mnuClient->isEnabled() && !w.mnuClose->isEnabled() && !w.Command1->isEnabled() &&
         !w.Command5->isEnabled() && mainwindow::TimerInterval(w.Timer1) == 0;
}

// A copy that serves and one that connects to it.
// The copies agree on the game and nothing either sent awaits an answer:
// no byte is on its way that a close could leave unread.
bool Agreed(Player& p) {
  game::Parts& parts = game::PartsOf(p->game());
  return !parts.State.PeerShared ||
         (parts.Shared.Settled() && parts.Messaging.Awaited().empty());
}

struct Table {
  Player a, b;

  Table() {
    a->show();
    b->show();
  }
  bool Painted() {
    return QTest::qWaitFor([this] { return a.Painted() && b.Painted(); }, kWait);
  }
  bool Connect(bool aServes = true) {
    Player& server = aServes ? a : b;
    Player& client = aServes ? b : a;
    server.P().mnuServer->trigger();
    client.P().Combo1->setEditText("127.0.0.1");
    client.P().mnuClient->trigger();
    return QTest::qWaitFor(
        [this] { return a.State().Connected && b.State().Connected && Agreed(a) && Agreed(b); },
        kWait);
  }
};

// One stone from the player to move, in that player's colour, taken over by
// the other copy.
bool Play(Player& mover, Player& other) {
  const std::string koma = board::PieceName(mover.State().MyColour);
  const auto cell = LegalMove(mover->game().Ban().board, mover.State().MyColour);
  if (!cell || !mover.State().MyTurn) return false;
  const int before = mover->game().Ban().board.Count(*board::ColourOfPiece(koma));
  const int move = mover.State().TeCount + 1;
  mover.Move(*cell);
  if (mover.State().TeCount != move || mover->game().Ban().board.Count(*board::ColourOfPiece(koma)) < before + 2)
    return false;
  return QTest::qWaitFor([&] { return other.State().TeCount == move && other.State().MyTurn; },
                         kWait);
}

QRgb TrayCentre(const Form1& form) {
  const auto& m = form.Board().View().Renderer().Metrics;
  return form.Board().View().Back().Image().pixel(m.TrayX + m.KomaW / 2, 10 + m.KomaH / 2) &
         0xFFFFFF;
}

QRgb StoneCentre(const char* koma) {
  const QImage stone(QString::fromLatin1(koma) + ".bmp");
  return stone.pixel(stone.width() / 2, stone.height() / 2) & 0xFFFFFF;
}

// Titles, stones and trays of the two players after `move`, and boards that agree.
void ExpectSides(Player& black, Player& white, int move) {
  QCOMPARE(black->windowTitle(), Title("先手", move));
  QCOMPARE(white->windowTitle(), Title("後手", move));
  QCOMPARE(black.State().MyColour, board::Colour::Black);
  QCOMPARE(white.State().MyColour, board::Colour::White);
  QCOMPARE(TrayCentre(*black), StoneCentre("bl1"));
  QCOMPARE(TrayCentre(*white), StoneCentre("wh2"));
  QCOMPARE(black.State().TeCount, move);
  QCOMPARE(white.State().TeCount, move);
  QVERIFY(TurnedHalfRound(black->game().Ban().board, white->game().Ban().board));
}

void AbortiveClose(Player& p) {
  const linger hard{1, 0};
  ::setsockopt(static_cast<int>(p.link().PeerDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  p->game().Disconnect();
}

}  // namespace

class WindowGameTest : public QObject {
  Q_OBJECT

  void Show(Player& p) {
    p->show();
    QTRY_VERIFY_WITH_TIMEOUT(p.Painted(), kWait);
  }

  void Join(Player& server, Player& client) {
    Show(server);
    Show(client);
    server.P().mnuServer->trigger();
    QCOMPARE(server.P().Text2->text(), QString::fromUtf8("クライアント待受"));
    client.P().mnuClient->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(server.P().Text2->text(), QString::fromUtf8(kAccepted), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(client.P().Text2->text(), QString::fromUtf8(kConnected), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(server.State().PeerShared && client.State().PeerShared, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(Agreed(server) && Agreed(client), kWait);
  }

 private slots:
  void startsUnconnected() {
    Player p;
    Show(p);
    QCOMPARE(Menus(p), QString("on/on/off"));
    QCOMPARE(Game(p), QString("off off off off off"));
    QCOMPARE(p.P().Text1->text(), QString());
    QCOMPARE(p.P().Text2->text(), QString());
    QVERIFY(!p->game().PeerSocketOpen());
    QVERIFY(!p->game().Listening());
  }

  void connectsStepByStep() {
    Player a, b;
    Show(a);
    Show(b);
    a.SetState().TeCount = 7;
    b.SetState().TeCount = 7;
    b.SetState().StrongCount = 2;
    for (QAction* item : b.P().mnuSrtrong) {
      item->setChecked(true);
      item->setEnabled(false);
    }

    a.P().mnuServer->trigger();
    QCOMPARE(a.P().Text1->text(), QString("127.0.0.1"));
    QCOMPARE(a.P().Text2->text(), QString::fromUtf8("クライアント待受"));
    QCOMPARE(Menus(a), QString("off/off/on"));
    QCOMPARE(a.State().TeCount, 0);
    QVERIFY(a->game().Listening());
    QCOMPARE(a.State().Connected, false);

    QCOMPARE(b.P().Combo1->currentText(), QString("127.0.0.1"));
    b.P().mnuClient->trigger();
    QCOMPARE(Menus(b), QString("off/off/on"));
    QCOMPARE(b.State().TeCount, 0);
    QCOMPARE(b.P().Text2->text(), QString());

    QTRY_COMPARE_WITH_TIMEOUT(a.P().Text2->text(), QString::fromUtf8(kAccepted), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(b.P().Text2->text(), QString::fromUtf8(kConnected), kWait);
    for (Player* p : {&a, &b}) {
      QCOMPARE(Menus(*p), QString("off/off/on"));
      QCOMPARE(Game(*p), QString("on on on on on"));
      QCOMPARE(p->State().Connected, true);
      QVERIFY((*p)->game().PeerSocketOpen());
      QVERIFY(!(*p)->game().Listening());
    }
    // Once connected, the status box tells whose turn it is: before the
    // first move, either player's.
    for (Player* p : {&a, &b}) QCOMPARE(p->P().Text1->text(), QString::fromUtf8("あなたの番"));
    // Strength items up to StrongCount are offered again, the rest untouched.
    for (size_t i = 0; i < 6; ++i) {
      QCOMPARE(b.P().mnuSrtrong[i]->isEnabled(), i <= 2);
      QCOMPARE(b.P().mnuSrtrong[i]->isChecked(), i > 2);
    }
  }

  void disconnect_data() { nettest::AddLeaverRows(); }
  void disconnect() {
    QFETCH(bool, serverLeaves);
    Player a, b;
    Join(a, b);
    if (QTest::currentTestFailed()) return;
    Player& leaver = serverLeaves ? a : b;
    Player& stayer = serverLeaves ? b : a;
    for (Player* p : {&a, &b}) {
      mainwindow::SetTimerInterval(p->P().Timer1, 1000);
      p->SetState().SendLock = true;
      p->P().Text1->setText(QString::fromUtf8("あなたの番"));
      p->P().mnuStrong->menuAction()->setEnabled(false);
    }

    leaver.P().mnuClose->trigger();
    QCOMPARE(leaver.P().Text1->text(), QString::fromUtf8("切断しました"));
    QCOMPARE(leaver.P().Text2->text(), QString());
    QCOMPARE(Menus(leaver), QString("on/on/off"));
    // パス and 送信 off; the game menus stay as they were.
    QCOMPARE(Game(leaver), QString("off off on on off"));
    QCOMPARE(leaver.State().Connected, false);
    QCOMPARE(leaver.State().SendLock, true);
    QVERIFY(!ClockRuns(leaver));
    QVERIFY(!leaver->game().PeerSocketOpen());

    QTRY_COMPARE_WITH_TIMEOUT(stayer.P().Text2->text(), QString("CLOSE"), kWait);
    QCOMPARE(stayer.P().Text1->text(), QString::fromUtf8("あなたの番"));
    QCOMPARE(Menus(stayer), QString("on/on/off"));
    QCOMPARE(Game(stayer), QString("off off on on on"));
    QCOMPARE(stayer.State().Connected, false);
    QCOMPARE(stayer.State().SendLock, false);
    QVERIFY(!ClockRuns(stayer));
    QVERIFY(!stayer->game().PeerSocketOpen());
    QCOMPARE(stayer.link().CloseReason().error, QAbstractSocket::RemoteHostClosedError);

    // Both can play again.
    Join(a, b);
  }

  void resetIsTakenAsClose() {
    Player a, b;
    Join(a, b);
    if (QTest::currentTestFailed()) return;
    AbortiveClose(a);
    QTRY_COMPARE_WITH_TIMEOUT(b.P().Text2->text(), QString("CLOSE"), kWait);
    QCOMPARE(b.link().CloseReason().error, QAbstractSocket::RemoteHostClosedError);
    QCOMPARE(Menus(b), QString("on/on/off"));
    QCOMPARE(b.State().Connected, false);
    QVERIFY(!b->game().PeerSocketOpen());
  }

  // The refusal is told in the message line; the menus stay as the client
  // command left them, so 切断 leads back to the unconnected state.
  void clientWithNobodyListening() {
    Player b;
    Show(b);
    const QString before = Game(b);
    b.P().mnuClient->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(b.P().Text2->text(), QString::fromUtf8("接続が拒否された。"), kWait);
    QCOMPARE(Menus(b), QString("off/off/on"));
    QCOMPARE(Game(b), before);
    QCOMPARE(b.State().Connected, false);
    QVERIFY(b.boxes.isEmpty());
    b.P().mnuClose->trigger();
    QCOMPARE(Menus(b), QString("on/on/off"));
    QVERIFY(!b->game().PeerSocketOpen());
    QCOMPARE(b.P().Text2->text(), QString());
  }

  void serverList_data() { nettest::AddServerListRows(); }
  void serverList() {
    QFETCH(std::optional<QByteArray>, file);
    QFETCH(QStringList, items);
    Player p(file);
    Show(p);
    QStringList got;
    for (int i = 0; i < p.P().Combo1->count(); ++i) got << p.P().Combo1->itemText(i);
    QCOMPARE(got, items);
    QCOMPARE(p.P().Combo1->currentText(), items.isEmpty() ? QString() : items.first());
    QCOMPARE(p.P().Text2->text(), QString());
    QCOMPARE(Menus(p), QString("on/on/off"));
  }

  void scriptedGame() {
    Table t;
    QVERIFY(t.Painted());
    QVERIFY(t.Connect());
    QCOMPARE(t.b.P().Combo1->currentText(), QString("127.0.0.1"));

    int move = 0;
    for (const nettest::ScriptStep& step : nettest::kScript) {
      Player& mover = step.byA ? t.a : t.b;
      Player& other = step.byA ? t.b : t.a;
      const int passBoxes = other.boxes.count(QString::fromUtf8("PASSです。"));
      ++move;
      QVERIFY(mover.P().Command1->isEnabled());
      if (step.pass) {
        mover.P().Command1->click();
      } else {
        const auto cell = LegalMove(mover->game().Ban().board, mover.State().MyColour);
        QVERIFY(cell);
        mover.Move(*cell);
      }
      QCOMPARE(mover.State().TeCount, move);
      QCOMPARE(mover.State().MyTurn, false);
      QCOMPARE(mover.P().Text1->text(), QString::fromUtf8("相手は考え中"));
      QVERIFY(!mover.P().Command1->isEnabled());
      QTRY_COMPARE_WITH_TIMEOUT(other.P().Text1->text(), QString::fromUtf8("あなたの番"), kWait);
      QTRY_COMPARE_WITH_TIMEOUT(other.State().TeCount, move, kWait);
      QCOMPARE(other.State().MyTurn, true);
      QVERIFY(other.P().Command1->isEnabled());
      if (step.pass) {
        QTRY_COMPARE_WITH_TIMEOUT(other.boxes.count(QString::fromUtf8("PASSです。")), passBoxes + 1,
                                  kWait);
        QCOMPARE(other.P().Text2->text(), QString("PASS"));
      }
      // The first mover keeps black, the other turns white.
      QCOMPARE(t.a->windowTitle(), Title("先手", move));
      QCOMPARE(t.b->windowTitle(), Title("後手", move));
      QCOMPARE(t.a.State().MyColour, board::Colour::Black);
      QCOMPARE(t.b.State().MyColour, board::Colour::White);
      QVERIFY(TurnedHalfRound(t.a->game().Ban().board, t.b->game().Ban().board));
      QVERIFY(NoDragTrace(*t.a));
      QVERIFY(NoDragTrace(*t.b));
    }
    QVERIFY(mainwindow::TimerInterval(t.a.P().Timer1) == 1000 &&
            mainwindow::TimerInterval(t.b.P().Timer1) == 1000);

    t.a.P().mnuToryou->trigger();
    QCOMPARE(t.a.P().Text2->text(), QString::fromUtf8("あなたの負けです。"));
    QTRY_COMPARE_WITH_TIMEOUT(
        t.b.P().Text2->text(),
        QString::fromUtf8("投了です。あなたの勝ちです。有り難うございました。"), kWait);
    QCOMPARE(mainwindow::TimerInterval(t.a.P().Timer1), 0);
    QCOMPARE(mainwindow::TimerInterval(t.b.P().Timer1), 0);
    // The game is over on both: no stone, no pass, no resignation.
    for (Player* p : {&t.a, &t.b}) {
      QCOMPARE(p->P().Text1->text(), QString::fromUtf8("対局終了"));
      QVERIFY(!p->P().Command1->isEnabled());
      QVERIFY(!p->P().mnuTEnd->menuAction()->isEnabled());
    }
    const board::Board ended = t.a->game().Ban().board;
    const auto cell = LegalMove(t.a->game().Ban().board, t.a.State().MyColour);
    QVERIFY(cell);
    t.a.Move(*cell);
    QCOMPARE(t.a.State().TeCount, move);
    QCOMPARE(t.a->game().Ban().board, ended);
  }

  // After 初期化 on both copies the player who was white opens the next
  // game: that player is black now and the other white.
  void newGameOpenedByTheSecondPlayer() {
    Table t;
    // 初期化 on each side alone: a peer that cannot agree a new game.
    game::PartsOf(t.b->game()).Shared.SetSpoken(false);
    QVERIFY(t.Painted());
    QVERIFY(t.Connect());
    for (int move = 1; move <= 3; ++move) {
      QVERIFY(move % 2 ? Play(t.a, t.b) : Play(t.b, t.a));
      ExpectSides(t.a, t.b, move);
      if (QTest::currentTestFailed()) return;
    }
    t.a.P().mnuInit->trigger();
    t.b.P().mnuInit->trigger();
    QCOMPARE(TrayCentre(*t.b), StoneCentre("bl1"));
    for (int move = 1; move <= 4; ++move) {
      QVERIFY(move % 2 ? Play(t.b, t.a) : Play(t.a, t.b));
      ExpectSides(t.b, t.a, move);
      if (QTest::currentTestFailed()) return;
    }
  }

  // The line drops while the player to move holds a stone over the board:
  // both return to the unconnected state, and the drop that follows is a
  // move without a peer that leaves nothing of the drag image.
  void connectionEndWhileDragging_data() {
    QTest::addColumn<bool>("byServer");
    QTest::addColumn<bool>("reset");
    QTest::newRow("client disconnects while the server drags") << false << false;
    QTest::newRow("server resets while the client drags") << true << true;
  }
  void connectionEndWhileDragging() {
    QFETCH(bool, byServer);
    QFETCH(bool, reset);
    Table t;
    QVERIFY(t.Painted());
    QVERIFY(t.Connect());
    // One move each way, so that both clocks run and the copies have sides.
    t.a.Move(*LegalMove(t.a->game().Ban().board, t.a.State().MyColour));
    // The client may move from the start; it must wait for move 1 to arrive,
    // or its own would cross it.
    QTRY_COMPARE_WITH_TIMEOUT(t.b.State().TeCount, 1, kWait);
    t.b.Move(*LegalMove(t.b->game().Ban().board, t.b.State().MyColour));
    QTRY_COMPARE_WITH_TIMEOUT(t.a.State().MyTurn, true, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(t.a.P().Text1->text(), QString::fromUtf8("あなたの番"), kWait);

    Player& ender = byServer ? t.a : t.b;
    Player& dragger = byServer ? t.b : t.a;
    if (!dragger.State().MyTurn) {
      ender.Move(*LegalMove(ender->game().Ban().board, ender.State().MyColour));
      QTRY_COMPARE_WITH_TIMEOUT(dragger.State().MyTurn, true, kWait);
    }
    const auto target = LegalMove(dragger->game().Ban().board, dragger.State().MyColour);
    QVERIFY(target);
    dragger.Mouse(QEvent::MouseButtonPress, dragger.Tray());
    dragger.Mouse(QEvent::MouseMove, dragger.CellCentre(*target));
    QCOMPARE(dragger.P().BanHwnd->Drag().Dragging, true);

    if (reset) {
      AbortiveClose(ender);
    } else {
      ender.P().mnuClose->trigger();
    }
    QVERIFY(Unconnected(ender));
    Player& left = byServer ? t.b : t.a;
    QTRY_VERIFY_WITH_TIMEOUT(Unconnected(left), kWait);
    QCOMPARE(left.P().Text2->text(), QString("CLOSE"));

    // Moves go on without a peer; the drop leaves nothing of the drag image.
    const int before = dragger.State().TeCount;
    dragger.Mouse(QEvent::MouseButtonRelease, dragger.CellCentre(*target));
    QCOMPARE(dragger.State().TeCount, before + 1);
    QCOMPARE(dragger.State().MyTurn, true);
    QVERIFY(NoDragTrace(*t.a));
    QVERIFY(NoDragTrace(*t.b));

    // Serving again right after works.
    QVERIFY(t.Connect());
  }
};

QTEST_MAIN(WindowGameTest)
#include "test_window_game.moc"
