// SPDX-License-Identifier: GPL-3.0-or-later
// The window's part of the talk and of the turns on one copy: the canned
// menus' captions, the message line with its input method and its double
// click, the strength items' marks, and what the board, tray, title, clock
// and flashes show when positions go out and come in. What leaves the copy
// is read at the far end of a loopback connection that the test holds.
#include <QInputMethodEvent>
#include <QTemporaryDir>
#include <QDialog>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QtTest>

#include "game/game_parts.h"
#include "fakes/peer_position.h"
#include "mainwindow/form1.h"
#include "mainwindow/timer_interval.h"
#include "mainwindow/window_parts.h"
#include "net/boards.h"
#include "game/chat.h"
#include "net/chat_rows.h"
#include "net/connection.h"
#include "net/messaging.h"
#include "net/titles.h"
#include "game/turn_exchange.h"
#include "net/turn_rows.h"
#include "net/wire_peer.h"

using mainwindow::Form1;
using window_parts::HostOf;
using window_parts::Of;

namespace {

using nettest::AfterFirstMove;
using nettest::kTitle;
using nettest::Title;
using nettest::TurnedHalfRound;
using nettest::WirePeer;

// A shown window, with its boxes and flashes counted.
struct Copy {
  QTemporaryDir dir;
  QStringList boxes;
  std::unique_ptr<Form1> form;
  int alerts = 0;  // flashes of the window shown

  Copy() {
    mainwindow::Form1Options o;
    o.programDir = dir.path();
    o.messageBox = [this](const QString& t) { boxes << t; };
    o.inputBox = [](const QString&) { return QString(); };
    o.question = [](const QString&, QMessageBox::StandardButtons) { return QMessageBox::Yes; };
    form = std::make_unique<Form1>(o);
    Of(*form).BanHwnd->SetAlert([this](int) { ++alerts; });
    form->show();
  }
  window_parts::Parts P() const { return Of(*form); }
  bool Painted() {
    return QTest::qWaitFor([this] { return form->Board().View().Painted(); }, 5000);
  }
  const game::GameState& State() const { return form->game().State(); }
  // A state no command leads to alone: a peer as if connected, a count.
  game::GameState& SetState() { return game::PartsOf(form->game()).State; }
  const QImage& Back() const { return form->Board().View().Back().Image(); }
};

// A copy whose peer end the test holds, connected as far as the chat knows.
struct ChatCopy : Copy {
  std::unique_ptr<WirePeer> peer;

  explicit ChatCopy(bool connected = true) {
    peer = std::make_unique<WirePeer>(form->game());
    SetState().Connected = connected;
    P().Command5->setEnabled(true);
  }
  QString Sent() { return peer->Sent(); }
};

QAction* CannedItem(const Form1& form, game::CannedMenu menu, int index) {
  const auto i = static_cast<size_t>(index);
  switch (menu) {
    case game::CannedMenu::Aisatsu:
      return Of(form).mnuAis[i];
    case game::CannedMenu::Comment:
      return Of(form).mnuCom[i];
    case game::CannedMenu::Kaomoji:
      return Of(form).mnuKaomoji[i];
  }
  return nullptr;
}

QRgb TrayCentre(const Form1& form) {
  const auto& m = form.Board().View().Renderer().Metrics;
  return form.Board().View().Back().Image().pixel(m.TrayX + m.KomaW / 2, 10 + m.KomaH / 2) &
         0xFFFFFF;
}

}  // namespace

class WindowWiringTest : public QObject {
  Q_OBJECT

 private slots:
  // The items' captions are the window's; comment 4 shows a long vowel mark
  // where its text sends a fullwidth hyphen.
  void cannedTexts_data() { nettest::AddCannedTextRows(true); }
  void cannedTexts() {
    QFETCH(game::CannedMenu, menu);
    QFETCH(int, index);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    // Neither the connection flag nor a waiting chat holds a canned text back.
    ChatCopy c(false);
    QVERIFY(c.peer->Ok());
    c.SetState().SendLock = true;
    QAction* item = CannedItem(*c.form, menu, index);
    QCOMPARE(item->text(), caption);
    item->trigger();
    QCOMPARE(c.Sent(), "SYOUGI_MSG6:" + text);
    QCOMPARE(c.State().SendLock, true);
    QVERIFY(c.P().Command5->isEnabled());
  }

