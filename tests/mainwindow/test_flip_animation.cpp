// SPDX-License-Identifier: GPL-3.0-or-later
// 表示 → 石を返す動き: the stones a move turns over narrow to their edge and
// widen again in their new colour, while the stone placed stands at once.
// Two windows play the same moves, one with the item on and one with it
// off; the one off is the plain picture the other must end on, pixel for
// pixel.
#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "fakes/peer_position.h"
#include "board/rule.h"
#include "board/board_picture.h"
#include "game/game_parts.h"
#include "game/turn_exchange.h"
#include "mainwindow/flip_animation.h"
#include "mainwindow/form1.h"
#include "mainwindow/window_fixture.h"
#include "mainwindow/window_parts.h"

using mainwindow::BoardCells;
using mainwindow::Form1;
using window_parts::Of;

namespace {

QRgb Px(const QImage& img, QPoint p) { return img.pixel(p) & 0xFFFFFF; }

const QRgb kBlackStone = 0x000000;
const QRgb kWhiteStone = 0xFFFFFF;
const QRgb kGreen = qRgb(0, 128, 0) & 0xFFFFFF;

QRgb StoneColour(const std::string& name) { return name == board::kBlack ? kBlackStone : kWhiteStone; }
QRgb StoneColour(std::optional<board::Colour> colour) { return StoneColour(board::PieceName(colour)); }

// For 40-pixel stones: the centre of a cell's stone, a point inside the
// whole stone near its left edge that a narrowed one leaves uncovered, and
// the cell's square with its grid lines.
QPoint Centre(int k) { return {(k % 8) * 43 + 91, (k / 8) * 43 + 31}; }
QPoint NearEdge(int k) { return Centre(k) - QPoint(14, 0); }
QRect CellSquare(int k) { return QRect((k % 8) * 43 + 70, (k / 8) * 43 + 10, 44, 44); }

int Element(board::CellPoint c) { return c.y * 8 + c.x; }

// The cells whose colour changed between two boards, and the one filled.
struct Change {
  std::vector<int> turned;
  int placed = -1;
};
Change ChangeBetween(const BoardCells& before, const BoardCells& after) {
  Change c;
  for (int k = 0; k < 64; ++k) {
    if (before[size_t(k)] == after[size_t(k)]) continue;
    if (!before[size_t(k)]) {
      c.placed = k;
    } else {
      c.turned.push_back(k);
    }
  }
  return c;
}

// The two pictures agree but inside the given cells' squares.
bool SameOutside(const QImage& a, const QImage& b, const std::vector<int>& cells) {
  if (a.size() != b.size()) return false;
  QRegion except;
  for (int k : cells) except += CellSquare(k);
  return window_fixture::Covers(except, a, b);
}

struct Pair {
  QTemporaryDir dir;
  QString oldCwd = QDir::currentPath();
  std::unique_ptr<Form1> plain;    // the item off
  std::unique_ptr<Form1> turning;  // the item on

  Pair() {
    window_fixture::RingedStone(qRgb(0, 0, 0), 40).save(dir.filePath("bl1.bmp"), "BMP");
    window_fixture::RingedStone(qRgb(255, 255, 255), 40).save(dir.filePath("wh2.bmp"), "BMP");
    QDir::setCurrent(dir.path());
    plain = Make("plain.ini");
    turning = Make("turning.ini");
    Item(*turning)->trigger();
  }
  ~Pair() {
    plain.reset();
    turning.reset();
    QDir::setCurrent(oldCwd);
  }
  std::unique_ptr<Form1> Make(const QString& settings) {
    mainwindow::Form1Options o;
    o.programDir = dir.path();
    o.messageBox = [](const QString&) {};
    o.beep = [] {};
    o.settingsFile = dir.filePath(settings);
    auto form = std::make_unique<Form1>(o);
    // Silent, so that nothing waits for a sound between the steps of a test.
    Of(*form).mnuSound->trigger();
    form->show();
    return form;
  }
  static QAction* Item(Form1& form) { return form.findChild<QAction*>(QStringLiteral("mnuFlips")); }
  bool Painted() {
    return QTest::qWaitFor([this] { return plain->Board().View().Painted() && turning->Board().View().Painted(); },
                           5000);
  }
  std::vector<Form1*> Both() { return {plain.get(), turning.get()}; }

