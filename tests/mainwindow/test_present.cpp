// SPDX-License-Identifier: GPL-3.0-or-later
// What a copy of the back surface to the window carries: only what changed
// since the last copy, while the window always ends up showing the whole
// back surface.
#include <QBackingStore>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "game/game_parts.h"
#include "mainwindow/form1.h"
#include "mainwindow/window_parts.h"
#include "net/messaging.h"
#include "window_fixture.h"

using window_parts::Of;

using mainwindow::Form1;

namespace {

constexpr int kStone = 40;
const QRect kClient(0, 0, 511, 447);
// The board with its 2-pixel outline, half of which lies outside it.
const QRect kBoardWithOutline(69, 9, 8 * (kStone + 3) + 2, 8 * (kStone + 3) + 2);

struct Game : window_fixture::ShownWindow {
  Game() : ShownWindow([](QRgb colour) { return window_fixture::RingedStone(colour, kStone); }) {}
  // Drops a stone on the first cell, row by row, that takes a move.
  void MoveSomewhere() {
    const std::string before = form->game().Ban().text;
    for (int k = 0; k < 64 && form->game().Ban().text == before; ++k) {
      const QPoint centre(70 + (k % 8) * 43 + 21, 10 + (k / 8) * 43 + 21);
      PickUp();
      Drag(centre);
      Drop(centre);
    }
    QVERIFY(form->game().Ban().text != before);
  }
  const QRegion& Presented() const { return Of(*form).BanHwnd->LastCopiedRegion(); }
  // Compared without touching the back surface's record of changes.
  bool WindowShowsBack() const {
    return Of(*form).BanHwnd->Screen().copy(kClient) == form->Board().View().Back().Pixels();
  }
  // The drag image's block for a pointer at p, as far as it lies in the client area.
  static QRect StoneAt(QPoint p) {
    return QRect(p.x() - kStone / 2, p.y() - kStone / 2, kStone, kStone) & kClient;
  }
  // The part of it inside the transparent ring: the pixels the drag image
  // really draws, all of which differ from what lies under them.
  static QRect InnerStoneAt(QPoint p) {
    return QRect(p.x() - kStone / 2 + 4, p.y() - kStone / 2 + 4, kStone - 8, kStone - 8) & kClient;
  }
};

QRect Bounds(const QRegion& r) { return r.boundingRect(); }

int Area(const QRegion& r) {
  int area = 0;
  for (const QRect& rect : r) area += rect.width() * rect.height();
  return area;
}

using window_fixture::Covers;

}  // namespace

class PresentTest : public QObject {
  Q_OBJECT

