// SPDX-License-Identifier: GPL-3.0-or-later
// Pixel tests of the board drawing: geometry, the transparent key, the tray.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "board/piece_names.h"
#include "board/position_text.h"
#include "mainwindow/board_renderer.h"
#include "window_fixture.h"

using mainwindow::BoardRenderer;
using mainwindow::StoneMetrics;
using platform::RGB;

namespace {

QRgb At(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }
QRgb Rgb(int r, int g, int b) { return qRgb(r, g, b) & 0xFFFFFF; }

// A stone image of the given size: pure red background, a filled square of
// `stone` in the middle, and (1, 1) painted `probe`.
QImage StoneImage(int w, int h, QRgb stone, QRgb probe) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(qRgb(255, 0, 0));
  for (int y = h / 4; y < 3 * h / 4; ++y)
    for (int x = w / 4; x < 3 * w / 4; ++x) img.setPixel(x, y, stone);
  img.setPixel(1, 1, probe);
  return img;
}

// Draws the initial position into a back surface of the window's size,
// with stone images written into a directory of the test's own.
struct Fixture {
  QTemporaryDir dir;
  QString oldCwd = QDir::currentPath();
  BoardRenderer r;

  Fixture(int w, int h, QRgb probeBlack) {
    StoneImage(w, h, qRgb(0, 0, 0), probeBlack).save(dir.filePath("bl1.bmp"), "BMP");
    StoneImage(w, h, qRgb(255, 255, 255), qRgb(255, 0, 0)).save(dir.filePath("wh2.bmp"), "BMP");
    QDir::setCurrent(dir.path());
    r.LoadMetrics("bl1.bmp");
    r.Surfaces[mainwindow::BackSurface].CreateImage(511, 447);
    r.Surfaces[mainwindow::BackSurface].Image().fill(qRgb(10, 20, 30));
    r.LoadSprites();
  }
  ~Fixture() { QDir::setCurrent(oldCwd); }

  QImage& Back() { return r.Surfaces[mainwindow::BackSurface].Image(); }
  void DrawPosition(const std::string& position) {
    r.MakeBan(r.Surfaces[mainwindow::BackSurface]);
    const auto codes = board::ReadPositionCodes(position);
    for (size_t k = 0; k < codes->size(); ++k)
      if ((*codes)[k] != 2)
        r.DrawKoma(r.Surfaces[mainwindow::BackSurface], r.Surfaces[mainwindow::SpriteStrip],
                   *board::ColourOfPiece(board::KomaList[(*codes)[k]]), static_cast<int>(k));
  }
};

// A picture with a different value in every pixel, so that a copy from the
// wrong place or a missed pixel shows.
QImage Noise(int w, int h, uint32_t seed) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x * 7 + seed, y * 5 + seed, (x ^ y) + seed));
  return img;
}

// The drawing operations pixel by pixel, as plainly as they can be written.
void ReferenceFill(QImage& img, QRect r, QRgb c) {
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (img.rect().contains(x, y)) img.setPixel(x, y, c);
}
void ReferenceRectangle(QImage& img, int l, int t, int r, int b, int pen, QRgb penC, QRgb fill) {
  ReferenceFill(img, QRect(QPoint(l, t), QPoint(r - 1, b - 1)), fill);
  if (pen <= 0) return;
  const int out = pen / 2, in = pen - out - 1;
  for (int y = t - out; y < b + out; ++y)
    for (int x = l - out; x < r + out; ++x) {
      const bool border = x <= l + in || x >= r - 1 - in || y <= t + in || y >= b - 1 - in;
      if (border && img.rect().contains(x, y)) img.setPixel(x, y, penC);
    }
}
void ReferenceLine(QImage& img, int x0, int y0, int x1, int y1, QRgb c) {
  const int dx = x1 > x0 ? 1 : x1 < x0 ? -1 : 0, dy = y1 > y0 ? 1 : y1 < y0 ? -1 : 0;
  if ((dx != 0) == (dy != 0)) return;
  for (int x = x0, y = y0; x != x1 || y != y1; x += dx, y += dy)
    if (img.rect().contains(x, y)) img.setPixel(x, y, c);
}

using window_fixture::Covers;

}  // namespace

