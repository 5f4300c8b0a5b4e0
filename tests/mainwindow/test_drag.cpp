// SPDX-License-Identifier: GPL-3.0-or-later
// Dragging a stone from the tray: the pick-up test, the drag image, the
// cell under the pointer and every way a drop ends.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "game/game_parts.h"
#include "board/board_picture.h"
#include "mainwindow/form1.h"
#include "mainwindow/window_parts.h"
#include "window_fixture.h"

using window_parts::Of;

using mainwindow::Form1;

namespace {

// Stones of pure colour inside a 4-pixel ring of pure red, so that the
// blended colours are exact; one ring pixel is a red just short of the key.
using window_fixture::kRing;
const QPoint kNearlyRed(2, 1);

QImage Stone(QRgb colour, int size) {
  QImage img = window_fixture::RingedStone(colour, size);
  img.setPixel(kNearlyRed, qRgb(254, 0, 0));
  return img;
}

struct Game : window_fixture::ShownWindow {
  explicit Game(int stoneSize = 40)
      : ShownWindow([stoneSize](QRgb colour) { return Stone(colour, stoneSize); }) {}
  int TrayX() const { return form->Board().View().Renderer().Metrics.TrayX; }
  static QPoint CellCentre(int c, int r) { return {70 + c * 43 + 21, 10 + r * 43 + 21}; }
  QImage Back() const { return form->Board().View().Back().Image().copy(); }
  QImage Screen() const { return Of(*form).BanHwnd->Screen().copy(0, 0, 511, 447); }
};

QRgb Px(const QImage& img, QPoint p) { return img.pixel(p) & 0xFFFFFF; }

}  // namespace

class DragTest : public QObject {
  Q_OBJECT

 private slots:
  void pickUpNeedsAStrictlyInsidePressAndTheTurn_data() {
    QTest::addColumn<int>("dx");  // from TrayX
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("myTurn");
    QTest::addColumn<int>("sendLock");
    QTest::addColumn<bool>("picked");
    QTest::newRow("just inside") << 1 << 11 << -1 << 0 << true;
    QTest::newRow("left column") << 0 << 20 << -1 << 0 << false;
    QTest::newRow("top row") << 20 << 10 << -1 << 0 << false;
    QTest::newRow("right column") << 40 << 20 << -1 << 0 << false;
    QTest::newRow("bottom row") << 20 << 50 << -1 << 0 << false;
    QTest::newRow("last inside") << 39 << 49 << -1 << 0 << true;
    QTest::newRow("not my turn") << 20 << 30 << 0 << 0 << false;
    QTest::newRow("chat waiting") << 20 << 30 << -1 << -1 << false;
  }
  void pickUpNeedsAStrictlyInsidePressAndTheTurn() {
    QFETCH(int, dx);
    QFETCH(int, y);
    QFETCH(int, myTurn);
    QFETCH(int, sendLock);
    QFETCH(bool, picked);
    Game g;
    QVERIFY(g.Painted());
    game::PartsOf(g.form->game()).State.MyTurn = (myTurn != 0);
    game::PartsOf(g.form->game()).State.SendLock = (sendLock != 0);
    g.Press(QPoint(g.TrayX() + dx, y));
    QCOMPARE(g.Board().Drag().Dragging, picked);
  }

  void noPickUpBeforeTheBoardWasDrawn() {
    Game g;
    g.form->hide();
    QCOMPARE(g.form->game().State().BanReady, false);
    g.Press(QPoint(g.TrayX() + 20, 30));
    QCOMPARE(g.Board().Drag().Dragging, false);
    QVERIFY(g.Board().Drag().DragColour == board::Colour::Black);
  }

  void cellUnderAPoint_data() {
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QString>("cell");
    QTest::newRow("top left corner") << QPoint(70, 10) << "00";
    QTest::newRow("left of the board") << QPoint(69, 100) << "";
    QTest::newRow("above the board") << QPoint(100, 9) << "";
    QTest::newRow("second column starts on its line") << QPoint(113, 10) << "10";
    QTest::newRow("last pixel inside") << QPoint(413, 353) << "77";
    QTest::newRow("right edge line") << QPoint(414, 100) << "82";
    QTest::newRow("bottom edge line") << QPoint(100, 354) << "08";
    QTest::newRow("right of the board") << QPoint(415, 100) << "";
  }
  // The cell as column digit then row digit; empty for none.
  void cellUnderAPoint() {
    QFETCH(QPoint, point);
    QFETCH(QString, cell);
    Game g;
    const std::optional<board::CellPoint> under = g.Board().CellAt(point);
    QCOMPARE(under ? QString::number(under->x) + QString::number(under->y) : QString(), cell);
  }

