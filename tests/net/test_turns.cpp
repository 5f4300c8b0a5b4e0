// Sending and receiving whole positions, the pass, the resignation and the
// board reset, on one copy of the game. What leaves the copy is read at the
// far end of a loopback connection that the test holds itself.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "board/move_rule.h"
#include "boards.h"
#include "mainwindow/form1.h"
#include "mainwindow/window_parts.h"
#include "mainwindow/timer_interval.h"
#include "net/connection.h"
#include "net/messaging.h"
#include "net/turn_exchange.h"
#include "wire_peer.h"

using window_parts::Of;

using mainwindow::Form1;

namespace {

const QString kTitle = QString::fromUtf8("通信将棋：あなた=");

QString Title(const char* side, int move) {
  return kTitle + QString::fromUtf8(side) + ":第 " + QString::number(move) +
         QString::fromUtf8("手");
}

using nettest::WirePeer;

struct Copy {
  QTemporaryDir dir;
  QStringList boxes;
  QStringList questions;
  QMessageBox::StandardButton answer = QMessageBox::Yes;
  std::unique_ptr<Form1> form;
  int alerts = 0;  // flashes of the window shown

  Copy() {
    mainwindow::Form1Options o;
    o.programDir = dir.path();
    o.messageBox = [this](const QString& t) { boxes << t; };
    o.inputBox = [](const QString&) { return QString(); };
    o.question = [this](const QString& t, QMessageBox::StandardButtons) {
      questions << t;
      return answer;
    };
    form = std::make_unique<Form1>(o);
    Of(*form).BanHwnd->SetAlert([this](int) { ++alerts; });
    form->show();
  }
  bool Painted() {
    return QTest::qWaitFor([this] { return form->internals().painted; }, 5000);
  }
  net::GameState& State() { return form->game().State; }
  QStringList Record() const {
    QFile f(dir.filePath("ChessAll.chs"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
  }
};

// The initial position after black's move at column 5, row 3.
board::Position AfterFirstMove() {
  board::Position p;
  p.StoreCodes(*board::ReadPositionCodes(board::kInitialPosition));
  board::MoveRule rule(p, {});
  rule.CheckMove({5, 3}, board::kBlack);
  return p;
}

using nettest::TurnedHalfRound;

QRgb TrayCentre(Form1& form) {
  const auto& m = form.internals().render.Metrics;
  return form.internals().back().Image().pixel(m.TrayX + m.KomaW / 2, 10 + m.KomaH / 2) & 0xFFFFFF;
}

}  // namespace

class TurnsTest : public QObject {
  Q_OBJECT

 private slots:
  void moveBeforeAnyConnectionCountsButSendsNothing() {
    Copy c;
    QVERIFY(c.Painted());
    WirePeer peer(*c.form);
    QVERIFY(peer.Ok());
    c.State().SendLock = true;
    Of(*c.form).Command1->setEnabled(true);
    c.form->game().Turns->SendBan();
    QCOMPARE(c.State().TeCount, 1);
    QCOMPARE(c.State().SideLabel, QString::fromUtf8("先手"));
    QCOMPARE(c.form->windowTitle(), Title("先手", 1));
    c.form->game().Turns->SendBan();
    QCOMPARE(c.State().TeCount, 2);
    QCOMPARE(c.form->windowTitle(), Title("先手", 2));
    QCOMPARE(c.State().OutMsg,
             "SYOUGI_MSG2:" + QString::fromStdString(c.form->game().Ban.BanHexPairs(true)) + ": 2");
    QCOMPARE(peer.Sent(), QString());
    QCOMPARE(c.State().MyTurn, true);
    QCOMPARE(c.State().SendLock, false);
    QCOMPARE(Of(*c.form).Text1->text(), QString());
    QVERIFY(Of(*c.form).Command1->isEnabled());
    QVERIFY(!Of(*c.form).Timer1->isActive());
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
    QVERIFY(c.Painted());
    c.form->game().Ban = AfterFirstMove();
    WirePeer peer(*c.form);
    QVERIFY(peer.Ok());
    c.State().Connected = true;
    c.State().TeCount = before;
    c.form->game().Turns->SendBan();
    const QString position = QString::fromStdString(c.form->game().Ban.BanHexPairs(true));
    QCOMPARE(position.size(), 191);
    QCOMPARE(peer.Sent(), "SYOUGI_MSG2:" + position + ending);
  }