class RenderingTest : public QObject {
  Q_OBJECT
 private slots:
  void metrics_data() {
    QTest::addColumn<int>("stone");
    QTest::addColumn<int>("cellW");
    QTest::addColumn<int>("banW");
    QTest::addColumn<int>("trayX");
    QTest::newRow("40 px") << 40 << 43 << 344 << 434;
    QTest::newRow("41 px rounds half to even") << 41 << 44 << 352 << 442;
    QTest::newRow("39 px rounds half to even") << 39 << 42 << 336 << 426;
    QTest::newRow("missing image") << 0 << 3 << 24 << 94;
  }
  void metrics() {
    QFETCH(int, stone);
    const StoneMetrics m = StoneMetrics::ForStone(stone, stone);
    QFETCH(int, cellW);
    QFETCH(int, banW);
    QFETCH(int, trayX);
    QCOMPARE(m.CellW, cellW);
    QCOMPARE(m.BanW, banW);
    QCOMPARE(m.TrayX, trayX);
    QCOMPARE(m.SpriteX[12], 12 * stone);
  }

  void missingStoneFileGivesZeroMetrics() {
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    BoardRenderer r;
    r.LoadMetrics("bl1.bmp");
    r.Surfaces[mainwindow::BackSurface].CreateImage(100, 100);
    QImage& img = r.Surfaces[mainwindow::BackSurface].Image();
    img.fill(qRgb(10, 20, 30));
    r.LoadSprites();  // no images: nothing to load, nothing to crash on
    r.MakeBan(r.Surfaces[mainwindow::BackSurface]);
    r.DrawKoma(r.Surfaces[mainwindow::BackSurface], r.Surfaces[mainwindow::SpriteStrip], board::Colour::Black, 0);
    r.DrawTrayKoma(board::Colour::Black);
    QDir::setCurrent(old);
    QCOMPARE(r.Metrics.KomaW, 0);
    QCOMPARE(r.Metrics.BanW, 24);
    QVERIFY(r.SpritesLoaded);
    // A 24-pixel square of 3-pixel cells, and nothing beside it.
    QCOMPARE(At(img, 71, 11), Rgb(0, 128, 0));
    QCOMPARE(At(img, 73, 20), Rgb(0, 0, 0));  // the first grid line
    QCOMPARE(At(img, 74, 20), Rgb(0, 128, 0));
    QCOMPARE(At(img, 93, 20), Rgb(0, 0, 0));  // the outline's right edge
    QCOMPARE(At(img, 94, 20), Rgb(0, 0, 0));
    // Beside and below it nothing: a tray and stones of no size draw nothing.
    QCOMPARE(At(img, 95, 20), Rgb(10, 20, 30));
    QCOMPARE(At(img, 95, 10), Rgb(10, 20, 30));
    QCOMPARE(At(img, 80, 40), Rgb(10, 20, 30));
  }

  // The strip and the save image are made once, and the stones are read
  // from disk once for the whole run.
  void stonesAreLoadedOnce() {
    Fixture f(40, 40, qRgb(0, 0, 0));
    const QImage strip = f.r.Surfaces[mainwindow::SpriteStrip].Image().copy();
    QCOMPARE(strip.size(), QSize(120, 40));
    QCOMPARE(f.r.Surfaces[mainwindow::SaveSurface].Image().size(), QSize(688, 688));
    QCOMPARE(At(strip, 20, 20), Rgb(0, 0, 0));
    QCOMPARE(At(strip, 40 + 20, 20), Rgb(255, 255, 255));
    QVERIFY(!f.r.Surfaces[mainwindow::LoadSurface].HasImage());

    StoneImage(40, 40, qRgb(0, 0, 255), qRgb(0, 0, 255)).save(f.dir.filePath("bl1.bmp"), "BMP");
    f.r.Surfaces[mainwindow::SaveSurface].Image().fill(qRgb(1, 2, 3));
    f.r.LoadSprites();
    QCOMPARE(f.r.Surfaces[mainwindow::SpriteStrip].Image(), strip);
    QCOMPARE(At(f.r.Surfaces[mainwindow::SaveSurface].Image(), 0, 0), Rgb(1, 2, 3));
  }