  void dragImageIsTheHalfBlendedStone_data() {
    QTest::addColumn<QString>("koma");
    QTest::addColumn<QPoint>("at");  // in the stone image
    QTest::addColumn<bool>("keyed");  // the picture below shows through
    QTest::addColumn<QRgb>("colour");
    const QPoint centre(20, 20), corner(1, 1);
    QTest::newRow("black") << "bl1" << centre << false << (qRgb(0, 64, 0) & 0xFFFFFF);
    QTest::newRow("white") << "wh2" << centre << false << (qRgb(128, 192, 128) & 0xFFFFFF);
    QTest::newRow("pure red") << "bl1" << corner << true << QRgb(0);
    QTest::newRow("nearly red") << "wh2" << kNearlyRed << false << (qRgb(127, 64, 0) & 0xFFFFFF);
  }
  void dragImageIsTheHalfBlendedStone() {
    QFETCH(QString, koma);
    QFETCH(QPoint, at);
    QFETCH(bool, keyed);
    QFETCH(QRgb, colour);
    Game g;
    QVERIFY(g.Painted());
    const QImage before = g.Back();
    const QPoint p(200, 200), left(180, 180);  // a 40-pixel stone centred on p
    // The stone this copy moves, picked up from the tray and drawn at p.
    game::PartsOf(g.form->game()).State.MyColour = *board::ColourOfPiece(koma.toStdString());
    g.PickUp();
    g.Drag(p);
    const QImage after = g.Back();
    QCOMPARE(Px(after, left + at), keyed ? Px(before, left + at) : colour);
    QCOMPARE(g.Screen(), after);
    // Drawn over a stone it looks the same: the blend is made on the green sample.
    const QPoint overStone = Game::CellCentre(3, 3) - QPoint(20, 20);
    g.Drag(Game::CellCentre(3, 3));
    if (!keyed) QCOMPARE(Px(g.Back(), overStone + at), colour);
    QCOMPARE(Px(g.Back(), left + at), Px(before, left + at));  // the earlier image is gone
  }

  // Half a stone is a half pixel for odd sizes: each corner coordinate is
  // rounded with halves going to the even neighbour.
  void dragImageCornerRoundsHalvesToEven_data() {
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QPoint>("corner");
    QTest::newRow("14.5, 179.5") << QPoint(35, 200) << QPoint(14, 180);
    QTest::newRow("15.5, 180.5") << QPoint(36, 201) << QPoint(16, 180);
    QTest::newRow("16.5, 181.5") << QPoint(37, 202) << QPoint(16, 182);
  }
  void dragImageCornerRoundsHalvesToEven() {
    QFETCH(QPoint, point);
    QFETCH(QPoint, corner);
    const int size = 41;
    Game g(size);
    QVERIFY(g.Painted());
    const QImage before = g.Back();
    g.PickUp();
    g.Drag(point);
    const QImage after = g.Back();
    const QRgb blended = qRgb(0, 64, 0) & 0xFFFFFF;
    const QPoint first = corner + QPoint(kRing, kRing);
    const QPoint last = corner + QPoint(size - kRing - 1, size - kRing - 1);
    QCOMPARE(Px(after, first), blended);
    QCOMPARE(Px(after, last), blended);
    for (const QPoint& outside : {first - QPoint(1, 0), first - QPoint(0, 1), last + QPoint(1, 0),
                                  last + QPoint(0, 1)}) {
      QCOMPARE(Px(after, outside), Px(before, outside));
    }
  }

  // The pointer's point is taken there all the same, and the drop is judged
  // at it, not where the image was drawn last.
  void pointerOnTheLeftColumnOrTopRowLeavesTheImage_data() {
    QTest::addColumn<QPoint>("edge");
    QTest::newRow("left column") << QPoint(0, 150);
    QTest::newRow("top row") << QPoint(150, 0);
  }
  void pointerOnTheLeftColumnOrTopRowLeavesTheImage() {
    QFETCH(QPoint, edge);
    Game g;
    QVERIFY(g.Painted());
    const QImage before = g.Back();
    g.PickUp();
    g.Drag(Game::CellCentre(5, 3));
    const QImage shown = g.Back();
    QVERIFY(shown != before);
    g.Drag(edge);
    QCOMPARE(g.Back(), shown);
    QCOMPARE(g.Board().Drag().MousePt, edge);
    g.Drop(Game::CellCentre(5, 3));
    QCOMPARE(QString::fromStdString(board_test::NameAt(g.form->game().Ban().board, 5, 3)), QString("Dummy"));
    QCOMPARE(g.Back(), before);
  }

