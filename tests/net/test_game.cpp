// Two copies of the game in one process, joined over port 8000 on loopback:
// a game played with the mouse messages a player's hand would make, the talk
// between the copies, and every way the connection ends.
#include <sys/socket.h>

#include <QTemporaryDir>
#include <QtTest>
#include <optional>

#include "../board/board_picture.h"
#include "board/move_rule.h"
#include "boards.h"
#include "mainwindow/form1.h"
#include "mainwindow/window_parts.h"
#include "mainwindow/timer_interval.h"
#include "net/connection.h"

using window_parts::Of;

using mainwindow::Form1;
using platform::MakePointLParam;

namespace {

constexpr int kWait = 10000;  // ms; the move sound blocks each receiver briefly

struct Player {
  QTemporaryDir dir;
  QStringList boxes;
  std::unique_ptr<Form1> form;

  Player() {
    QFile list(dir.filePath("Shogi.txt"));
    if (list.open(QIODevice::WriteOnly)) list.write("127.0.0.1\r\n");
    list.close();
    mainwindow::Form1Options o;
    o.programDir = dir.path();
    o.messageBox = [this](const QString& t) { boxes << t; };
    o.inputBox = [](const QString&) { return QString(); };
    // A pass the script makes is meant, legal moves or not.
    o.question = [](const QString&, QMessageBox::StandardButtons) { return QMessageBox::Yes; };
    form = std::make_unique<Form1>(o);
    form->show();
  }
  Form1& operator*() { return *form; }
  Form1* operator->() { return form.get(); }

  void Mouse(uint32_t msg, QPoint p) {
    form->BanWndProc(Of(*form).BanHwnd, msg, 0, MakePointLParam(p.x(), p.y()));
  }
  QPoint CellCentre(board::CellPoint c) const {
    const auto& m = form->internals().render.Metrics;
    return {70 + c.x * m.CellW + m.CellW / 2, 10 + c.y * m.CellH + m.CellH / 2};
  }
  // Picks the stone up from the tray and drops it on the cell.
  void Move(board::CellPoint cell) {
    Mouse(platform::WM_LBUTTONDOWN, {form->internals().render.Metrics.TrayX + 20, 30});
    Mouse(platform::WM_MOUSEMOVE, CellCentre(cell));
    Mouse(platform::WM_LBUTTONUP, CellCentre(cell));
  }
};

int Count(const board::Grid& cells, const std::string& koma) {
  int n = 0;
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y) n += cells[x][y] == koma;
  return n;
}

// The cell where the stone flips the fewest, so that neither side runs out
// of stones early in the script.
std::optional<board::CellPoint> LegalMove(const board::Grid& cells, const QString& koma) {
  const std::string mover = koma.toStdString();
  std::optional<board::CellPoint> best;
  int fewest = 64;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (cells[x][y] != board::kEmpty) continue;
      board::Position scratch;
      scratch.BanCells = cells;
      board::MoveRule rule(scratch, {});
      if (!rule.CheckMove({x, y}, mover)) continue;
      const int flips = Count(scratch.BanCells, mover) - Count(cells, mover) - 1;
      if (flips < fewest) {
        fewest = flips;
        best = board::CellPoint{x, y};
      }
    }
  }
  return best;
}

using nettest::TurnedHalfRound;

QString Title(const char* side, int move) {
  return QString::fromUtf8("通信将棋：あなた=") + QString::fromUtf8(side) + ":第 " +
         QString::number(move) + QString::fromUtf8("手");
}

// Board and tray: where a drag image could be left behind. The clocks, which
// reach the window only at the next paint, lie outside these.
QList<QRect> PlayArea(Form1& form) {
  const auto& m = form.internals().render.Metrics;
  return {QRect(70, 10, m.BanW + 1, m.BanH + 1), QRect(m.TrayX, 10, m.KomaW, m.KomaH)};
}