  void boardGeometryWith40PixelStones() {
    Fixture f(40, 40, qRgb(0, 0, 0));
    f.DrawPosition(board::kInitialPosition);
    const QImage& img = f.Back();
    // Outline, 2 px wide, on the board's border; inside it plain green.
    QCOMPARE(At(img, 70, 100), Rgb(0, 0, 0));
    QCOMPARE(At(img, 71, 12), Rgb(0, 128, 0));
    QCOMPARE(At(img, 413, 100), Rgb(0, 0, 0));
    QCOMPARE(At(img, 100, 353), Rgb(0, 0, 0));
    QCOMPARE(At(img, 420, 100), Rgb(10, 20, 30));  // right of the board untouched
    // Grid lines at 70 + i * 43, one pixel wide.
    QCOMPARE(At(img, 113, 30), Rgb(0, 0, 0));
    QCOMPARE(At(img, 114, 30), Rgb(0, 128, 0));
    QCOMPARE(At(img, 30 + 70, 53), Rgb(0, 0, 0));
    // Stone of cell (3, 3) at (3 * 43 + 71, 3 * 43 + 11): black square in
    // its middle, red background left out.
    const int sx = 3 * 43 + 71, sy = 3 * 43 + 11;
    QCOMPARE(At(img, sx + 20, sy + 20), Rgb(0, 0, 0));
    QCOMPARE(At(img, sx + 2, sy + 2), Rgb(0, 128, 0));
    // White on (4, 3).
    QCOMPARE(At(img, 4 * 43 + 71 + 20, sy + 20), Rgb(255, 255, 255));
    // An empty cell shows plain board green.
    QCOMPARE(At(img, 71 + 20, 11 + 20), Rgb(0, 128, 0));
  }

  void stoneOfLastCell() {
    Fixture f(40, 40, qRgb(0, 0, 0));
    std::string all(127, '2');
    for (int i = 1; i < 127; i += 2) all[i] = ',';
    all[126] = '0';  // cell (7, 7) black
    f.DrawPosition(all);
    QCOMPARE(At(f.Back(), 372 + 20, 312 + 20), Rgb(0, 0, 0));
    QCOMPARE(At(f.Back(), 372 + 9, 312 + 9), Rgb(0, 128, 0));
  }

  void transparentKeyIsExact_data() {
    QTest::addColumn<QRgb>("probe");
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("pure red is not drawn") << qRgb(255, 0, 0) << Rgb(0, 128, 0);
    QTest::newRow("254,0,0 is drawn") << qRgb(254, 0, 0) << Rgb(254, 0, 0);
    QTest::newRow("255,0,1 is drawn") << qRgb(255, 0, 1) << Rgb(255, 0, 1);
  }
  void transparentKeyIsExact() {
    QFETCH(QRgb, probe);
    QFETCH(QRgb, expected);
    Fixture f(40, 40, probe);
    f.DrawPosition(board::kInitialPosition);
    const int sx = 3 * 43 + 71, sy = 3 * 43 + 11;
    QCOMPARE(At(f.Back(), sx + 1, sy + 1), expected);
  }

  void trayShowsTheStoneOfTheLocalSide_data() {
    QTest::addColumn<QString>("myKoma");
    QTest::addColumn<QRgb>("centre");
    QTest::newRow("bl1") << "bl1" << Rgb(0, 0, 0);
    QTest::newRow("wh2") << "wh2" << Rgb(255, 255, 255);
    QTest::newRow("empty name shows bl1") << "" << Rgb(0, 0, 0);
    QTest::newRow("foreign name shows bl1") << "Dummy" << Rgb(0, 0, 0);
  }
  void trayShowsTheStoneOfTheLocalSide() {
    QFETCH(QString, myKoma);
    QFETCH(QRgb, centre);
    Fixture f(40, 40, qRgb(0, 0, 0));
    f.r.DrawTrayKoma(board::ColourOfPiece(myKoma.toStdString()).value_or(board::Colour::Black));
    const QImage& img = f.Back();
    QCOMPARE(At(img, 434 + 20, 10 + 20), centre);
    QCOMPARE(At(img, 434, 30), Rgb(4, 0, 0));   // outline, colour value 4
    QCOMPARE(At(img, 434 + 2, 12), Rgb(0, 128, 0));  // green where the image is red
    QCOMPARE(At(img, 434 + 45, 30), Rgb(10, 20, 30));
  }

  void redrawingTheBoardLeavesTrayAndClockAreaAlone() {
    Fixture f(40, 40, qRgb(0, 0, 0));
    f.r.DrawTrayKoma(board::Colour::White);
    platform::DrawText(f.Back(), 344 + 75, 344 - 91, "0h00m01s");
    const QImage before = f.Back().copy(QRect(415, 0, 96, 447));
    f.DrawPosition(board::kInitialPosition);
    f.DrawPosition(std::string("0,1,0"));
    QCOMPARE(f.Back().copy(QRect(415, 0, 96, 447)), before);
  }