  // A press while dragging fails the pick-up test here, yet the drag goes on
  // from the press's point; the turn is back by the drop, which the game
  // checks again.
  void pressDuringADragMovesTheDropPoint() {
    Game g;
    QVERIFY(g.Painted());
    g.PickUp();
    g.Drag(Game::CellCentre(5, 3));
    game::PartsOf(g.form->game()).State.MyTurn = false;
    g.Press(Game::CellCentre(3, 5));
    QCOMPARE(g.Board().Drag().Dragging, true);
    game::PartsOf(g.form->game()).State.MyTurn = true;
    g.Drop({30, 30});
    QCOMPARE(QString::fromStdString(board_test::NameAt(g.form->game().Ban().board, 3, 5)), QString("bl1"));
    QCOMPARE(QString::fromStdString(board_test::NameAt(g.form->game().Ban().board, 3, 4)), QString("bl1"));
    QCOMPARE(QString::fromStdString(board_test::NameAt(g.form->game().Ban().board, 5, 3)), QString("Dummy"));
  }

  // The clean copy belongs to one drag: taken at its first drawing, it hides
  // what others draw meanwhile, and a later drag that never draws leaves the
  // picture alone rather than bringing the old copy back.
  void cleanCopyIsTakenOncePerDrag() {
    Game g;
    QVERIFY(g.Painted());
    const QImage before = g.Back();
    const auto& m = g.form->Board().View().Renderer().Metrics;
    const QRect clocks(m.BanW + 75, m.BanH - 91, 80, 50);
    g.PickUp();
    g.Drag({200, 200});
    game::PartsOf(g.form->game()).State.MyTurn = false;
    window_parts::Tick(*g.form);
    QVERIFY(g.Back().copy(clocks) != before.copy(clocks));
    g.Drag({210, 210});
    QCOMPARE(g.Back().copy(clocks), before.copy(clocks));
    g.Drop({30, 200});
    QCOMPARE(g.Back(), before);

    window_parts::Tick(*g.form);
    const QImage withClocks = g.Back();
    game::PartsOf(g.form->game()).State.MyTurn = true;
    g.PickUp();
    g.Drop({g.TrayX() + 20, 30});
    QCOMPARE(g.Back(), withClocks);
    QCOMPARE(g.Screen(), withClocks);
  }

  // The move is checked for the side the player has now; the name taken at
  // the press only picks the image.
  void dropIsCheckedForTheCurrentSide() {
    Game g;
    QVERIFY(g.Painted());
    g.PickUp();
    game::PartsOf(g.form->game()).State.MyColour = board::Colour::White;
    g.Drag(Game::CellCentre(2, 3));
    QCOMPARE(Px(g.Back(), Game::CellCentre(2, 3)), qRgb(0, 64, 0) & 0xFFFFFF);
    g.Drop(Game::CellCentre(2, 3));
    QCOMPARE(QString::fromStdString(board_test::NameAt(g.form->game().Ban().board, 2, 3)), QString("wh2"));
    QCOMPARE(QString::fromStdString(board_test::NameAt(g.form->game().Ban().board, 3, 3)), QString("wh2"));
  }

  void cancelledDropsLeaveEverythingAsBefore_data() {
    QTest::addColumn<QPoint>("release");
    QTest::newRow("outside the board") << QPoint(30, 200);
    QTest::newRow("back on the tray") << QPoint(454, 30);
    QTest::newRow("right edge line") << QPoint(414, 150);
    QTest::newRow("bottom edge line") << QPoint(150, 354);
    QTest::newRow("occupied cell") << Game::CellCentre(3, 3);
    QTest::newRow("flips nothing") << Game::CellCentre(2, 2);
  }
  void cancelledDropsLeaveEverythingAsBefore() {
    QFETCH(QPoint, release);
    Game g;
    QVERIFY(g.Painted());
    const QImage before = g.Back();
    const std::string position = g.form->game().Ban().text;
    const board::Board cells = g.form->game().Ban().board;
    g.PickUp();
    g.Drag({300, 300});
    g.Drag(release);
    g.Drop(release);
    QCOMPARE(g.form->game().Ban().board, cells);
    QCOMPARE(g.Back(), before);
    QCOMPARE(g.Screen(), before);
    QCOMPARE(g.Board().Drag().Dragging, false);
    QCOMPARE(g.Board().Drag().BackSaved, false);
    QCOMPARE(g.form->game().State().MyTurn, true);
    if (release != Game::CellCentre(2, 2)) QCOMPARE(g.form->game().Ban().text, position);
  }