  void sendingWhileConnectedHandsOverTheTurn() {
    Copy c;
    QVERIFY(c.Painted());
    WirePeer peer(*c.form);
    QVERIFY(peer.Ok());
    c.State().Connected = true;
    c.State().ClockSecs = {5, 6};
    Of(*c.form).Command1->setEnabled(true);
    c.form->game().Turns->SendBan();
    QCOMPARE(c.State().MyTurn, false);
    QCOMPARE(Of(*c.form).Text1->text(), QString::fromUtf8("相手は考え中"));
    QVERIFY(!Of(*c.form).Command1->isEnabled());
    QCOMPARE(c.form->windowTitle(), Title("先手", 1));
    QCOMPARE(c.State().ClockSecs, (std::array<int32_t, 2>{0, 0}));
    QVERIFY(Of(*c.form).Timer1->isActive());
    QCOMPARE(Of(*c.form).Timer1->interval(), 1000);
    // Only the first move starts the clocks afresh. Move 2 is white's.
    c.State().ClockSecs = {3, 4};
    c.State().MyTurn = true;
    c.form->game().Turns->SendBan();
    QCOMPARE(c.State().ClockSecs, (std::array<int32_t, 2>{3, 4}));
    QCOMPARE(c.form->windowTitle(), Title("後手", 2));
  }

  void receivedPosition_data() {
    const QString hex = QString::fromStdString(AfterFirstMove().BanHexPairs(true));
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("move");
    QTest::addColumn<QString>("side");  // after the receipt; 先手 before it
    QTest::newRow("space before the number") << hex << " 7" << true << 7 << "後手";
    QTest::newRow("no space") << hex << "12" << true << 12 << "先手";
    QTest::newRow("several spaces") << hex << "   3" << true << 3 << "後手";
    QTest::newRow("digit form") << QString::fromStdString(board::kInitialPosition) << " 4" << true
                                << 4 << "先手";
    QTest::newRow("number missing") << hex << "" << false << 0 << "先手";
    QTest::newRow("blanks only") << hex << "  " << false << 0 << "先手";
    QTest::newRow("letters") << hex << " x" << false << 0 << "先手";
    QTest::newRow("letters after digits") << hex << " 5x" << false << 0 << "先手";
    QTest::newRow("negative") << hex << " -1" << false << 0 << "先手";
    QTest::newRow("fraction") << hex << " 1.5" << false << 0 << "先手";
    QTest::newRow("too large") << hex << " 99999999999" << false << 0 << "先手";
    // The next move adds 1, which must still fit.
    QTest::newRow("largest with a next move")
        << hex << " 2147483646" << true << 2147483646 << "先手";
    QTest::newRow("largest 32-bit number") << hex << " 2147483647" << false << 0 << "先手";
    QTest::newRow("unknown cell code") << "03," + hex.mid(3) << " 7" << false << 0 << "先手";
    QTest::newRow("65 cells") << hex + ",02" << " 7" << false << 0 << "先手";
  }
  void receivedPosition() {
    QFETCH(QString, position);
    QFETCH(QString, number);
    QFETCH(bool, taken);
    QFETCH(int, move);
    QFETCH(QString, side);
    Copy c;
    QVERIFY(c.Painted());
    c.State().SideLabel = QString::fromUtf8("先手");
    c.State().TeCount = 5;
    c.State().MyTurn = false;
    c.State().ClockSecs = {9, 9};
    Of(*c.form).Text1->setText("before");
    c.form->setWindowTitle("before");
    const board::Grid cells = c.form->game().Ban.BanCells;
    const std::string banString = c.form->game().Ban.BanString;
    const QImage back = c.form->internals().back().Image().copy();
    const int alerts = c.alerts;
    const int pending = Of(*c.form).BanHwnd->FlashesPending();

    QCOMPARE(c.form->game().Turns->ReceivePosition(position, number), taken);

    // Only move 1 starts the clocks; side and stone follow the number.
    QCOMPARE(c.State().SideLabel, side);
    QCOMPARE(c.State().MyKoma, QString(side == QString::fromUtf8("先手") ? "bl1" : "wh2"));
    QCOMPARE(c.State().ClockSecs, (std::array<int32_t, 2>{9, 9}));
    QVERIFY(!Of(*c.form).Timer1->isActive());
    if (!taken) {
      QCOMPARE(c.form->game().Ban.BanString, banString);
      QCOMPARE(c.form->game().Ban.BanCells, cells);
      QCOMPARE(c.form->internals().back().Image(), back);
      QCOMPARE(c.State().TeCount, 5);
      QCOMPARE(c.State().MyTurn, false);
      QCOMPARE(Of(*c.form).Text1->text(), QString("before"));
      QCOMPARE(c.form->windowTitle(), QString("before"));
      QVERIFY(!Of(*c.form).Command1->isEnabled());
      QCOMPARE(c.alerts, alerts);
      QCOMPARE(Of(*c.form).BanHwnd->FlashesPending(), pending);
      return;
    }
    QCOMPARE(c.form->game().Ban.BanString, position.toStdString());
    board::Position sent;
    sent.StoreCodes(*board::ReadPositionCodes(position.toStdString()));
    QCOMPARE(c.form->game().Ban.BanCells, sent.BanCells);
    QCOMPARE(c.State().TeCount, move);
    QCOMPARE(c.form->windowTitle(),
             kTitle + side + ":第 " + QString::number(move) + QString::fromUtf8("手"));
    QCOMPARE(c.State().MyTurn, true);
    QVERIFY(Of(*c.form).Command1->isEnabled());
    QCOMPARE(Of(*c.form).Text1->text(), QString::fromUtf8("あなたの番"));
    // Five flashes: the first at once, four to come.
    QCOMPARE(c.alerts, alerts + 1);
    QCOMPARE(Of(*c.form).BanHwnd->FlashesPending(), 4);
  }