  void blendSampleIsPlainGreen() {
    Fixture f(40, 40, qRgb(0, 0, 0));
    f.DrawPosition(board::kInitialPosition);
    const QImage& blend = f.r.Surfaces[mainwindow::BlendSurface].Image();
    QCOMPARE(blend.size(), QSize(80, 120));
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) QCOMPARE(At(blend, x, y), Rgb(0, 128, 0));
  }

  void clearClientFillsWithTheMenuColour() {
    BoardRenderer r;
    platform::Surface s;
    s.CreateImage(50, 40);
    r.ClearClient(s, QRect(0, 0, 50, 30), 10);
    const QRgb menu = platform::ToQRgb(platform::MenuColor()) & 0xFFFFFF;
    QCOMPARE(At(s.Image(), 0, 0), menu);
    QCOMPARE(At(s.Image(), 49, 39), menu);
  }

  // Lines and rectangles write whole rows now; every pixel stays where the
  // plain per-pixel drawing put it, clipped at every edge, and what a surface
  // records as changed covers all it changed.
  void rectanglesMatchThePlainDrawing_data() {
    QTest::addColumn<QRect>("box");  // left, top, right, bottom in the QRect's corners
    QTest::addColumn<int>("pen");
    QTest::newRow("board") << QRect(QPoint(70, 10), QPoint(414, 354)) << 2;
    QTest::newRow("tray") << QRect(QPoint(434, 10), QPoint(474, 50)) << 1;
    QTest::newRow("no pen") << QRect(QPoint(5, 5), QPoint(60, 9)) << 0;
    QTest::newRow("wide pen") << QRect(QPoint(20, 30), QPoint(60, 80)) << 5;
    QTest::newRow("over every edge") << QRect(QPoint(-3, -2), QPoint(520, 460)) << 2;
    QTest::newRow("thin") << QRect(QPoint(100, 100), QPoint(102, 300)) << 2;
    QTest::newRow("outside") << QRect(QPoint(600, 10), QPoint(700, 30)) << 2;
  }
  void rectanglesMatchThePlainDrawing() {
    QFETCH(QRect, box);
    QFETCH(int, pen);
    QImage expected = Noise(511, 447, 3);
    ReferenceRectangle(expected, box.left(), box.top(), box.right(), box.bottom(), pen,
                       Rgb(4, 0, 0) | 0xFF000000, Rgb(0, 128, 0) | 0xFF000000);
    QImage plain = Noise(511, 447, 3);
    platform::DrawRectangle(plain, box.left(), box.top(), box.right(), box.bottom(), {4, pen}, RGB(0, 128, 0));
    QCOMPARE(plain, expected);
    platform::Surface s;
    s.SelectImage(Noise(511, 447, 3));
    s.TakeChanges(this);
    platform::DrawRectangle(s, box.left(), box.top(), box.right(), box.bottom(), {4, pen}, RGB(0, 128, 0));
    QCOMPARE(s.Pixels(), expected);
    QVERIFY(Covers(s.PendingChanges(this), Noise(511, 447, 3), expected));
  }

  void linesMatchThePlainDrawing_data() {
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("grid down") << QPoint(113, 10) << QPoint(113, 354);
    QTest::newRow("grid across") << QPoint(70, 53) << QPoint(414, 53);
    QTest::newRow("upwards") << QPoint(40, 300) << QPoint(40, 20);
    QTest::newRow("leftwards") << QPoint(300, 40) << QPoint(20, 40);
    QTest::newRow("through the edges") << QPoint(-10, 446) << QPoint(600, 446);
    QTest::newRow("off the image") << QPoint(511, 10) << QPoint(511, 40);
    QTest::newRow("a point") << QPoint(30, 30) << QPoint(30, 30);
    QTest::newRow("slanted") << QPoint(30, 30) << QPoint(60, 50);
  }
  void linesMatchThePlainDrawing() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QImage expected = Noise(511, 447, 9);
    ReferenceLine(expected, from.x(), from.y(), to.x(), to.y(), 0xFF000000);
    QImage plain = Noise(511, 447, 9);
    platform::DrawLine(plain, from.x(), from.y(), to.x(), to.y(), 0);
    QCOMPARE(plain, expected);
    platform::Surface s;
    s.SelectImage(Noise(511, 447, 9));
    s.TakeChanges(this);
    platform::DrawLine(s, from.x(), from.y(), to.x(), to.y(), 0);
    QCOMPARE(s.Pixels(), expected);
    QVERIFY(Covers(s.PendingChanges(this), Noise(511, 447, 9), expected));
  }

  // A whole-picture copy into a surface records just the pixels whose value
  // it changed, and still leaves the whole block copied.
  void copyIntoASurfaceRecordsWhatItChanged_data() {
    QTest::addColumn<QRect>("spot");  // where the target differs from the source
    QTest::addColumn<QPoint>("offset");  // of the target block against the source's
    QTest::newRow("one stone") << QRect(180, 180, 40, 40) << QPoint(0, 0);
    QTest::newRow("one pixel") << QRect(510, 446, 1, 1) << QPoint(0, 0);
    QTest::newRow("left edge") << QRect(0, 10, 3, 100) << QPoint(0, 0);
    QTest::newRow("nothing") << QRect() << QPoint(0, 0);
    QTest::newRow("shifted") << QRect() << QPoint(-5, 7);
  }
  void copyIntoASurfaceRecordsWhatItChanged() {
    QFETCH(QRect, spot);
    QFETCH(QPoint, offset);
    const QImage source = Noise(511, 447, 1);
    QImage target = source.copy();
    ReferenceFill(target, spot, qRgb(1, 2, 3));
    platform::Surface s;
    s.SelectImage(target);
    QCOMPARE(s.TakeChanges(this), QRegion(0, 0, 511, 447));  // a new image: all of it
    platform::BitBlt(s, offset.x(), offset.y(), 511, 447, source, 0, 0);
    QImage expected = target.copy();
    platform::BitBlt(expected, offset.x(), offset.y(), 511, 447, source, 0, 0);
    QCOMPARE(s.Pixels(), expected);
    const QRegion changed = s.TakeChanges(this);
    QVERIFY(Covers(changed, target, expected));
    if (offset.isNull()) QCOMPARE(changed, spot.isNull() ? QRegion() : QRegion(spot));
    QCOMPARE(s.TakeChanges(this), QRegion());
    QCOMPARE(s.TakeChanges(&changed), QRegion(0, 0, 511, 447));  // another window: all of it
  }

  // The keyed copy, four pixels at a time, against the plain rule for every
  // pixel: a block of any width, clipped or not, the key exact to the bit.
  void keyedCopyMatchesThePlainRule_data() {
    QTest::addColumn<QRect>("block");  // target position and size
    QTest::newRow("stone") << QRect(71, 11, 40, 40);
    QTest::newRow("odd width") << QRect(5, 7, 39, 3);
    QTest::newRow("narrower than four") << QRect(9, 9, 3, 5);
    QTest::newRow("cut at the left") << QRect(-7, 20, 40, 40);
    QTest::newRow("cut at the right") << QRect(90, 60, 40, 40);
  }
  void keyedCopyMatchesThePlainRule() {
    QFETCH(QRect, block);
    QImage src = Noise(60, 60, 11);
    for (int y = 0; y < 60; y += 2)
      for (int x = y % 3; x < 60; x += 3) src.setPixel(x, y, (x + y) % 2 ? qRgb(255, 0, 0) : qRgb(254, 0, 0));
    const QImage dst = Noise(110, 100, 2);
    QImage expected = dst.copy();
    for (int y = 0; y < block.height(); ++y)
      for (int x = 0; x < block.width(); ++x) {
        const QPoint t(block.x() + x, block.y() + y);
        if (expected.rect().contains(t) && (src.pixel(x, y) & 0xFFFFFF) != Rgb(255, 0, 0))
          expected.setPixel(t, src.pixel(x, y));
      }
    QImage plain = dst.copy();
    platform::TransparentBlt(plain, block.x(), block.y(), block.width(), block.height(), src, 0, 0, RGB(255, 0, 0));
    QCOMPARE(plain, expected);
    platform::Surface s;
    s.SelectImage(dst);
    s.TakeChanges(this);
    platform::TransparentBlt(s, block.x(), block.y(), block.width(), block.height(), src, 0, 0, RGB(255, 0, 0));
    QCOMPARE(s.Pixels(), expected);
    QVERIFY(Covers(s.PendingChanges(this), dst, expected));
  }

  // One image copied onto itself behaves as a move: the rows are read before
  // they are overwritten, whichever way the blocks overlap.
  void overlappingCopyInsideOneImage_data() {
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("down") << QPoint(0, 0) << QPoint(0, 40);
    QTest::newRow("up") << QPoint(0, 40) << QPoint(0, 0);
    QTest::newRow("right") << QPoint(0, 0) << QPoint(3, 0);
    QTest::newRow("left and down") << QPoint(5, 0) << QPoint(0, 2);
  }
  void overlappingCopyInsideOneImage() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QImage img = Noise(80, 120, 5);
    const QImage original = img.copy();
    platform::BitBlt(img, to.x(), to.y(), 40, 60, img, from.x(), from.y());
    QImage expected = original.copy();
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 40; ++x) expected.setPixel(to.x() + x, to.y() + y, original.pixel(from.x() + x, from.y() + y));
    QCOMPARE(img, expected);
  }
};

QTEST_MAIN(RenderingTest)
#include "test_rendering.moc"
