// SPDX-License-Identifier: GPL-3.0-or-later
// The game's window on a screen of the device pixel ratio the test is run at
// (QT_SCALE_FACTOR, registered at 1, 1.5 and 2): the picture is held and
// shown in device pixels, one to one, while the pointer, the cells and the
// window's measures stay in the game's coordinates.
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <vector>

#include "game/game_parts.h"
#include "board/board_picture.h"
#include "mainwindow/form1.h"
#include "mainwindow/window_parts.h"

using window_parts::Of;

using mainwindow::Form1;

namespace {

QRgb At(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }
const QRgb kKey = qRgb(255, 0, 0) & 0xFFFFFF;
const QRgb kGreen = qRgb(0, 128, 0) & 0xFFFFFF;
const QRgb kWhite = 0xFFFFFF;

int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

int Blend(int s, int d) { return (s * 128 + d * 127 + 127) / 255; }
QRgb Blended(QRgb stone) {
  return qRgb(Blend(qRed(stone), 0), Blend(qGreen(stone), 128), Blend(qBlue(stone), 0)) & 0xFFFFFF;
}

QRect Ink(const QImage& img, const QRect& within) {
  QRect box;
  for (int y = within.top(); y <= within.bottom(); ++y)
    for (int x = within.left(); x <= within.right(); ++x)
      if (At(img, x, y) == 0) box |= QRect(x, y, 1, 1);
  return box;
}

struct Game {
  QTemporaryDir dir;
  std::unique_ptr<Form1> form;
  Game() {
    mainwindow::Form1Options o;
    o.programDir = dir.path();
    o.messageBox = [](const QString&) {};
    // Settings of its own: a 表示 item one test turns on stays off for the next.
    o.settingsFile = dir.filePath("view.ini");
    form = std::make_unique<Form1>(o);
    form->show();
  }
  bool Painted() {
    return QTest::qWaitFor([this] { return form->Board().View().Painted() != 0; }, 5000);
  }
  void Drag(QPoint p) { window_parts::MoveTo(*form, p); }
  void Drop(QPoint p) { window_parts::Release(*form, p); }
  const QImage& Back() { return form->Board().View().Back().Pixels(); }
  // A press on the tray stone while the local player may move, as at the
  // start: a drag begins. False when a stone may not go down now.
  bool PickUpTrayStone() {
    if (!form->game().MayMove()) return false;
    const auto& m = form->Board().View().Renderer().Metrics;
    window_parts::Press(*form, {m.TrayX + m.KomaW / 2, 10 + m.KomaH / 2});
    return true;
  }
  // The board and the tray square, in device pixels, clear of the child controls.
  std::vector<QRect> Picture() {
    const auto& m = form->Board().View().Renderer().Metrics;
    return {form->Board().View().Back().ToDevice(QRect(0, 0, m.BanW + 72, m.BanH + 12)),
            form->Board().View().Back().ToDevice(QRect(m.TrayX - 1, 9, m.KomaW + 2, m.KomaH + 2))};
  }
};

}  // namespace

class ScaledWindowTest : public QObject {
  Q_OBJECT
  double ratio_ = 1.0;

 private slots:
  void initTestCase() {
    ratio_ = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
    QVERIFY(ratio_ > 0);
  }