  // Odd moves are black's, even ones white's: the sender plays the colour of
  // its number, the receiver the other one. Each copy starts with the wrong
  // stone on its tray, so the tray shows whether it was drawn anew.
  void colourFollowsTheMoveNumber_data() {
    QTest::addColumn<bool>("sent");
    QTest::addColumn<int>("move");
    QTest::addColumn<QString>("koma");
    QTest::addColumn<QString>("side");
    QTest::newRow("send 1") << true << 1 << "bl1" << "先手";
    QTest::newRow("send 2") << true << 2 << "wh2" << "後手";
    QTest::newRow("send 3") << true << 3 << "bl1" << "先手";
    QTest::newRow("send 10") << true << 10 << "wh2" << "後手";
    QTest::newRow("receive 1") << false << 1 << "wh2" << "後手";
    QTest::newRow("receive 2") << false << 2 << "bl1" << "先手";
    QTest::newRow("receive 7") << false << 7 << "wh2" << "後手";
    QTest::newRow("receive 12") << false << 12 << "bl1" << "先手";
  }
  void colourFollowsTheMoveNumber() {
    QFETCH(bool, sent);
    QFETCH(int, move);
    QFETCH(QString, koma);
    QFETCH(QString, side);
    Copy c;
    QVERIFY(c.Painted());
    WirePeer peer(*c.form);
    QVERIFY(peer.Ok());
    c.State().Connected = true;
    c.State().MyKoma = koma == "bl1" ? "wh2" : "bl1";
    window_parts::HostOf(*c.form).DrawTrayKoma();
    if (sent) {
      c.State().TeCount = move - 1;
      c.form->game().Turns->SendBan();
      QVERIFY(peer.Sent().endsWith(": " + QString::number(move)));
    } else {
      const QString hex = QString::fromStdString(AfterFirstMove().BanHexPairs(true));
      QVERIFY(c.form->game().Turns->ReceivePosition(hex, " " + QString::number(move)));
    }
    QCOMPARE(c.State().MyKoma, koma);
    QCOMPARE(c.State().SideLabel, side);
    QCOMPARE(c.form->windowTitle(), Title(side.toUtf8().constData(), move));
    const QImage stone(koma + ".bmp");
    QVERIFY(!stone.isNull());
    QCOMPARE(TrayCentre(*c.form), stone.pixel(stone.width() / 2, stone.height() / 2) & 0xFFFFFF);
  }