  void strengthIsDeclaredOnce_data() { nettest::AddStrengthRows(); }
  void strengthIsDeclaredOnce() {
    QFETCH(int, index);
    QFETCH(QString, word);
    ChatCopy c(false);  // declared whether connected or not
    QVERIFY(c.peer->Ok());
    QAction* chosen = c.P().mnuSrtrong[static_cast<size_t>(index)];
    chosen->trigger();
    QCOMPARE(c.Sent(), QString::fromUtf8("SYOUGI_MSG6:私の強さは") + word +
                           QString::fromUtf8("クラスです。"));
    QCOMPARE(c.State().StrongCount, 5);
    for (QAction* item : c.P().mnuSrtrong) {
      QCOMPARE(item->isChecked(), item == chosen);
      QCOMPARE(item->isEnabled(), item == chosen);
    }
    // A second choice of the same level, from the menu or not, sends nothing;
    // the item's own flip of its mark is put back.
    chosen->trigger();
    c.form->game().DeclareStrength(index);
    QCOMPARE(c.Sent(), QString());
    QVERIFY(chosen->isChecked());
  }

  // A line that arrives while the player is typing goes to the history and
  // flashes the window, and the typing stays; Enter sends as 送信 does, and
  // what comes after the send shows. The history keeps every line both ways
  // with its time, and a new connection keeps the history.
  void typingStaysAndTheTalkIsKept() {
    ChatCopy c;
    QVERIFY(c.peer->Ok());
    net::Messaging& received = game::PartsOf(c.form->game()).Messaging;
    QLineEdit* line = c.P().Text2;
    // Typed as the desktop's input method gives Japanese text.
    QInputMethodEvent typed;
    typed.setCommitString(QString::fromUtf8("途中まで"));
    QCoreApplication::sendEvent(line, &typed);
    const int alerts = c.alerts;
    received.MsgDispatch(QString::fromUtf8("SYOUGI_MSG4:こんにちは"));
    QCOMPARE(line->text(), QString::fromUtf8("途中まで"));
    QVERIFY(c.alerts > alerts);
    QTest::keyClick(line, Qt::Key_Return);
    QCOMPARE(c.Sent(), QString::fromUtf8("SYOUGI_MSG4:途中まで"));
    received.MsgDispatch(QStringLiteral("SYOUGI_MSG3:SEND_OK"));
    c.P().mnuAis[1]->trigger();
    received.MsgDispatch(QString::fromUtf8("SYOUGI_MSG4:またね"));
    QCOMPARE(line->text(), QString::fromUtf8("またね"));
    c.form->game().Disconnect();
    QVERIFY(c.P().Command5->isEnabled() == false);

    c.P().mnuHistory->trigger();
    auto* window = c.form->findChild<QDialog*>();
    QVERIFY(window != nullptr && window->isVisible());
    auto* shown = window->findChild<QPlainTextEdit*>();
    QVERIFY(shown != nullptr);
    // Beside the board, not over it, and in the message line's letters.
    QVERIFY(!window->frameGeometry().intersects(c.form->frameGeometry()));
    QCOMPARE(shown->font(), line->font());
    const QStringList lines = shown->toPlainText().split(u'\n');
    const QStringList words{QString::fromUtf8("こんにちは"), QString::fromUtf8("自分：途中まで"),
                            QString::fromUtf8("自分：ありがとうございました。"),
                            QString::fromUtf8("またね")};
    QCOMPARE(lines.size(), words.size());
    const QRegularExpression time("^[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\u3000");
    for (int i = 0; i < lines.size(); ++i) {
      QVERIFY2(lines[i].contains(time), qPrintable(lines[i]));
      QCOMPARE(lines[i].mid(9), words[i]);
    }
    // What comes while the window is open is added to it.
    received.MsgDispatch(QString::fromUtf8("SYOUGI_MSG4:まだいる？"));
    QVERIFY(shown->toPlainText().endsWith(QString::fromUtf8("まだいる？")));
  }