  // The back surface and the window's pixels are the client area at the
  // ratio; what the toolkit paints of the window is exactly those pixels.
  void windowShowsDevicePixelsOneToOne() {
    Game g;
    QVERIFY(g.Painted());
    QCOMPARE(Of(*g.form).BanHwnd->devicePixelRatioF(), ratio_);
    QCOMPARE(g.form->Board().View().Renderer().Ratio(), ratio_);
    QCOMPARE(g.form->Board().View().ClientRect().size(), QSize(511, 447));
    const QSize device(static_cast<int>(std::ceil(511 * ratio_)), static_cast<int>(std::ceil(447 * ratio_)));
    QCOMPARE(g.Back().size(), device);
    QTRY_COMPARE_WITH_TIMEOUT(Of(*g.form).BanHwnd->Screen(), g.Back(), 5000);
    QImage shown = Of(*g.form).BanHwnd->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.devicePixelRatio(), ratio_);
    shown.setDevicePixelRatio(1.0);  // compared as the device pixels they are
    // The toolkit rounds the window's device size where the surfaces take
    // every pixel the client area touches.
    QVERIFY(device.width() - shown.width() <= 1 && device.width() >= shown.width());
    QVERIFY(device.height() - shown.height() <= 1 && device.height() >= shown.height());
    for (const QRect& picture : g.Picture())
      QCOMPARE(shown.copy(picture), g.Back().copy(picture).convertToFormat(QImage::Format_RGB32));
    // The cell pitch is whole in device pixels and the same for every cell.
    const auto d = g.form->Board().View().Renderer().Device();
    QCOMPARE(d.CellW, Round(43 * ratio_));
    for (int c = 0; c < 8; ++c) QCOMPARE(At(g.Back(), d.Left + c * d.CellW, d.Top + d.CellH / 2), 0u);
  }

  // A stone taken from the tray by the game's coordinates follows the
  // pointer in device pixels, centred on it, and drops on the cell under it.
  void dragFollowsThePointerAndDropsOnItsCell() {
    Game g;
    QVERIFY(g.Painted());
    game::PartsOf(g.form->game()).State.MyColour = board::Colour::Black;
    const QImage clean = g.Back().copy();
    QVERIFY(g.PickUpTrayStone());
    const auto& m = g.form->Board().View().Renderer().Metrics;
    QVERIFY(Of(*g.form).BanHwnd->Drag().Dragging != 0);
    // Over column 5, row 3: a move for black at the start.
    const QPoint p(70 + 5 * m.CellW + 20, 10 + 3 * m.CellH + 17);
    g.Drag(p);
    const auto d = g.form->Board().View().Renderer().Device();
    const QImage& strip = g.form->Board().View().Renderer().Surfaces[mainwindow::SpriteStrip].Pixels();
    const int left = Round(p.x() * ratio_ - d.KomaW / 2.0), top = Round(p.y() * ratio_ - d.KomaH / 2.0);
    int drawn = 0;
    for (int y = 0; y < d.KomaH; ++y)
      for (int x = 0; x < d.KomaW; ++x) {
        const QRgb s = At(strip, x, y);
        const QRgb expected = s == kKey ? At(clean, left + x, top + y) : Blended(s);
        QCOMPARE(At(g.Back(), left + x, top + y), expected);
        drawn += s != kKey;
      }
    QVERIFY(drawn > d.KomaW * d.KomaH / 2);
    QCOMPARE(Of(*g.form).BanHwnd->Screen().copy(left, top, d.KomaW, d.KomaH),
             g.Back().copy(left, top, d.KomaW, d.KomaH));
    g.Drop(p);
    QCOMPARE(QString::fromStdString(board_test::NameAt(g.form->game().Ban().board, 5, 3)), QStringLiteral("bl1"));
    QCOMPARE(QString::fromStdString(board_test::NameAt(g.form->game().Ban().board, 4, 3)), QStringLiteral("bl1"));
    // The new stone in its cell at full resolution, and no trace of the
    // drag image outside the two cells that changed.
    for (int y = 0; y < d.KomaH; ++y)
      for (int x = 0; x < d.KomaW; ++x) {
        const QRgb s = At(strip, x, y);
        QCOMPARE(At(g.Back(), d.StoneX(5) + x, d.StoneY(3) + y), s == kKey ? kGreen : s);
      }
    const QRect changed(d.StoneX(4), d.StoneY(3), d.CellW + d.KomaW, d.KomaH);
    for (int y = top; y < top + d.KomaH; ++y)
      for (int x = left; x < left + d.KomaW; ++x)
        if (!changed.contains(x, y)) QCOMPARE(At(g.Back(), x, y), At(clean, x, y));
  }

  // Moved to a screen of another ratio, the window's picture is drawn anew
  // at it, clocks and all; back on this screen's, it is what it was, pixel
  // for pixel.
  void pictureIsDrawnAnewAtANewRatio_data() {
    QTest::addColumn<bool>("counts");
    QTest::newRow("plain") << false;
    QTest::newRow("with the stone counts") << true;
  }
  void pictureIsDrawnAnewAtANewRatio() {
    QFETCH(bool, counts);
    Game g;
    QVERIFY(g.Painted());
    QAction* shown = g.form->findChild<QAction*>(QStringLiteral("mnuCounts"));
    if (shown->isChecked() != counts) shown->trigger();
    QCOMPARE(shown->isChecked(), counts);
    QVERIFY(g.PickUpTrayStone());
    const auto& m = g.form->Board().View().Renderer().Metrics;
    const QPoint cell(70 + 5 * m.CellW + 20, 10 + 3 * m.CellH + 20);
    g.Drag(cell);
    g.Drop(cell);
    QCOMPARE(QString::fromStdString(board_test::NameAt(g.form->game().Ban().board, 5, 3)), QStringLiteral("bl1"));
    window_parts::Tick(*g.form);
    const QImage before = g.Back().copy();
    const double other = ratio_ == 2.0 ? 1.5 : 2.0;
    g.form->DrawAtRatio(other);
    QCOMPARE(g.Back().size(), platform::DeviceRect(QRect(0, 0, 511, 447), other).size());
    const auto d = g.form->Board().View().Renderer().Device();
    QCOMPARE(d.CellW, Round(43 * other));
    const QImage& strip = g.form->Board().View().Renderer().Surfaces[mainwindow::SpriteStrip].Pixels();
    QCOMPARE(strip.size(), QSize(3 * Round(40 * other), Round(40 * other)));
    const QPoint middle(d.KomaW / 2, d.KomaH / 2);
    for (const int column : {3, 4, 5})
      QCOMPARE(At(g.Back(), d.StoneX(column) + middle.x(), d.StoneY(3) + middle.y()), At(strip, middle.x(), middle.y()));
    QCOMPARE(At(g.Back(), d.TrayX + middle.x(), d.Top + middle.y()), At(strip, middle.x(), middle.y()));
    QVERIFY(!Ink(g.Back(), g.form->Board().View().Back().ToDevice(QRect(m.BanW + 105, m.BanH - 91, 60, 14))).isEmpty());
    // The next paint finds the window's own ratio again.
    Of(*g.form).BanHwnd->repaint();
    QCOMPARE(g.form->Board().View().Renderer().Ratio(), ratio_);
    QCOMPARE(g.Back(), before);
    QCOMPARE(Of(*g.form).BanHwnd->Screen(), before);
  }

  // A drag frame hands the window only the stone's old and new places, in
  // device pixels, and the window then shows the whole back surface.
  void dragFrameCarriesOnlyTheTwoStonePlaces() {
    Game g;
    QVERIFY(g.Painted());
    QVERIFY(g.PickUpTrayStone());
    const auto d = g.form->Board().View().Renderer().Device();
    const auto block = [&](QPoint p) {
      return QRect(Round(p.x() * ratio_ - d.KomaW / 2.0), Round(p.y() * ratio_ - d.KomaH / 2.0), d.KomaW,
                   d.KomaH);
    };
    const QPoint first(150, 120), second(300, 250);
    g.Drag(first);
    g.Drag(second);
    const QRegion carried = Of(*g.form).BanHwnd->LastCopiedRegion();
    QVERIFY(!carried.isEmpty());
    QCOMPARE(carried - (QRegion(block(first)) | block(second)), QRegion());
    // The stone's middle is always new.
    const QRect middle = block(second).adjusted(d.KomaW / 4, d.KomaH / 4, -d.KomaW / 4, -d.KomaH / 4);
    QCOMPARE(QRegion(middle) - carried, QRegion());
    QCOMPARE(Of(*g.form).BanHwnd->Screen(), g.Back());
  }

  // The clock texts are rendered at the device resolution: black on white
  // only, their glyphs as many times as tall as at 1x, shown as drawn.
  void clockTextIsRenderedAtTheRatio() {
    Game g;
    QVERIFY(g.Painted());
    game::PartsOf(g.form->game()).State.MyTurn = false;
    window_parts::Tick(*g.form);
    const auto& m = g.form->Board().View().Renderer().Metrics;
    const QRect logical(m.BanW + 75, m.BanH - 91, 100, 46);
    const QRect clock = g.form->Board().View().Back().ToDevice(logical) & g.Back().rect();
    QRect text;
    for (int y = clock.top(); y <= clock.bottom(); ++y)
      for (int x = clock.left(); x <= clock.right(); ++x) {
        const QRgb p = At(g.Back(), x, y);
        if (p == 0 || p == kWhite) text |= QRect(x, y, 1, 1);
      }
    QCOMPARE(text.topLeft(), QPoint(Round((m.BanW + 75) * ratio_), Round((m.BanH - 91) * ratio_)));
    for (int y = text.top(); y <= text.bottom(); ++y)
      for (int x = text.left(); x <= text.right(); ++x) {
        const QRgb p = At(g.Back(), x, y);
        QVERIFY2(p == 0 || p == kWhite || p == (platform::ToQRgb(platform::MenuColor()) & 0xFFFFFF),
                 "no grey: the text is not an enlarged or smoothed picture");
      }
    // The same text drawn at 1x, for its glyph height.
    platform::Surface one;
    one.CreateImage(200, 60);
    one.UntrackedImage().fill(Qt::white);
    platform::DrawText(one, 0, 0, QString::fromUtf8("相手"));
    const QRect inkOne = Ink(one.Pixels(), one.Pixels().rect());
    const QRect inkHere = Ink(g.Back(), g.form->Board().View().Back().ToDevice(QRect(m.BanW + 75, m.BanH - 91, 28, 20)));
    QVERIFY2(std::abs(inkHere.height() - inkOne.height() * ratio_) <= 2 * ratio_,
             qPrintable(QStringLiteral("%1 vs %2").arg(inkHere.height()).arg(inkOne.height())));
    QTRY_COMPARE_WITH_TIMEOUT(Of(*g.form).BanHwnd->Screen().copy(clock), g.Back().copy(clock), 5000);
  }
};

QTEST_MAIN(ScaledWindowTest)
#include "test_scaled_window.moc"