// The window shows the back surface, and the back surface is what a fresh
// drawing of the position and the tray gives.
bool NoDragTrace(Form1& form) {
  const QImage back = form.internals().back().Image().copy();
  const QImage& screen = Of(form).BanHwnd->Screen();
  window_parts::HostOf(form).BanStart();
  window_parts::HostOf(form).DrawTrayKoma();
  const QImage fresh = form.internals().back().Image();
  for (const QRect& r : PlayArea(form)) {
    if (screen.copy(r) != back.copy(r) || fresh.copy(r) != back.copy(r)) return false;
  }
  return true;
}

bool Unconnected(Form1& form) {
  return !form.game().State.Connected && form.game().Connection->PeerSock == 0 &&
         Of(form).mnuServer->isEnabled() && Of(form).mnuClient->isEnabled() &&
         !Of(form).mnuClose->isEnabled() && !Of(form).Command1->isEnabled() &&
         !Of(form).Command5->isEnabled() && mainwindow::TimerInterval(Of(form).Timer1) == 0;
}

// A copy that serves and one that connects to it.
struct Table {
  Player a, b;

  bool Painted() {
    return QTest::qWaitFor([this] { return a->internals().painted && b->internals().painted; }, kWait);
  }
  bool Connect(bool aServes = true) {
    Player& server = aServes ? a : b;
    Player& client = aServes ? b : a;
    Of(*server).mnuServer->trigger();
    Of(*client).Combo1->setEditText("127.0.0.1");
    Of(*client).mnuClient->trigger();
    return QTest::qWaitFor(
        [this] { return a->game().State.Connected && b->game().State.Connected; }, kWait);
  }
};

// One stone from the player to move, in that player's colour, taken over by
// the other copy.
bool Play(Player& mover, Player& other) {
  const std::string koma = mover->game().State.MyKoma.toStdString();
  const auto cell = LegalMove(mover->game().Ban.BanCells, mover->game().State.MyKoma);
  if (!cell || !mover->game().State.MyTurn) return false;
  const int before = Count(mover->game().Ban.BanCells, koma);
  const int move = mover->game().State.TeCount + 1;
  mover.Move(*cell);
  if (mover->game().State.TeCount != move || Count(mover->game().Ban.BanCells, koma) < before + 2)
    return false;
  return QTest::qWaitFor(
      [&] { return other->game().State.TeCount == move && other->game().State.MyTurn; }, kWait);
}

QRgb TrayCentre(Form1& form) {
  const auto& m = form.internals().render.Metrics;
  return form.internals().back().Image().pixel(m.TrayX + m.KomaW / 2, 10 + m.KomaH / 2) & 0xFFFFFF;
}

QRgb StoneCentre(const char* koma) {
  const QImage stone(QString::fromLatin1(koma) + ".bmp");
  return stone.pixel(stone.width() / 2, stone.height() / 2) & 0xFFFFFF;
}

// Titles, stones and trays of the two players after `move`, and boards that agree.
void ExpectSides(Player& black, Player& white, int move) {
  QCOMPARE(black->windowTitle(), Title("先手", move));
  QCOMPARE(white->windowTitle(), Title("後手", move));
  QCOMPARE(black->game().State.MyKoma, QString("bl1"));
  QCOMPARE(white->game().State.MyKoma, QString("wh2"));
  QCOMPARE(TrayCentre(*black), StoneCentre("bl1"));
  QCOMPARE(TrayCentre(*white), StoneCentre("wh2"));
  QCOMPARE(black->game().State.TeCount, move);
  QCOMPARE(white->game().State.TeCount, move);
  QVERIFY(TurnedHalfRound(black->game().Ban.BanCells, white->game().Ban.BanCells));
}

// Puts the board drawn as rows on this copy and its half-round turn on the
// other, as two copies in the middle of a game hold it.
void SetBoards(Player& mover, Player& other, const QStringList& rows) {
  board::Position p;
  board_test::Draw(p, board_test::InitialPicture());
  board_test::Draw(p, rows);
  mover->game().Ban.BanString = p.BanDigits();
  QVERIFY(window_parts::HostOf(*mover).BanStart());
  other->game().Ban.BanString = p.BanHexPairs(true);
  QVERIFY(window_parts::HostOf(*other).BanStart());
}