  void doubleClickClearsTheMessageLine() {
    ChatCopy c;
    QVERIFY(QTest::qWaitForWindowExposed(c.form.get()));
    c.P().Text2->setText(QString::fromUtf8("投了です。あなたの勝ちです。有り難うございました。"));
    QTest::mouseDClick(c.P().Text2, Qt::LeftButton);
    QCOMPARE(c.P().Text2->text(), QString());
  }

  void messageLineTakesInputMethodText() {
    ChatCopy c;
    QVERIFY(c.peer->Ok());
    QLineEdit* line = c.P().Text2;
    QVERIFY(line->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(line->inputMethodQuery(Qt::ImEnabled).toBool());
    const Qt::InputMethodHints closed =
        Qt::ImhLatinOnly | Qt::ImhDigitsOnly | Qt::ImhPreferLatin | Qt::ImhHiddenText;
    QVERIFY(!(line->inputMethodHints() & closed));
    QInputMethodEvent composing(QString::fromUtf8("にほんご"), {});
    QCoreApplication::sendEvent(line, &composing);
    QInputMethodEvent committed;
    committed.setCommitString(QString::fromUtf8("日本語"));
    QCoreApplication::sendEvent(line, &committed);
    QCOMPARE(line->text(), QString::fromUtf8("日本語"));
    c.P().Command5->click();
    QCOMPARE(c.Sent(), QString::fromUtf8("SYOUGI_MSG4:日本語"));
  }

  void sendingWhileConnectedHandsOverTheTurn() {
    Copy c;
    QVERIFY(c.Painted());
    WirePeer peer(c.form->game());
    QVERIFY(peer.Ok());
    c.SetState().Connected = true;
    c.SetState().ClockSecs = {5, 6};
    c.P().Command1->setEnabled(true);
    game::PartsOf(c.form->game()).Turns.SendBan();
    QCOMPARE(c.State().MyTurn, false);
    QCOMPARE(c.P().Text1->text(), QString::fromUtf8("相手は考え中"));
    QVERIFY(!c.P().Command1->isEnabled());
    QCOMPARE(c.form->windowTitle(), Title("先手", 1));
    QCOMPARE(c.State().ClockSecs, (std::array<int32_t, 2>{0, 0}));
    QVERIFY(c.P().Timer1->isActive());
    QCOMPARE(c.P().Timer1->interval(), 1000);
    // Only the first move starts the clocks afresh. Move 2 is white's.
    c.SetState().ClockSecs = {3, 4};
    c.SetState().MyTurn = true;
    game::PartsOf(c.form->game()).Turns.SendBan();
    QCOMPARE(c.State().ClockSecs, (std::array<int32_t, 2>{3, 4}));
    QCOMPARE(c.form->windowTitle(), Title("後手", 2));
  }

  void receivedPosition_data() { nettest::AddReceivedPositionRows(); }
  void receivedPosition() {
    QFETCH(QString, position);
    QFETCH(QString, number);
    QFETCH(bool, taken);
    QFETCH(int, move);
    QFETCH(QString, side);
    Copy c;
    QVERIFY(c.Painted());
    c.SetState().SideLabel = QString::fromUtf8("先手");
    c.SetState().TeCount = 5;
    c.SetState().MyTurn = false;
    c.SetState().ClockSecs = {9, 9};
    c.P().Text1->setText("before");
    c.form->setWindowTitle("before");
    const board::Board cells = c.form->game().Ban().board;
    const std::string banString = c.form->game().Ban().text;
    const QImage back = c.Back().copy();
    const int alerts = c.alerts;
    const int pending = c.P().BanHwnd->FlashesPending();

    QCOMPARE(fakes::ReceivePosition(game::PartsOf(c.form->game()).Turns, position, number), taken);

    // Only move 1 starts the clocks; side and stone follow the number.
    QCOMPARE(c.State().SideLabel, side);
    QCOMPARE(c.State().MyColour, side == QString::fromUtf8("先手") ? board::Colour::Black : board::Colour::White);
    QCOMPARE(c.State().ClockSecs, (std::array<int32_t, 2>{9, 9}));
    QVERIFY(!c.P().Timer1->isActive());
    if (!taken) {
      QCOMPARE(c.form->game().Ban().text, banString);
      QCOMPARE(c.form->game().Ban().board, cells);
      QCOMPARE(c.Back(), back);
      QCOMPARE(c.State().TeCount, 5);
      QCOMPARE(c.State().MyTurn, false);
      QCOMPARE(c.P().Text1->text(), QString("before"));
      QCOMPARE(c.form->windowTitle(), QString("before"));
      QVERIFY(!c.P().Command1->isEnabled());
      QCOMPARE(c.alerts, alerts);
      QCOMPARE(c.P().BanHwnd->FlashesPending(), pending);
      return;
    }
    QCOMPARE(c.form->game().Ban().text, position.toStdString());
    QCOMPARE(c.form->game().Ban().board, *board::ReadPosition(position.toStdString(), board::Board()));
    QCOMPARE(c.State().TeCount, move);
    QCOMPARE(c.form->windowTitle(),
             kTitle + side + ":第 " + QString::number(move) + QString::fromUtf8("手"));
    QCOMPARE(c.State().MyTurn, true);
    QVERIFY(c.P().Command1->isEnabled());
    QCOMPARE(c.P().Text1->text(), QString::fromUtf8("あなたの番"));
    // Five flashes: the first at once, four to come.
    QCOMPARE(c.alerts, alerts + 1);
    QCOMPARE(c.P().BanHwnd->FlashesPending(), 4);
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
    QVERIFY(c.Painted());
    WirePeer peer(c.form->game());
    QVERIFY(peer.Ok());
    c.SetState().Connected = true;
    c.SetState().MyColour = koma == "bl1" ? board::Colour::White : board::Colour::Black;
    HostOf(*c.form).OwnStoneChanged(c.State().MyColour);
    if (sent) {
      c.SetState().TeCount = move - 1;
      game::PartsOf(c.form->game()).Turns.SendBan();
      QVERIFY(peer.Sent().endsWith(": " + QString::number(move)));
    } else {
      const QString hex = QString::fromStdString(board::WriteHexPairs(AfterFirstMove(), true));
      QVERIFY(fakes::ReceivePosition(game::PartsOf(c.form->game()).Turns, hex, " " + QString::number(move)));
    }
    QCOMPARE(c.State().MyColour, *board::ColourOfPiece(koma.toStdString()));
    QCOMPARE(c.State().SideLabel, side);
    QCOMPARE(c.form->windowTitle(), Title(side.toUtf8().constData(), move));
    const QImage stone(koma + ".bmp");
    QVERIFY(!stone.isNull());
    QCOMPARE(TrayCentre(*c.form), stone.pixel(stone.width() / 2, stone.height() / 2) & 0xFFFFFF);
  }

  void firstPositionReceivedMakesTheSecondPlayer() {
    Copy c;
    QVERIFY(c.Painted());
    const QRgb black = TrayCentre(*c.form);
    const QImage white("wh2.bmp");
    QVERIFY(!white.isNull());
    c.SetState().ClockSecs = {9, 9};
    const board::Board mover = AfterFirstMove();
    QVERIFY(fakes::ReceivePosition(game::PartsOf(c.form->game()).Turns, QString::fromStdString(board::WriteHexPairs(mover, true)),
                                                  " 1"));
    QCOMPARE(c.State().SideLabel, QString::fromUtf8("後手"));
    QCOMPARE(c.State().MyColour, board::Colour::White);
    QCOMPARE(c.form->windowTitle(), Title("後手", 1));
    QVERIFY(TurnedHalfRound(c.form->game().Ban().board, mover));
    const QRgb tray = TrayCentre(*c.form);
    QVERIFY(tray != black);
    QCOMPARE(tray, white.pixel(white.width() / 2, white.height() / 2) & 0xFFFFFF);
    QCOMPARE(c.State().ClockSecs, (std::array<int32_t, 2>{0, 0}));
    QCOMPARE(mainwindow::TimerInterval(c.P().Timer1), 1000);
    QCOMPARE(c.alerts, 1);
    QCOMPARE(c.P().BanHwnd->FlashesPending(), 4);
    QCOMPARE(c.State().MyTurn, true);
    QCOMPARE(c.P().Text1->text(), QString::fromUtf8("あなたの番"));
    QVERIFY(c.P().Command1->isEnabled());
    // The local clock is the one that runs now.
    window_parts::Tick(*c.form);
    QCOMPARE(c.State().ClockSecs, (std::array<int32_t, 2>{0, 1}));
  }

  void passWithoutConnectionDoesNothing() {
    Copy c;
    QVERIFY(c.Painted());
    WirePeer peer(c.form->game());
    QVERIFY(peer.Ok());
    c.SetState().TeCount = 3;
    c.form->game().Pass();
    QCOMPARE(peer.Sent(), QString());
    QCOMPARE(c.State().TeCount, 3);
    QCOMPARE(c.State().MyTurn, true);
    QCOMPARE(c.form->windowTitle(), QString::fromUtf8("ミョルト"));
  }

  // 初期化 starts a new game, whoever was to move in the last one: the
  // board, the turn, the clocks and the title as at start; the text boxes
  // and the connection stay.
  void resetStartsANewGame() {
    Copy c;
    QVERIFY(c.Painted());
    const QImage initial = c.Back().copy();
    const board::Board initialCells = c.form->game().Ban().board;
    WirePeer peer(c.form->game());
    QVERIFY(peer.Ok());
    QVERIFY(c.form->game().ShowPosition(board::WriteDigits(AfterFirstMove())));
    QVERIFY(c.Back() != initial);
    game::GameState& s = c.SetState();
    s.Connected = true;
    s.BanReady = false;
    s.TeCount = 5;
    s.SendLock = true;
    s.MyTurn = false;
    s.SideLabel = QString::fromUtf8("後手");
    s.MyColour = board::Colour::White;
    HostOf(*c.form).OwnStoneChanged(s.MyColour);
    s.ClockSecs = {7, 8};
    mainwindow::SetTimerInterval(c.P().Timer1, 1000);
    c.P().Text1->setText("t1");
    c.P().Text2->setText("t2");
    c.P().Command1->setEnabled(true);
    c.P().Command5->setEnabled(true);
    c.form->setWindowTitle("title");

    c.P().mnuInit->trigger();

    QCOMPARE(c.form->game().Ban().text, board::kInitialPosition);
    QCOMPARE(c.form->game().Ban().board, initialCells);
    QCOMPARE(c.Back(), initial);
    QCOMPARE(s.BanReady, true);
    QCOMPARE(s.SendLock, false);
    QCOMPARE(s.TeCount, 0);
    QCOMPARE(peer.Sent(), QString());
    QCOMPARE(s.Connected, true);
    QCOMPARE(s.MyTurn, true);
    // Whoever moves first in the new game moves black; the picture compared
    // above holds the black stone on the tray again.
    QCOMPARE(s.MyColour, board::Colour::Black);
    QCOMPARE(s.ClockSecs, (std::array<int32_t, 2>{0, 0}));
    QCOMPARE(mainwindow::TimerInterval(c.P().Timer1), 0);
    QCOMPARE(c.P().Text1->text(), QString::fromUtf8("あなたの番"));
    QCOMPARE(c.P().Text2->text(), QString("t2"));
    QVERIFY(c.P().Command1->isEnabled());
    QVERIFY(c.P().Command5->isEnabled());
    QCOMPARE(c.form->windowTitle(), QString::fromUtf8("ミョルト"));
    // The next move is a first move again.
    game::PartsOf(c.form->game()).Turns.SendBan();
    QCOMPARE(peer.Sent(),
             "SYOUGI_MSG2:" + QString::fromStdString(board::WriteHexPairs(c.form->game().Ban().board, true)) + ": 1");
  }
};

QTEST_MAIN(WindowWiringTest)
#include "test_window_wiring.moc"