  static void Click(Form1& f, int k) { window_parts::Click(f, Centre(k)); }
  static void PickUp(Form1& f) {
    window_parts::Press(f, {f.Board().View().Renderer().Metrics.TrayX + 20, 30});
  }
  static void DragTo(Form1& f, int k) {
    window_parts::MoveTo(f, Centre(k));
    window_parts::Release(f, Centre(k));
  }
  // The peer's move as the read handler takes it, then the picture shown.
  static bool Receive(Form1& f, board::CellPoint cell, const std::string& mover) {
    board::Board p = f.game().Ban().board;
        if (!board_test::Drop(p, cell, mover)) return false;
    const int number = f.game().State().TeCount + 1;
    if (!fakes::ReceivePosition(game::PartsOf(f.game()).Turns, QString::fromStdString(board::WriteDigits(p)),
                                                       QStringLiteral(" %1").arg(number))) {
      return false;
    }
    window_parts::HostOf(f).ShowBoard();
    return true;
  }

  static QImage Back(const Form1& f) { return f.Board().View().Back().Pixels().copy(); }
  static QImage Screen(const Form1& f) { return Of(f).BanHwnd->Screen().copy(0, 0, 511, 447); }
  static BoardCells Cells(Form1& f) { return mainwindow::CellsOf(f.game().Ban().board); }
  static bool Running(const Form1& f) { return f.Board().View().Flips().Running(); }
  // One frame on, as the animation's timer gives it.
  void Step() {
    QMetaObject::invokeMethod(turning->findChild<QTimer*>(QStringLiteral("flipTimer")), "timeout",
                              Qt::DirectConnection);
  }
  bool Idle() {
    return QTest::qWaitFor([this] { return !Running(*turning); }, 5000);
  }
  // Both windows show the same picture, in the back surface and on the screen.
  bool Same() {
    return Back(*plain) == Back(*turning) && Screen(*plain) == Screen(*turning) &&
           Back(*turning) == Screen(*turning);
  }
};

// The first black move on the board as it starts.
constexpr int kFirstMove = 3 * 8 + 5;

}  // namespace

class FlipAnimationTest : public QObject {
  Q_OBJECT