  void moveAfterTheLargestReceivedNumber() {
    Copy c;
    QVERIFY(c.Painted());
    const QString hex = QString::fromStdString(AfterFirstMove().BanHexPairs(true));
    QVERIFY(c.form->game().Turns->ReceivePosition(hex, " 2147483646"));
    c.form->game().Turns->SendBan();
    QCOMPARE(c.State().TeCount, 2147483647);
    QVERIFY(c.State().OutMsg.endsWith(": 2147483647"));
    // Received move 2147483646 made this copy black; a move tried without a
    // peer keeps that.
    QCOMPARE(c.form->windowTitle(), Title("先手", 2147483647));
  }

  void firstPositionReceivedMakesTheSecondPlayer() {
    Copy c;
    QVERIFY(c.Painted());
    const QRgb black = TrayCentre(*c.form);
    const QImage white("wh2.bmp");
    QVERIFY(!white.isNull());
    c.State().ClockSecs = {9, 9};
    const board::Position mover = AfterFirstMove();
    QVERIFY(c.form->game().Turns->ReceivePosition(QString::fromStdString(mover.BanHexPairs(true)),
                                                  " 1"));
    QCOMPARE(c.State().SideLabel, QString::fromUtf8("後手"));
    QCOMPARE(c.State().MyKoma, QString("wh2"));
    QCOMPARE(c.form->windowTitle(), Title("後手", 1));
    QVERIFY(TurnedHalfRound(c.form->game().Ban.BanCells, mover.BanCells));
    const QRgb tray = TrayCentre(*c.form);
    QVERIFY(tray != black);
    QCOMPARE(tray, white.pixel(white.width() / 2, white.height() / 2) & 0xFFFFFF);
    QCOMPARE(c.State().ClockSecs, (std::array<int32_t, 2>{0, 0}));
    QCOMPARE(mainwindow::TimerInterval(Of(*c.form).Timer1), 1000);
    QCOMPARE(c.alerts, 1);
    QCOMPARE(Of(*c.form).BanHwnd->FlashesPending(), 4);
    QCOMPARE(c.State().MyTurn, true);
    QCOMPARE(Of(*c.form).Text1->text(), QString::fromUtf8("あなたの番"));
    QVERIFY(Of(*c.form).Command1->isEnabled());
    // The local clock is the one that runs now.
    window_parts::Tick(*c.form);
    QCOMPARE(c.State().ClockSecs, (std::array<int32_t, 2>{0, 1}));
  }

  void recordingKeepsSentAndReceivedPositions() {
    Copy c;
    QVERIFY(c.Painted());
    c.State().KifuOn = true;
    c.form->game().Ban = AfterFirstMove();
    const QString own = QString::fromStdString(c.form->game().Ban.BanHexPairs(false));
    c.form->game().Turns->SendBan();  // not connected: recorded all the same
    const QString received = QString::fromStdString(AfterFirstMove().BanHexPairs(true));
    QVERIFY(c.form->game().Turns->ReceivePosition(received, " 2"));
    QVERIFY(!c.form->game().Turns->ReceivePosition("03", " 3"));
    QCOMPARE(c.Record(), (QStringList{own, received}));
  }