QString Notice(const char* counts, const char* result) {
  return QString::fromUtf8("終局") + QChar(0x3000) + QString::fromUtf8(counts) + QChar(0x3000) +
         QString::fromUtf8(result);
}

void AbortiveClose(Player& p) {
  const linger hard{1, 0};
  p->game().Sockets.setsockopt(p->game().Connection->PeerSock, SOL_SOCKET, SO_LINGER, &hard,
                               sizeof hard);
  p->game().Connection->mnuClose_Click();
}

}  // namespace

class GameTest : public QObject {
  Q_OBJECT

 private slots:
  void scriptedGame() {
    Table t;
    QVERIFY(t.Painted());
    QVERIFY(t.Connect());
    QCOMPARE(Of(*t.b).Combo1->currentText(), QString("127.0.0.1"));

    // Who acts, and whether with a stone or the pass button.
    struct Step {
      bool byA;
      bool pass;
    };
    const Step script[] = {{true, false}, {false, false}, {true, false}, {false, true},
                           {true, false}, {false, false}, {true, true},  {false, false}};
    int move = 0;
    for (const Step& step : script) {
      Player& mover = step.byA ? t.a : t.b;
      Player& other = step.byA ? t.b : t.a;
      const int passBoxes = other.boxes.count(QString::fromUtf8("PASSです。"));
      ++move;
      QVERIFY(Of(*mover).Command1->isEnabled());
      if (step.pass) {
        Of(*mover).Command1->click();
      } else {
        const auto cell = LegalMove(mover->game().Ban.BanCells, mover->game().State.MyKoma);
        QVERIFY(cell);
        mover.Move(*cell);
      }
      QCOMPARE(mover->game().State.TeCount, move);
      QCOMPARE(mover->game().State.MyTurn, false);
      QCOMPARE(Of(*mover).Text1->text(), QString::fromUtf8("相手は考え中"));
      QVERIFY(!Of(*mover).Command1->isEnabled());
      QTRY_COMPARE_WITH_TIMEOUT(Of(*other).Text1->text(), QString::fromUtf8("あなたの番"), kWait);
      QTRY_COMPARE_WITH_TIMEOUT(other->game().State.TeCount, move, kWait);
      QCOMPARE(other->game().State.MyTurn, true);
      QVERIFY(Of(*other).Command1->isEnabled());
      if (step.pass) {
        QTRY_COMPARE_WITH_TIMEOUT(other.boxes.count(QString::fromUtf8("PASSです。")), passBoxes + 1,
                                  kWait);
        QCOMPARE(Of(*other).Text2->text(), QString("PASS"));
      }
      // The first mover keeps black, the other turns white.
      QCOMPARE(t.a->windowTitle(), Title("先手", move));
      QCOMPARE(t.b->windowTitle(), Title("後手", move));
      QCOMPARE(t.a->game().State.MyKoma, QString("bl1"));
      QCOMPARE(t.b->game().State.MyKoma, QString("wh2"));
      QVERIFY(TurnedHalfRound(t.a->game().Ban.BanCells, t.b->game().Ban.BanCells));
      QVERIFY(NoDragTrace(*t.a));
      QVERIFY(NoDragTrace(*t.b));
    }
    QVERIFY(mainwindow::TimerInterval(Of(*t.a).Timer1) == 1000 &&
            mainwindow::TimerInterval(Of(*t.b).Timer1) == 1000);

    Of(*t.a).mnuToryou->trigger();
    QCOMPARE(Of(*t.a).Text2->text(), QString::fromUtf8("あなたの負けです。"));
    QTRY_COMPARE_WITH_TIMEOUT(
        Of(*t.b).Text2->text(), QString::fromUtf8("投了です。あなたの勝ちです。有り難うございました。"),
        kWait);
    QCOMPARE(mainwindow::TimerInterval(Of(*t.a).Timer1), 0);
    QCOMPARE(mainwindow::TimerInterval(Of(*t.b).Timer1), 0);
    // The board stays playable after a resignation.
    const auto cell = LegalMove(t.a->game().Ban.BanCells, t.a->game().State.MyKoma);
    QVERIFY(cell);
    t.a.Move(*cell);
    QTRY_COMPARE_WITH_TIMEOUT(t.b->game().State.TeCount, move + 1, kWait);
    QVERIFY(TurnedHalfRound(t.a->game().Ban.BanCells, t.b->game().Ban.BanCells));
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
    Table t;
    QVERIFY(t.Painted());
    QVERIFY(t.Connect());
    SetBoards(t.a, t.b, rows);
    Of(*t.a).Text2->clear();
    Of(*t.b).Text2->clear();
    t.a.Move({drop.x(), drop.y()});
    QCOMPARE(t.a->game().State.TeCount, 1);
    QTRY_COMPARE_WITH_TIMEOUT(t.b->game().State.TeCount, 1, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(Of(*t.b).Text1->text(), QString::fromUtf8("あなたの番"), kWait);
    QCOMPARE(Of(*t.a).Text2->text(), blackNotice);
    QCOMPARE(Of(*t.b).Text2->text(), whiteNotice);
    const int running = blackNotice.isEmpty() ? 1000 : 0;
    QCOMPARE(mainwindow::TimerInterval(Of(*t.a).Timer1), running);
    QCOMPARE(mainwindow::TimerInterval(Of(*t.b).Timer1), running);
    QVERIFY(TurnedHalfRound(t.a->game().Ban.BanCells, t.b->game().Ban.BanCells));
    QCOMPARE(t.a->game().State.MyKoma, QString("bl1"));
    QCOMPARE(t.b->game().State.MyKoma, QString("wh2"));
    if (blackNotice.isEmpty()) return;
    // The ended game's board stays; 初期化 on both starts the next one.
    const board::Grid ended = t.a->game().Ban.BanCells;
    QTest::qWait(50);
    QCOMPARE(t.a->game().Ban.BanCells, ended);
    Of(*t.a).mnuInit->trigger();
    Of(*t.b).mnuInit->trigger();
    QVERIFY(Play(t.b, t.a));
    QCOMPARE(mainwindow::TimerInterval(Of(*t.a).Timer1), 1000);
    QCOMPARE(mainwindow::TimerInterval(Of(*t.b).Timer1), 1000);
  }

  // After 初期化 on both copies the player who was white opens the next
  // game: that player is black now and the other white.
  void newGameOpenedByTheSecondPlayer() {
    Table t;
    QVERIFY(t.Painted());
    QVERIFY(t.Connect());
    for (int move = 1; move <= 3; ++move) {
      QVERIFY(move % 2 ? Play(t.a, t.b) : Play(t.b, t.a));
      ExpectSides(t.a, t.b, move);
      if (QTest::currentTestFailed()) return;
    }
    Of(*t.a).mnuInit->trigger();
    Of(*t.b).mnuInit->trigger();
    QCOMPARE(TrayCentre(*t.b), StoneCentre("bl1"));
    for (int move = 1; move <= 4; ++move) {
      QVERIFY(move % 2 ? Play(t.b, t.a) : Play(t.a, t.b));
      ExpectSides(t.b, t.a, move);
      if (QTest::currentTestFailed()) return;
    }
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
    QVERIFY(t.Painted());
    QVERIFY(t.Connect());
    for (int move = 1; move <= 3; ++move) QVERIFY(move % 2 ? Play(t.a, t.b) : Play(t.b, t.a));
    Of(*(byServer ? t.a : t.b)).mnuClose->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(Unconnected(*t.a) && Unconnected(*t.b), kWait);
    QVERIFY(t.Connect(aServesAgain));
    QCOMPARE(t.a->game().State.TeCount, 3);
    QCOMPARE(t.b->game().State.TeCount, 3);
    for (int move = 4; move <= 6; ++move) {
      QVERIFY(move % 2 ? Play(t.a, t.b) : Play(t.b, t.a));
      ExpectSides(t.a, t.b, move);
      if (QTest::currentTestFailed()) return;
    }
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
    QVERIFY(t.Painted());
    QVERIFY(t.Connect());
    Player& first = serverFirst ? t.a : t.b;
    Player& second = serverFirst ? t.b : t.a;
    // No event is handled between the two drops, so both positions are on
    // the wire before either is read.
    first.Move(*LegalMove(first->game().Ban.BanCells, first->game().State.MyKoma));
    second.Move(*LegalMove(second->game().Ban.BanCells, second->game().State.MyKoma));
    QCOMPARE(t.a->game().State.TeCount, 1);
    QCOMPARE(t.b->game().State.TeCount, 1);
    const board::Grid serverBoard = t.a->game().Ban.BanCells;
    // Each lock is released by the acknowledgement of its copy's position,
    // which the other copy sends once it has handled that position.
    t.a->game().State.SendLock = true;
    t.b->game().State.SendLock = true;
    QTRY_VERIFY_WITH_TIMEOUT(!t.a->game().State.SendLock && !t.b->game().State.SendLock, kWait);
    QCOMPARE(t.a->game().Ban.BanCells, serverBoard);
    QCOMPARE(t.a->game().State.MyTurn, false);
    QCOMPARE(t.b->game().State.MyTurn, true);
    QCOMPARE(Of(*t.b).Text1->text(), QString::fromUtf8("あなたの番"));
    ExpectSides(t.a, t.b, 1);
    if (QTest::currentTestFailed()) return;
    QVERIFY(Play(t.b, t.a));
    ExpectSides(t.a, t.b, 2);
  }

  void talkBetweenTheCopies() {
    Table t;
    QVERIFY(t.Painted());
    QVERIFY(t.Connect());

    const QString hello = QString::fromUtf8("こんにちは、よろしく（日本語）");
    Of(*t.b).Text2->setText(hello);
    Of(*t.b).Command5->click();
    QCOMPARE(t.b->game().State.SendLock, true);
    QTRY_COMPARE_WITH_TIMEOUT(Of(*t.a).Text2->text(), hello, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!t.b->game().State.SendLock && Of(*t.b).Command5->isEnabled(), kWait);

    // A chat holding the acknowledgement's word is shown but not answered:
    // the answer would have arrived before the canned text sent after it.
    Of(*t.b).Text2->setText("xSEND_OKy");
    Of(*t.b).Command5->click();
    QTRY_COMPARE_WITH_TIMEOUT(Of(*t.a).Text2->text(), QString("xSEND_OKy"), kWait);
    Of(*t.a).mnuCom[4]->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(Of(*t.b).Text2->text(), QString::fromUtf8("いや\uFF0D参りました。"),
                              kWait);
    QCOMPARE(t.b->game().State.SendLock, true);
    QVERIFY(!Of(*t.b).Command5->isEnabled());
    // Any other answer releases the lock: here the one to a canned text.
    Of(*t.b).mnuKaomoji[6]->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(
        Of(*t.a).Text2->text(), QString::fromUtf8("(\uFF3E_^\uFF1B\u3000あの\uFF0D\u30FB\u30FB\u30FB"),
        kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!t.b->game().State.SendLock && Of(*t.b).Command5->isEnabled(), kWait);

    Of(*t.a).mnuSrtrong[2]->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(Of(*t.b).Text2->text(), QString::fromUtf8("私の強さは中級クラスです。"),
                              kWait);
    QVERIFY(Of(*t.a).mnuSrtrong[2]->isChecked());
    QVERIFY(!Of(*t.a).mnuSrtrong[0]->isEnabled());
    Of(*t.b).mnuAis[1]->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(Of(*t.a).Text2->text(), QString::fromUtf8("ありがとうございました。"),
                              kWait);

    // The next connection opens the whole strength menu again.
    Of(*t.a).mnuClose->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!t.b->game().State.Connected, kWait);
    QVERIFY(t.Connect());
    for (QAction* item : Of(*t.a).mnuSrtrong) QVERIFY(item->isEnabled() && !item->isChecked());
  }