 private slots:
  void dragFramePresentsTheTwoStonePlaces_data() {
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("across the board") << QPoint(100, 200) << QPoint(300, 120);
    QTest::newRow("one pixel on") << QPoint(200, 200) << QPoint(201, 200);
    QTest::newRow("over the tray") << QPoint(150, 40) << QPoint(450, 30);
    QTest::newRow("cut by the corner") << QPoint(3, 3) << QPoint(509, 445);
    QTest::newRow("below the board") << QPoint(250, 352) << QPoint(250, 420);
  }
  void dragFramePresentsTheTwoStonePlaces() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    Game g;
    QVERIFY(g.Painted());
    g.PickUp();
    g.Drag(from);
    QVERIFY(g.WindowShowsBack());
    // The first frame: the clean copy equals the picture, only the stone moves in.
    QCOMPARE(g.Presented(), QRegion(Game::InnerStoneAt(from)));
    g.Drag(to);
    QVERIFY(g.WindowShowsBack());
    const QRegion both = QRegion(Game::StoneAt(from)) | Game::StoneAt(to);
    QCOMPARE(g.Presented() - both, QRegion());
    QCOMPARE(QRegion(Game::InnerStoneAt(to)) - g.Presented(), QRegion());
    // Where the old stone was and the new one is not, the restored picture
    // has been carried too.
    const QRegion uncovered = QRegion(Game::InnerStoneAt(from)) - Game::StoneAt(to);
    if (!uncovered.isEmpty()) QVERIFY(!(g.Presented() & uncovered).isEmpty());
  }

  // A received position redraws the whole board; of it, the window takes
  // the pixels that differ: the stones that came, went or flipped. The tray
  // is redrawn only when the stone this copy moves next changes colour, and
  // then its stone is carried too.
  void receivedPositionPresentsWhatChangedOnTheBoard() {
    Game g;
    QVERIFY(g.Painted());
    // Nothing to close: the window's directory holds no move sound, so a
    // drop never waits for one.
    QVERIFY(!g.form->internals().sound.isOpen(QStringLiteral("koma")));
    const QString initial = QString::fromStdString(board::WriteHexPairs(g.form->game().Ban().board, true));
    window_parts::HostOf(*g.form).ShowBoard();
    QCOMPARE(g.Presented(), QRegion());  // nothing changed, nothing to carry
    g.MoveSomewhere();
    const QImage moved = Of(*g.form).BanHwnd->Screen().copy(kClient);
    // The position on the screen again, as the peer would send it (its own
    // board is turned round): redrawn, but not a pixel differs.
    game::PartsOf(g.form->game()).Messaging.MsgDispatch(QStringLiteral("SYOUGI_MSG2:") +
                                   QString::fromStdString(board::WriteHexPairs(g.form->game().Ban().board, false)) +
                                   QStringLiteral(": 2"));
    window_parts::HostOf(*g.form).ShowBoard();
    QCOMPARE(g.Presented(), QRegion());  // the next move, the 3rd, is black's as before
    QCOMPARE(g.form->game().State().MyColour, board::Colour::Black);
    game::PartsOf(g.form->game()).Messaging.MsgDispatch(QStringLiteral("SYOUGI_MSG2:") + initial + QStringLiteral(": 3"));
    QCOMPARE(g.form->game().State().MyColour, board::Colour::White);  // move 4 is white's
    window_parts::HostOf(*g.form).ShowBoard();
    QVERIFY(g.WindowShowsBack());
    const QRegion board = g.Presented() & kBoardWithOutline;
    QVERIFY(!board.isEmpty());
    // Of the tray, the stone inside its transparent ring: black became white.
    const int trayX = g.form->Board().View().Renderer().Metrics.TrayX;
    const QRect trayStone(trayX + 4, mainwindow::kBoardTop + 4, kStone - 8, kStone - 8);
    QCOMPARE(g.Presented() - kBoardWithOutline, QRegion(trayStone));
    QVERIFY(Covers(g.Presented(), moved, g.form->Board().View().Back().Pixels()));
    // A move changes a few cells, not the board.
    QVERIFY(Area(board) <= 4 * (kStone * kStone));
  }

  void clockTextDrawnDuringADragIsShownAndTakenAway() {
    Game g;
    QVERIFY(g.Painted());
    g.PickUp();
    g.Drag(QPoint(150, 150));
    window_parts::Tick(*g.form);
    window_parts::HostOf(*g.form).ShowBoard();
    QVERIFY(g.WindowShowsBack());
    QVERIFY(!g.Presented().isEmpty());
    QCOMPARE(g.Presented() & QRect(0, 0, kBoardWithOutline.right() + 1, 447), QRegion());
    const QRegion clocks = g.Presented();
    g.Drag(QPoint(160, 150));  // the clean copy from before the tick comes back
    QVERIFY(g.WindowShowsBack());
    QCOMPARE(clocks - g.Presented(), QRegion());
  }

  // The next drag frame puts back the clean copy wherever the picture was
  // changed meanwhile, by drawing or by a write straight into the image.
  void dragFrameRestoresWhatWasWrittenMeanwhile() {
    Game g;
    QVERIFY(g.Painted());
    g.PickUp();
    g.Drag(QPoint(150, 150));
    const QImage clean =
        g.form->Board().View().Renderer().Surfaces[mainwindow::SaveSurface].Pixels().copy(kClient);
    g.form->WritableBackImage().setPixel(5, 440, qRgb(1, 2, 3));
    window_parts::Tick(*g.form);
    g.Drag(QPoint(300, 300));
    QVERIFY(g.WindowShowsBack());
    QCOMPARE(g.form->Board().View().Back().Pixels().pixel(5, 440), clean.pixel(5, 440));
    const QRect stone = Game::StoneAt(QPoint(300, 300));
    for (int y = 0; y < 447; ++y)
      for (int x = 0; x < 511; ++x)
        if (!stone.contains(x, y))
          QCOMPARE(g.form->Board().View().Back().Pixels().pixel(x, y), clean.pixel(x, y));
  }

  // Pixels written straight into the image are not known one by one: the
  // next copy compares the whole surface, and finds them.
  void untrackedWritesAreFoundByTheNextCopy() {
    Game g;
    QVERIFY(g.Painted());
    g.form->WritableBackImage().setPixel(500, 440, qRgb(1, 2, 3));
    window_parts::HostOf(*g.form).ShowBoard();
    QCOMPARE(g.Presented(), QRegion(500, 440, 1, 1));
    QVERIFY(g.WindowShowsBack());
    window_parts::HostOf(*g.form).ShowBoard();
    QCOMPARE(g.Presented(), QRegion());
  }

  // A copy of another picture to the window leaves the window no longer
  // equal to the back surface; the next copy of the back surface puts it right.
  void aForeignCopyIsPutRightByTheNextCopy() {
    Game g;
    QVERIFY(g.Painted());
    QImage other(511, 447, QImage::Format_RGB32);
    other.fill(qRgb(9, 9, 9));
    Of(*g.form).BanHwnd->BlitToWindow(other, 0, 0, 100, 100, 0, 0);
    QCOMPARE(g.Presented(), QRegion(0, 0, 100, 100));
    window_parts::HostOf(*g.form).ShowBoard();
    QCOMPARE(g.Presented(), QRegion(0, 0, 100, 100));
    QVERIFY(g.WindowShowsBack());
  }

  // What the toolkit hands to the display is its own image of the whole
  // window, into which the client area's pixels are copied when painted:
  // there, outside the child controls, it shows the back surface after a
  // first paint, a drag frame and a received move alike.
  void theToolkitsImageOfTheWindowShowsTheBack() {
    Game g;
    QVERIFY(g.Painted());
    // Nothing to close: the window's directory holds no move sound, so a
    // drop never waits for one.
    QVERIFY(!g.form->internals().sound.isOpen(QStringLiteral("koma")));
    auto shown = [&g] {
      QPaintDevice* device = g.form->backingStore()->paintDevice();
      if (device == nullptr || device->devType() != QInternal::Image) return false;
      const QImage& image = *static_cast<QImage*>(device);
      const QPoint origin = Of(*g.form).BanHwnd->mapTo(g.form.get(), QPoint(0, 0));
      QRegion controls;
      for (QObject* child : Of(*g.form).BanHwnd->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && widget->isVisible()) controls += widget->geometry();
      }
      const QImage& back = g.form->Board().View().Back().Pixels();
      for (int y = 0; y < kClient.height(); ++y)
        for (int x = 0; x < kClient.width(); ++x)
          if (!controls.contains(QPoint(x, y)) &&
              (image.pixel(origin + QPoint(x, y)) | 0xFF000000u) != (back.pixel(x, y) | 0xFF000000u))
            return false;
      return true;
    };
    QVERIFY(shown());
    g.PickUp();
    g.Drag(QPoint(150, 150));
    QVERIFY(shown());
    g.Drag(QPoint(300, 100));
    QVERIFY(shown());
    g.Drop(QPoint(450, 30));
    QVERIFY(shown());
    const QString initial = QString::fromStdString(board::WriteHexPairs(g.form->game().Ban().board, true));
    g.MoveSomewhere();
    QVERIFY(shown());
    game::PartsOf(g.form->game()).Messaging.MsgDispatch(QStringLiteral("SYOUGI_MSG2:") + initial + QStringLiteral(": 3"));
    window_parts::HostOf(*g.form).ShowBoard();
    QVERIFY(!g.Presented().isEmpty());
    QVERIFY(shown());
  }

  void dropAndCancelLeaveTheWindowEqualToTheBack() {
    Game g;
    QVERIFY(g.Painted());
    // Nothing to close: the window's directory holds no move sound, so a
    // drop never waits for one.
    QVERIFY(!g.form->internals().sound.isOpen(QStringLiteral("koma")));
    g.PickUp();
    g.Drag(QPoint(200, 200));
    g.Drop(QPoint(450, 30));  // back on the tray: cancelled
    QVERIFY(g.WindowShowsBack());
    // The drag image is gone again: only where it was drawn (inside the
    // stone's red ring) is the picture carried.
    QCOMPARE(Bounds(g.Presented()), Game::InnerStoneAt(QPoint(200, 200)));
    const QImage before = g.form->Board().View().Back().Pixels().copy();
    g.MoveSomewhere();
    QVERIFY(g.WindowShowsBack());
    QVERIFY(!g.Presented().isEmpty());
    QCOMPARE(g.Presented() - kBoardWithOutline, QRegion());
    QVERIFY(Covers(g.Presented(), before, g.form->Board().View().Back().Pixels()));
  }
};

QTEST_MAIN(PresentTest)
#include "test_present.moc"