  // A stone that cannot go down where the player put it, by drag, click or
  // key: a beep each time and, the first time in a game, a word in the
  // message line on why, never over what the player has typed there.
  // Released off the board, the drag is only cancelled.
  void refusedDropsBeepAndSayWhyOnceAGame() {
    Game g;
    QVERIFY(g.Painted());
    QLineEdit* line = Of(*g.form).Text2;
    const QString illegal = QString::fromUtf8("そこには打てません。");
    g.PickUp();
    g.Drag(Game::CellCentre(2, 2));
    g.Drop(Game::CellCentre(2, 2));  // flips nothing
    QCOMPARE(g.beeps, 1);
    QCOMPARE(line->text(), illegal);
    line->clear();
    g.Press(Game::CellCentre(3, 3));  // occupied
    g.Drop(Game::CellCentre(3, 3));
    QCOMPARE(g.beeps, 2);
    QCOMPARE(line->text(), QString());  // said once in a game
    g.PickUp();
    g.Drop({30, 200});
    QCOMPARE(g.beeps, 2);

    // A new game says it again, but keeps what the player typed.
    QVERIFY(g.Key(Qt::Key_Space));
    QVERIFY(g.Key(Qt::Key_Space));
    QCOMPARE(g.beeps, 3);  // the cursor's cell (3, 3) is taken
    Of(*g.form).mnuInit->trigger();
    QTest::keyClicks(line, "typing");
    g.Press(Game::CellCentre(2, 2));
    g.Drop(Game::CellCentre(2, 2));
    QCOMPARE(g.beeps, 4);
    QCOMPARE(line->text(), QString("typing"));

    // Out of turn, with the line free: why, in the next game.
    Of(*g.form).mnuInit->trigger();
    line->clear();
    game::PartsOf(g.form->game()).State.MyTurn = false;
    g.Press(Game::CellCentre(5, 3));
    g.Drop(Game::CellCentre(5, 3));
    QCOMPARE(g.beeps, 5);
    QCOMPARE(line->text(), QString::fromUtf8("相手の番です。"));
    QCOMPARE(g.form->game().State().TeCount, 0);
  }

  void clickOnTheTrayChangesNothing() {
    Game g;
    QVERIFY(g.Painted());
    const QImage before = g.Back();
    g.PickUp();
    g.Drop({g.TrayX() + 20, 30});
    QCOMPARE(g.Back(), before);
    QCOMPARE(g.Board().Drag().Dragging, false);
  }

  void legalDropFlipsAndLeavesNoTrace() {
    Game g;
    QVERIFY(g.Painted());
    g.PickUp();
    g.Drag({420, 20});  // the image reaches beyond the board's edge
    g.Drag({5, 5});
    g.Drag(Game::CellCentre(5, 3));
    g.Drop(Game::CellCentre(5, 3));
    QCOMPARE(QString::fromStdString(board_test::NameAt(g.form->game().Ban().board, 4, 3)), QString("bl1"));
    QCOMPARE(QString::fromStdString(board_test::NameAt(g.form->game().Ban().board, 5, 3)), QString("bl1"));
    const QImage after = g.Back();
    QCOMPARE(g.Screen(), after);
    // A fresh drawing of the same position and tray gives the same picture.
    window_parts::HostOf(*g.form).BoardChanged(g.form->game().Ban().board);
    window_parts::HostOf(*g.form).OwnStoneChanged(g.form->game().State().MyColour);
    QCOMPARE(g.Back(), after);
    QCOMPARE(g.Board().Drag().Dragging, false);
    QCOMPARE(g.Board().Drag().BackSaved, false);
  }

  void releaseOutsideTheClientAreaKeepsTheDragGoing() {
    Game g;
    QVERIFY(g.Painted());
    g.PickUp();
    g.Drag({300, 300});
    // The release happened outside the window: no message arrives. The drag
    // goes on and the next release over the client area is the drop.
    g.Drag(Game::CellCentre(3, 5));
    QCOMPARE(g.Board().Drag().Dragging, true);
    g.Drop(Game::CellCentre(3, 5));
    QCOMPARE(QString::fromStdString(board_test::NameAt(g.form->game().Ban().board, 3, 4)), QString("bl1"));
  }

  void releaseIsJudgedAtTheLastPointerPosition() {
    Game g;
    QVERIFY(g.Painted());
    g.PickUp();
    g.Drag(Game::CellCentre(5, 3));
    g.Drop({30, 30});  // the message's own point does not count
    QCOMPARE(QString::fromStdString(board_test::NameAt(g.form->game().Ban().board, 5, 3)), QString("bl1"));
  }
};

QTEST_MAIN(DragTest)
#include "test_drag.moc"