 private slots:
  // A move turns over the stones that change colour, and only a change of
  // one stone placed is a move.
  void turnedCellsOfAMove_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("oneMove");
    QTest::addColumn<int>("turned");
    // One letter a cell from the top left: b black, w white, . empty.
    QTest::newRow("a move") << "bw.." << "bbb." << true << 1;
    QTest::newRow("three turned") << "wwwb." << "bbbbb" << true << 3;
    QTest::newRow("a pass") << "bw" << "bw" << false << 0;
    QTest::newRow("two placed") << "b..w" << "bbbw" << false << 0;
    QTest::newRow("a stone taken away") << "bwb" << "bb." << false << 1;
    QTest::newRow("the board put in place") << "...." << "bwwb" << false << 0;
  }
  void turnedCellsOfAMove() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, oneMove);
    QFETCH(int, turned);
    const auto cells = [](const QString& text) {
      BoardCells c;
      c.fill(std::nullopt);
      for (int k = 0; k < text.size(); ++k)
        c[size_t(k)] = board::ColourOfPiece(text[k] == 'b' ? board::kBlack : text[k] == 'w' ? board::kWhite : board::kEmpty);
      return c;
    };
    const BoardCells b = cells(before), a = cells(after);
    QCOMPARE(mainwindow::IsOneMove(b, a), oneMove);
    const std::bitset<64> t = mainwindow::TurnedCells(b, a);
    QCOMPARE(int(t.count()), turned);
    for (int k = 0; k < 64; ++k) {
      if (t[size_t(k)]) QVERIFY(b[size_t(k)] != a[size_t(k)] && b[size_t(k)].has_value());
    }
  }

  // Off at first, after 座標を表示 and before 会話の履歴, and kept in the
  // settings as the other items are.
  void menuItemAndItsSetting() {
    QTemporaryDir dir;
    mainwindow::Form1Options o;
    o.programDir = dir.path();
    o.messageBox = [](const QString&) {};
    o.settingsFile = dir.filePath("view.ini");
    {
      Form1 form(o);
      QAction* item = Pair::Item(form);
      QVERIFY(item != nullptr);
      QCOMPARE(item->text(), QString::fromUtf8("石を返す動き(&F)"));
      QVERIFY(item->isCheckable() && !item->isChecked());
      QVERIFY(!form.internals().view.flips);
      const QList<QAction*> items = Of(form).mnuView->actions();
      const qsizetype at = items.indexOf(item);
      QVERIFY(at > 0 && at + 1 < items.size());
      QCOMPARE(items[at - 1], form.findChild<QAction*>(QStringLiteral("mnuSquareNames")));
      QCOMPARE(items[at + 1], Of(form).mnuHistory);
      item->trigger();
      QVERIFY(form.internals().view.flips);
    }
    QCOMPARE(QSettings(o.settingsFile, QSettings::IniFormat).value("view/flips").toBool(), true);
    {
      Form1 form(o);
      QVERIFY(Pair::Item(form)->isChecked());
      QVERIFY(form.internals().view.flips);
      Pair::Item(form)->trigger();
    }
    QCOMPARE(QSettings(o.settingsFile, QSettings::IniFormat).value("view/flips").toBool(), false);
    Form1 form(o);
    QVERIFY(!Pair::Item(form)->isChecked());
  }

  // Off, the move is drawn whole at once, as the board drawn afresh, and
  // nothing is left to run; on, the stone placed stands at once and those
  // it turned show their old colour, narrowed, everything else as off. Each
  // frame narrows the old colour to the edge and widens the new one, and
  // the last is the picture off.
  void framesOfAMove_data() {
    QTest::addColumn<bool>("received");
    QTest::addColumn<bool>("marks");
    QTest::newRow("the player's move") << false << false;
    QTest::newRow("a received move") << true << false;
    QTest::newRow("with the marks on") << false << true;
    QTest::newRow("a received move, marks on") << true << true;
  }
  void framesOfAMove() {
    QFETCH(bool, received);
    QFETCH(bool, marks);
    Pair w;
    QVERIFY(w.Painted());
    if (marks) {
      for (Form1* f : w.Both()) {
        for (QAction* item : {Of(*f).mnuHints, Of(*f).mnuCounts, Of(*f).mnuLastMove}) item->trigger();
      }
    }
    if (received) {
      for (Form1* f : w.Both()) Pair::Click(*f, kFirstMove);
      QVERIFY(w.Idle());
      QVERIFY(w.Same());
    }
    const BoardCells before = Pair::Cells(*w.turning);
    const auto replies = board::LegalMoves(w.turning->game().Ban().board, board::Colour::White);
    for (Form1* f : w.Both()) {
      if (received) {
        QVERIFY(!replies.empty());
        QVERIFY(Pair::Receive(*f, replies.front(), board::kWhite));
      } else {
        Pair::Click(*f, kFirstMove);
      }
    }
    const Change change = ChangeBetween(before, Pair::Cells(*w.turning));
    QVERIFY(change.placed >= 0 && !change.turned.empty());
    const std::string mover = received ? board::kWhite : board::kBlack;

    // Off: drawn whole at once, as the same board drawn afresh.
    const QImage off = Pair::Back(*w.plain);
    QVERIFY(!Pair::Running(*w.plain));
    QVERIFY(!w.plain->findChild<QTimer*>(QStringLiteral("flipTimer"))->isActive());
    QCOMPARE(Pair::Screen(*w.plain), off);
    if (!marks) {
      // The whole picture drawn anew (the counts are not drawn again there).
      w.plain->DrawAtRatio(1.0);
      window_parts::HostOf(*w.plain).ShowBoard();
      QCOMPARE(Pair::Back(*w.plain), off);
    }

    // On: the first frame is shown with the move.
    QVERIFY(Pair::Running(*w.turning));
    const QImage first = Pair::Back(*w.turning);
    QCOMPARE(Pair::Screen(*w.turning), first);
    QVERIFY(SameOutside(first, off, change.turned));
    // Whole at once (its centre may carry the last move's mark).
    QCOMPARE(Px(first, Centre(change.placed) + QPoint(10, 0)), StoneColour(mover));
    QCOMPARE(Px(first, NearEdge(change.placed)), StoneColour(mover));
    const std::vector<std::string> colourOf = {board::PieceName(before[size_t(change.turned.front())]), mover};
    const std::vector<int> frameColour = {0, 0, 1, 1};  // old, old, new, new
    for (size_t frame = 0; frame < frameColour.size(); ++frame) {
      if (frame > 0) w.Step();
      QVERIFY(Pair::Running(*w.turning));
      const QImage now = Pair::Screen(*w.turning);
      QCOMPARE(Pair::Back(*w.turning), now);
      QVERIFY(SameOutside(now, off, change.turned));
      for (int k : change.turned) {
        QCOMPARE(Px(now, Centre(k)), StoneColour(colourOf[size_t(frameColour[frame])]));
        QCOMPARE(Px(now, NearEdge(k)), kGreen);
      }
    }
    w.Step();
    QVERIFY(!Pair::Running(*w.turning));
    QVERIFY(w.Same());
  }

  // Left to its own timer, the animation ends, and on the picture off.
  void endsOnThePlainPicture() {
    Pair w;
    QVERIFY(w.Painted());
    for (Form1* f : w.Both()) Pair::Click(*f, kFirstMove);
    QVERIFY(Pair::Running(*w.turning));
    QVERIFY(!w.Same());
    QVERIFY(w.Idle());
    QVERIFY(w.Same());
    QVERIFY(!w.turning->findChild<QTimer*>(QStringLiteral("flipTimer"))->isActive());
  }

  // The computer's opening move turns its stone as a peer's move does, in
  // every frame, and the picture ends as the board drawn afresh.
  void computersMoveTurnsItsStones() {
    Pair w;
    QVERIFY(w.Painted());
    QSignalSpy steps(w.turning->findChild<QTimer*>(QStringLiteral("flipTimer")), &QTimer::timeout);
    Of(*w.turning).mnuSecond->trigger();
    Of(*w.turning).mnuLevel[0]->trigger();
    QVERIFY(QTest::qWaitFor([&] { return w.turning->game().State().TeCount == 1; }, 10000));
    QVERIFY(w.Idle());
    QCOMPARE(steps.count(), mainwindow::FlipAnimation::kSteps - 1);
    const QImage shown = Pair::Screen(*w.turning);
    QCOMPARE(Pair::Back(*w.turning), shown);
    w.turning->DrawAtRatio(1.0);
    window_parts::HostOf(*w.turning).ShowBoard();
    QCOMPARE(Pair::Back(*w.turning), shown);
  }

  // What comes during an animation ends it at once: a new move (whose own
  // stones then turn), the item turned off, a stone picked up to drag; the
  // drag and the click then play as they would without it.
  void endsAtOnce_data() {
    QTest::addColumn<QString>("during");
    QTest::newRow("a received move") << "received";
    QTest::newRow("a click on a cell") << "click";
    QTest::newRow("the item off") << "off";
    QTest::newRow("a stone picked up") << "drag";
  }
  void endsAtOnce() {
    QFETCH(QString, during);
    Pair w;
    QVERIFY(w.Painted());
    const BoardCells start = Pair::Cells(*w.turning);
    for (Form1* f : w.Both()) Pair::Click(*f, kFirstMove);
    QVERIFY(Pair::Running(*w.turning));
    const BoardCells before = Pair::Cells(*w.turning);
    const std::bitset<64> firstTurned = mainwindow::TurnedCells(start, before);
    QVERIFY(firstTurned.any());

    if (during == "off") {
      Pair::Item(*w.turning)->trigger();
      QVERIFY(!Pair::Running(*w.turning));
      QVERIFY(w.Same());
      return;
    }
    if (during == "drag") {
      Pair::PickUp(*w.turning);
      QVERIFY(!Pair::Running(*w.turning));
      QCOMPARE(Pair::Back(*w.turning), Pair::Back(*w.plain));
      QCOMPARE(Pair::Screen(*w.turning), Pair::Screen(*w.plain));
      Pair::PickUp(*w.plain);
    }
    // A move next that turns none of the first one's stones.
    const std::string mover =
        during == "received" ? board::kWhite : board::PieceName(w.turning->game().State().MyColour);
    std::optional<board::CellPoint> next;
    for (const board::CellPoint& c : board::LegalMoves(w.turning->game().Ban().board, *board::ColourOfPiece(mover))) {
      board::Board p = w.turning->game().Ban().board;
      QVERIFY(board_test::Drop(p, c, mover));
      if ((mainwindow::TurnedCells(before, mainwindow::CellsOf(p)) & firstTurned).none()) next = c;
    }
    QVERIFY(next);
    const int k = Element(*next);
    for (Form1* f : w.Both()) {
      if (during == "received") {
        QVERIFY(Pair::Receive(*f, *next, mover));
      } else if (during == "drag") {
        Pair::DragTo(*f, k);
      } else {
        Pair::Click(*f, k);
      }
    }
    QCOMPARE(Pair::Cells(*w.turning), Pair::Cells(*w.plain));
    const Change second = ChangeBetween(before, Pair::Cells(*w.turning));
    QCOMPARE(second.placed, k);
    QVERIFY(!second.turned.empty());
    // The second move's stones turn; the first one's stand whole, in their
    // new colour, and all else is as off.
    QVERIFY(Pair::Running(*w.turning));
    const QImage now = Pair::Screen(*w.turning);
    QVERIFY(SameOutside(now, Pair::Screen(*w.plain), second.turned));
    for (size_t t = 0; t < 64; ++t) {
      if (firstTurned[t]) QCOMPARE(Px(now, NearEdge(int(t))), StoneColour(before[t]));
    }
    for (int t : second.turned) QCOMPARE(Px(now, NearEdge(t)), kGreen);
    QVERIFY(w.Idle());
    QVERIFY(w.Same());
  }
};

QTEST_MAIN(FlipAnimationTest)
#include "test_flip_animation.moc"