  void connectionEndReturnsBothToUnconnected_data() {
    QTest::addColumn<bool>("byServer");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<bool>("midDrag");
    QTest::newRow("server disconnects") << true << false << false;
    QTest::newRow("client disconnects") << false << false << false;
    QTest::newRow("server resets") << true << true << false;
    QTest::newRow("client resets") << false << true << false;
    QTest::newRow("client disconnects while the server drags") << false << false << true;
    QTest::newRow("server resets while the client drags") << true << true << true;
  }
  void connectionEndReturnsBothToUnconnected() {
    QFETCH(bool, byServer);
    QFETCH(bool, reset);
    QFETCH(bool, midDrag);
    Table t;
    QVERIFY(t.Painted());
    QVERIFY(t.Connect());
    // One move each way, so that both clocks run and the copies have sides.
    t.a.Move(*LegalMove(t.a->game().Ban.BanCells, t.a->game().State.MyKoma));
    // The client may move from the start; it must wait for move 1 to arrive,
    // or its own would cross it.
    QTRY_COMPARE_WITH_TIMEOUT(t.b->game().State.TeCount, 1, kWait);
    t.b.Move(*LegalMove(t.b->game().Ban.BanCells, t.b->game().State.MyKoma));
    QTRY_COMPARE_WITH_TIMEOUT(t.a->game().State.MyTurn, true, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(Of(*t.a).Text1->text(), QString::fromUtf8("あなたの番"), kWait);

    Player& ender = byServer ? t.a : t.b;
    Player& dragger = byServer ? t.b : t.a;
    std::optional<board::CellPoint> target;
    if (midDrag) {
      // The player to move holds a stone over the board when the line drops.
      if (!dragger->game().State.MyTurn) {
        ender.Move(*LegalMove(ender->game().Ban.BanCells, ender->game().State.MyKoma));
        QTRY_COMPARE_WITH_TIMEOUT(dragger->game().State.MyTurn, true, kWait);
      }
      target = LegalMove(dragger->game().Ban.BanCells, dragger->game().State.MyKoma);
      QVERIFY(target);
      dragger.Mouse(platform::WM_LBUTTONDOWN, {dragger->internals().render.Metrics.TrayX + 20, 30});
      dragger.Mouse(platform::WM_MOUSEMOVE, dragger.CellCentre(*target));
      QCOMPARE(dragger->internals().drag.Dragging, true);
    }

    if (reset) {
      AbortiveClose(ender);
    } else {
      Of(*ender).mnuClose->trigger();
    }
    QVERIFY(Unconnected(*ender));
    Player& left = byServer ? t.b : t.a;
    QTRY_VERIFY_WITH_TIMEOUT(Unconnected(*left), kWait);
    QCOMPARE(Of(*left).Text2->text(), QString("CLOSE"));

    if (midDrag) {
      // Moves go on without a peer; the drop leaves nothing of the drag image.
      const int before = dragger->game().State.TeCount;
      dragger.Mouse(platform::WM_LBUTTONUP, dragger.CellCentre(*target));
      QCOMPARE(dragger->game().State.TeCount, before + 1);
      QCOMPARE(dragger->game().State.MyTurn, true);
    }
    QVERIFY(NoDragTrace(*t.a));
    QVERIFY(NoDragTrace(*t.b));

    // Serving again right after works.
    QVERIFY(t.Connect());
  }
};

QTEST_MAIN(GameTest)
#include "test_game.moc"
