// Pixel tests of the board drawing: geometry, the transparent key, the tray.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "board/position.h"
#include "mainwindow/board_renderer.h"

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
                   board::KomaList[(*codes)[k]], static_cast<int>(k));
  }
};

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
    r.DrawKoma(r.Surfaces[mainwindow::BackSurface], r.Surfaces[mainwindow::SpriteStrip], "bl1", 0);
    r.DrawTrayKoma("bl1");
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
    f.r.DrawTrayKoma(myKoma);
    const QImage& img = f.Back();
    QCOMPARE(At(img, 434 + 20, 10 + 20), centre);
    QCOMPARE(At(img, 434, 30), Rgb(4, 0, 0));   // outline, colour value 4
    QCOMPARE(At(img, 434 + 2, 12), Rgb(0, 128, 0));  // green where the image is red
    QCOMPARE(At(img, 434 + 45, 30), Rgb(10, 20, 30));
  }

  void redrawingTheBoardLeavesTrayAndClockAreaAlone() {
    Fixture f(40, 40, qRgb(0, 0, 0));
    f.r.DrawTrayKoma("wh2");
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
};

QTEST_MAIN(RenderingTest)
#include "test_rendering.moc"