  void passSendsThePositionThenThePassNotice() {
    Copy c;
    QVERIFY(c.Painted());
    WirePeer peer(*c.form);
    QVERIFY(peer.Ok());
    c.State().Connected = true;
    c.State().TeCount = 3;
    Of(*c.form).Command1->setEnabled(true);
    const board::Grid cells = c.form->game().Ban.BanCells;
    Of(*c.form).Command1->click();
    QCOMPARE(peer.Sent(),
             "SYOUGI_MSG2:" + QString::fromStdString(c.form->game().Ban.BanHexPairs(true)) +
                 ": 4SYOUGI_MSG7:PASS");
    QCOMPARE(c.form->game().Ban.BanCells, cells);
    QCOMPARE(c.State().TeCount, 4);
    QCOMPARE(c.State().MyTurn, false);
    QCOMPARE(Of(*c.form).Text1->text(), QString::fromUtf8("相手は考え中"));
    QVERIFY(!Of(*c.form).Command1->isEnabled());
    QCOMPARE(c.form->windowTitle(), Title("後手", 4));
  }

  // A pass while a stone could still be dropped is asked about first; "no"
  // passes nothing. Without a legal move the pass goes at once, unasked.
  void passWithALegalMoveAsksFirst_data() {
    QTest::addColumn<bool>("legalMove");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("passed");
    QTest::newRow("legal move, yes") << true << int(QMessageBox::Yes) << true;
    QTest::newRow("legal move, no") << true << int(QMessageBox::No) << false;
    QTest::newRow("no legal move") << false << int(QMessageBox::No) << true;
  }
  void passWithALegalMoveAsksFirst() {
    QFETCH(bool, legalMove);
    QFETCH(int, answer);
    QFETCH(bool, passed);
    Copy c;
    QVERIFY(c.Painted());
    WirePeer peer(*c.form);
    QVERIFY(peer.Ok());
    c.State().Connected = true;
    c.State().TeCount = 4;
    c.answer = static_cast<QMessageBox::StandardButton>(answer);
    if (!legalMove) {
      // White surrounded by black in a corner: black has nothing to flip.
      board::Position p;
      p.StoreCodes(std::vector<int>(64, 2));
      p.BanCells[0][0] = board::kWhite;
      p.BanCells[1][0] = board::kBlack;
      p.BanCells[0][1] = board::kBlack;
      p.BanCells[1][1] = board::kBlack;
      c.form->game().Ban.BanString = p.BanDigits();
      QVERIFY(window_parts::HostOf(*c.form).BanStart());
    }
    Of(*c.form).Command1->setEnabled(true);
    const board::Grid cells = c.form->game().Ban.BanCells;
    Of(*c.form).Command1->click();
    QCOMPARE(c.questions,
             legalMove ? QStringList{QString::fromUtf8("打てる所があります。パスしますか？")}
                       : QStringList{});
    QCOMPARE(c.form->game().Ban.BanCells, cells);
    if (passed) {
      QCOMPARE(peer.Sent(),
               "SYOUGI_MSG2:" + QString::fromStdString(c.form->game().Ban.BanHexPairs(true)) +
                   ": 5SYOUGI_MSG7:PASS");
      QCOMPARE(c.State().TeCount, 5);
      QCOMPARE(c.State().MyTurn, false);
      QVERIFY(!Of(*c.form).Command1->isEnabled());
    } else {
      QCOMPARE(peer.Sent(), QString());
      QCOMPARE(c.State().TeCount, 4);
      QCOMPARE(c.State().MyTurn, true);
      QVERIFY(Of(*c.form).Command1->isEnabled());
    }
  }

  void passWithoutConnectionDoesNothing() {
    Copy c;
    QVERIFY(c.Painted());
    WirePeer peer(*c.form);
    QVERIFY(peer.Ok());
    c.State().TeCount = 3;
    c.form->game().Turns->Command1_Click();
    QCOMPARE(peer.Sent(), QString());
    QCOMPARE(c.State().TeCount, 3);
    QCOMPARE(c.State().MyTurn, true);
    QCOMPARE(c.form->windowTitle(), QString::fromUtf8("ミョルト"));
  }

  void resignation_data() {
    QTest::addColumn<int>("connected");
    QTest::newRow("connected") << -1;
    QTest::newRow("not connected") << 0;  // sent all the same
  }
  void resignation() {
    QFETCH(int, connected);
    Copy c;
    QVERIFY(c.Painted());
    WirePeer peer(*c.form);
    QVERIFY(peer.Ok());
    c.State().Connected = (connected != 0);
    c.State().TeCount = 7;
    c.State().MyTurn = false;
    mainwindow::SetTimerInterval(Of(*c.form).Timer1, 1000);
    Of(*c.form).mnuToryou->trigger();
    QCOMPARE(peer.Sent(),
             QString::fromUtf8("SYOUGI_MSG5:投了です。あなたの勝ちです。有り難うございました。"));
    QCOMPARE(Of(*c.form).Text2->text(), QString::fromUtf8("あなたの負けです。"));
    QCOMPARE(mainwindow::TimerInterval(Of(*c.form).Timer1), 0);
    QCOMPARE(c.State().TeCount, 7);
    QCOMPARE(c.State().MyTurn, false);
    QCOMPARE(c.State().Connected, (connected != 0));
  }

  void resetRestoresTheBoardOnly() {
    Copy c;
    QVERIFY(c.Painted());
    const QImage initial = c.form->internals().back().Image().copy();
    const board::Grid initialCells = c.form->game().Ban.BanCells;
    WirePeer peer(*c.form);
    QVERIFY(peer.Ok());
    c.form->game().Ban = AfterFirstMove();
    c.form->game().Ban.BanString = c.form->game().Ban.BanDigits();
    QVERIFY(window_parts::HostOf(*c.form).BanStart());
    QVERIFY(c.form->internals().back().Image() != initial);
    net::GameState& s = c.State();
    s.Connected = true;
    s.BanReady = false;
    s.TeCount = 5;
    s.SendLock = true;
    s.MyTurn = false;
    s.SideLabel = QString::fromUtf8("後手");
    s.MyKoma = "wh2";
    window_parts::HostOf(*c.form).DrawTrayKoma();
    s.ClockSecs = {7, 8};
    mainwindow::SetTimerInterval(Of(*c.form).Timer1, 1000);
    Of(*c.form).Text1->setText("t1");
    Of(*c.form).Text2->setText("t2");
    Of(*c.form).Command1->setEnabled(true);
    Of(*c.form).Command5->setEnabled(true);
    c.form->setWindowTitle("title");

    Of(*c.form).mnuInit->trigger();

    QCOMPARE(c.form->game().Ban.BanString, board::kInitialPosition);
    QCOMPARE(c.form->game().Ban.BanCells, initialCells);
    QCOMPARE(c.form->internals().back().Image(), initial);
    QCOMPARE(s.BanReady, true);
    QCOMPARE(s.SendLock, false);
    QCOMPARE(s.TeCount, 0);
    QCOMPARE(peer.Sent(), QString());
    QCOMPARE(s.Connected, true);
    QCOMPARE(s.MyTurn, false);
    QCOMPARE(s.SideLabel, QString::fromUtf8("後手"));
    // Whoever moves first in the new game moves black; the picture compared
    // above holds the black stone on the tray again.
    QCOMPARE(s.MyKoma, QString("bl1"));
    QCOMPARE(s.ClockSecs, (std::array<int32_t, 2>{7, 8}));
    QCOMPARE(mainwindow::TimerInterval(Of(*c.form).Timer1), 1000);
    QCOMPARE(Of(*c.form).Text1->text(), QString("t1"));
    QCOMPARE(Of(*c.form).Text2->text(), QString("t2"));
    QVERIFY(Of(*c.form).Command1->isEnabled());
    QVERIFY(Of(*c.form).Command5->isEnabled());
    QCOMPARE(c.form->windowTitle(), QString("title"));
    // The next move is a first move again.
    s.MyTurn = true;
    c.form->game().Turns->SendBan();
    QCOMPARE(peer.Sent(),
             "SYOUGI_MSG2:" + QString::fromStdString(c.form->game().Ban.BanHexPairs(true)) + ": 1");
  }
};

QTEST_MAIN(TurnsTest)
#include "test_turns.moc"
