// SPDX-License-Identifier: GPL-3.0-or-later
// The board drawn for screens with more than one device pixel to a pixel:
// one pitch and one line width in whole device pixels, stones and text at
// the screen's own resolution. Uses the game's own stone pictures from the
// working directory.
#include <QtTest>

#include <tuple>
#include <cmath>
#include <set>
#include <vector>

#include "mainwindow/board_renderer.h"

using mainwindow::BoardRenderer;
using mainwindow::BackSurface;
using mainwindow::SpriteStrip;

namespace {

QRgb At(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }
const QRgb kGreen = qRgb(0, 128, 0) & 0xFFFFFF;
const QRgb kBlack = 0;
const QRgb kKey = qRgb(255, 0, 0) & 0xFFFFFF;

int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

struct Run {
  int start, length;
};

// The runs of `colour` along a row (or a column) of the image.
std::vector<Run> Runs(const QImage& img, int fixed, bool row, QRgb colour) {
  std::vector<Run> runs;
  const int n = row ? img.width() : img.height();
  for (int i = 0; i < n; ++i) {
    const QRgb p = row ? At(img, i, fixed) : At(img, fixed, i);
    if (p != colour) continue;
    if (!runs.empty() && runs.back().start + runs.back().length == i) {
      ++runs.back().length;
    } else {
      runs.push_back({i, 1});
    }
  }
  return runs;
}

// A renderer for a window of 511 x 447 at the ratio, with the game's stones.
struct Board {
  BoardRenderer r;
  explicit Board(double ratio) {
    r.LoadMetrics("bl1.bmp");
    r.SetRatio(ratio);
    platform::Surface& back = r.Surfaces[BackSurface];
    const QRect pixels = back.ToDevice(QRect(0, 0, 511, 447));
    back.CreateImage(pixels.width(), pixels.height());
    r.ClearClient(back, QRect(0, 0, 511, 447), 10);
    r.LoadSprites();
    r.MakeBan(back);
  }
  const QImage& Back() const { return r.Surfaces[BackSurface].Pixels(); }
  // The stone's block in the back surface.
  QImage StoneAt(int element) const {
    const auto d = r.Device();
    return Back().copy(d.StoneX(element % 8), d.StoneY(element / 8), d.KomaW, d.KomaH);
  }
};

// Every aligned k x k block of one colour: the mark of a picture enlarged k
// times pixel by pixel.
bool BlocksUniform(const QImage& img, int k) {
  for (int y = 0; y + k <= img.height(); y += k)
    for (int x = 0; x + k <= img.width(); x += k)
      for (int j = 0; j < k; ++j)
        for (int i = 0; i < k; ++i)
          if (At(img, x + i, y + j) != At(img, x, y)) return false;
  return true;
}

size_t DistinctColours(const QImage& img, QRgb except) {
  std::set<QRgb> colours;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (At(img, x, y) != except) colours.insert(At(img, x, y));
  return colours.size();
}

}  // namespace

class ScaledBoardTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY2(QFile::exists("bl1.bmp"), "the game's stone pictures beside the tests");
    QCOMPARE(QImage("bl1.bmp").width(), 40);
  }

  void ratios_data() {
    QTest::addColumn<double>("ratio");
    QTest::newRow("0.5") << 0.5;
    QTest::newRow("1") << 1.0;
    QTest::newRow("1.25") << 1.25;
    QTest::newRow("1.5") << 1.5;
    QTest::newRow("1.75") << 1.75;
    QTest::newRow("2") << 2.0;
    QTest::newRow("3") << 3.0;
  }

  // Along a row through the empty top row of cells and a column through the
  // empty left column: the outline, then seven lines one pitch apart, all of
  // one whole width, and nothing but green between them.
  void gridHasOnePitchAndOneLineWidth_data() { ratios_data(); }
  void gridHasOnePitchAndOneLineWidth() {
    QFETCH(double, ratio);
    Board b(ratio);
    const int pitch = Round(43 * ratio), line = std::max(1, Round(ratio));
    const int outline = std::max(1, Round(2 * ratio));
    const int left = Round(70 * ratio), top = Round(10 * ratio);
    for (const bool row : {true, false}) {
      const int across = (row ? top : left) + pitch / 2;
      const std::vector<Run> runs = Runs(b.Back(), across, row, kBlack);
      QCOMPARE(runs.size(), size_t(9));
      const int origin = row ? left : top;
      for (int i = 1; i <= 7; ++i) {
        QCOMPARE(runs[i].start, origin + i * pitch);
        QCOMPARE(runs[i].length, line);
        // Green from the line's end to the next line (or the outline).
        for (int p = runs[i].start + line; p < runs[i + 1].start; ++p)
          QCOMPARE(row ? At(b.Back(), p, across) : At(b.Back(), across, p), kGreen);
      }
      // The outline is centred on the board's edge, one width on both sides.
      QCOMPARE(runs[0].length, outline);
      QCOMPARE(runs[8].length, outline);
      QCOMPARE(runs[0].start, origin - outline / 2);
      QCOMPARE(runs[8].start + runs[8].length, origin + 8 * pitch + outline / 2);
      // Whole device pixels cost the board at most half a pixel a cell.
      QVERIFY(std::abs(8 * pitch - 344 * ratio) <= 4);
    }
  }

  // Each stone is a picture painted for its size: where the game has one of
  // exactly that size it is copied unchanged, keyed over the board; in any
  // case it has the detail of its size, not enlarged 1x pixels.
  void stonesHaveTheScreensResolution_data() {
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QString>("picture");  // of exactly the device size, if any
    QTest::newRow("0.5") << 0.5 << "";
    QTest::newRow("1") << 1.0 << "bl1.bmp";
    QTest::newRow("1.25") << 1.25 << "";
    QTest::newRow("1.5") << 1.5 << "bl1@1.5x.bmp";
    QTest::newRow("1.75") << 1.75 << "";
    QTest::newRow("2") << 2.0 << "bl1@2x.bmp";
    QTest::newRow("3") << 3.0 << "bl1@3x.bmp";
  }
  void stonesHaveTheScreensResolution() {
    QFETCH(double, ratio);
    QFETCH(QString, picture);
    Board b(ratio);
    b.r.DrawKoma(b.r.Surfaces[BackSurface], b.r.Surfaces[SpriteStrip], board::Colour::Black, 27);
    const QImage stone = b.StoneAt(27);
    const int size = Round(40 * ratio);
    QCOMPARE(stone.size(), QSize(size, size));
    if (!picture.isEmpty()) {
      const QImage expected(picture);
      QCOMPARE(expected.size(), stone.size());
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          const QRgb p = At(expected, x, y);
          QCOMPARE(At(stone, x, y), p == kKey ? kGreen : p);
        }
    }
    // A disc of the scaled radius (19 pixels at 1x), edge and all in device
    // pixels; no key-coloured or reddish fringe where it was brought to size.
    int inside = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const QRgb p = At(stone, x, y);
        if (p == kGreen) continue;
        ++inside;
        QVERIFY2(qRed(p) <= qGreen(p) + 24 && qRed(p) <= qBlue(p) + 24, "no red in the stone");
      }
    const double disc = M_PI * (19 * ratio) * (19 * ratio);
    QVERIFY2(std::abs(inside - disc) < 0.03 * disc + 4 * 19 * ratio, qPrintable(QString::number(inside)));
    // Not the 1x pixels enlarged: most of the stone's pixels differ from
    // the 1x picture's nearest pixel, and there are more colours than it has.
    const QImage oneX = QImage("bl1.bmp").convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const QRgb p = At(oneX, static_cast<int>(x / ratio), static_cast<int>(y / ratio));
        differing += At(stone, x, y) != (p == kKey ? kGreen : p);
      }
    if (ratio > 1.0) {
      QVERIFY2(differing > inside / 2, qPrintable(QString::number(differing)));
      QVERIFY(DistinctColours(stone, kGreen) > DistinctColours(oneX, kKey));
    }
    if (ratio == 2.0 || ratio == 3.0) QVERIFY(!BlocksUniform(stone, static_cast<int>(ratio)));
  }

  // The tray square at the scaled place and size, its outline one grid line
  // wide, the stone over it of the same resolution as on the board.
  void trayIsDrawnInDevicePixels_data() { ratios_data(); }
  void trayIsDrawnInDevicePixels() {
    QFETCH(double, ratio);
    Board b(ratio);
    b.r.DrawTrayKoma(board::Colour::White);
    const int x = Round(b.r.Metrics.TrayX * ratio), y = Round(10 * ratio);
    const int size = Round(40 * ratio), line = std::max(1, Round(ratio));
    const QRgb outline = qRgb(4, 0, 0) & 0xFFFFFF;
    // Through the middle of the square the stone's key margin lets the
    // outline show on both sides.
    const std::vector<Run> across = Runs(b.Back(), y + size / 2, true, outline);
    QCOMPARE(across.size(), size_t(2));
    QCOMPARE(across[0].length, line);
    QCOMPARE(across[1].length, line);
    QCOMPARE(across[0].start, x - line / 2);
    QCOMPARE(across[1].start + across[1].length, x + size + line / 2);
    // The white stone at the middle, as it is on the board.
    b.r.DrawKoma(b.r.Surfaces[BackSurface], b.r.Surfaces[SpriteStrip], board::Colour::White, 0);
    const QImage onBoard = b.StoneAt(0);
    for (int j = size / 4; j < 3 * size / 4; ++j)
      for (int i = size / 4; i < 3 * size / 4; ++i) QCOMPARE(At(b.Back(), x + i, y + j), At(onBoard, i, j));
  }

  // The hint dot, the last-move mark and the cell cursor sit on their cell's
  // stone square at every ratio: centred on it, the hint two fifths of a
  // stone across and the last-move mark a fifth, and the cursor inside the
  // cell's grid lines.
  void marksSitOnTheirCell_data() { ratios_data(); }
  void marksSitOnTheirCell() {
    QFETCH(double, ratio);
    Board b(ratio);
    platform::Surface& back = b.r.Surfaces[BackSurface];
    const auto d = b.r.Device();
    const board::CellPoint hint{5, 2}, last{2, 6}, cursor{6, 6};
    b.r.DrawHintDot(back, hint);
    b.r.DrawKoma(back, b.r.Surfaces[SpriteStrip], board::Colour::Black, last.y * 8 + last.x);
    b.r.DrawLastMoveMark(back, last);
    b.r.DrawCellCursor(back, cursor);
    const QRgb dot = platform::ToQRgb(mainwindow::kHintDot) & 0xFFFFFF;
    const QRgb mark = platform::ToQRgb(mainwindow::kLastMoveMark) & 0xFFFFFF;
    const QRgb frame = platform::ToQRgb(mainwindow::kCellCursor) & 0xFFFFFF;
    const auto runThroughMiddle = [&](board::CellPoint c, QRgb colour) {
      const int cy = d.StoneY(c.y) + d.KomaH / 2;
      for (const Run& run : Runs(b.Back(), cy, true, colour)) {
        if (run.start >= d.StoneX(c.x) && run.start < d.StoneX(c.x) + d.KomaW) return run;
      }
      return Run{-1, 0};
    };
    const int fifth = std::max(2, Round(d.KomaW / 5.0));
    const int twoFifths = std::max(3, Round(d.KomaW * 2 / 5.0));
    for (const auto& [cell, colour, size] :
         {std::tuple{hint, dot, twoFifths}, std::tuple{last, mark, fifth}}) {
      const Run run = runThroughMiddle(cell, colour);
      QVERIFY2(run.start >= 0, "the mark is on its cell");
      QVERIFY(std::abs(run.length - size) <= 1);
      const double centre = run.start + run.length / 2.0;
      QVERIFY(std::abs(centre - (d.StoneX(cell.x) + d.KomaW / 2.0)) <= 1.0);
    }
    // The cursor's frame: two bars across the middle row, inside the cell.
    const std::vector<Run> bars = Runs(b.Back(), d.StoneY(cursor.y) + d.KomaH / 2, true, frame);
    QCOMPARE(bars.size(), size_t(2));
    QCOMPARE(bars[0].start, d.StoneX(cursor.x));
    QCOMPARE(bars[0].length, bars[1].length);
    QVERIFY(bars[1].start + bars[1].length <= d.StoneX(cursor.x) + d.CellW - d.Line);
  }

  // Clock text is rendered afresh at the ratio: black on white only, glyphs
  // as many times as tall, and at 2 not the 1x text enlarged.
  void textIsRenderedAtTheRatio_data() { ratios_data(); }
  void textIsRenderedAtTheRatio() {
    QFETCH(double, ratio);
    const QString text = QString::fromUtf8("相手 0h01m23s");
    auto render = [&](double r) {
      platform::Surface s;
      s.SetRatio(r);
      s.CreateImage(Round(200 * r), Round(40 * r));
      s.UntrackedImage().fill(qRgb(0, 0, 255));
      platform::DrawText(s, 10, 10, text);
      return s.Pixels().copy();
    };
    const QImage one = render(1.0), scaled = render(ratio);
    // Ink bounds.
    auto ink = [](const QImage& img) {
      QRect box;
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
          if (At(img, x, y) == kBlack) box |= QRect(x, y, 1, 1);
      return box;
    };
    const QRect inkOne = ink(one), inkScaled = ink(scaled);
    QVERIFY(!inkOne.isEmpty());
    QVERIFY2(std::abs(inkScaled.height() - inkOne.height() * ratio) <= 2 * ratio,
             qPrintable(QStringLiteral("%1 vs %2").arg(inkScaled.height()).arg(inkOne.height())));
    QVERIFY(std::abs(inkScaled.left() - Round(10 * ratio)) <= 2 * ratio);
    for (int y = 0; y < scaled.height(); ++y)
      for (int x = 0; x < scaled.width(); ++x) {
        const QRgb p = At(scaled, x, y);
        QVERIFY(p == kBlack || p == 0xFFFFFF || p == 0x0000FF);
      }
    if (ratio == 2.0 || ratio == 3.0) {
      const int k = static_cast<int>(ratio);
      QVERIFY(!BlocksUniform(scaled.copy(QRect(inkScaled.topLeft() / k * k, inkScaled.size())), k));
    }
  }

  // The surfaces' ratio maps the game's rectangles outward onto device pixels.
  void deviceRectangles_data() {
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QRect>("logical");
    QTest::addColumn<QRect>("device");
    QTest::newRow("1") << 1.0 << QRect(3, 5, 7, 9) << QRect(3, 5, 7, 9);
    QTest::newRow("1.5 odd") << 1.5 << QRect(3, 5, 7, 9) << QRect(4, 7, 11, 14);
    QTest::newRow("1.5 even") << 1.5 << QRect(0, 0, 511, 447) << QRect(0, 0, 767, 671);
    QTest::newRow("2") << 2.0 << QRect(3, 5, 7, 9) << QRect(6, 10, 14, 18);
  }
  void deviceRectangles() {
    QFETCH(double, ratio);
    QFETCH(QRect, logical);
    QFETCH(QRect, device);
    QCOMPARE(platform::DeviceRect(logical, ratio), device);
    QVERIFY(platform::LogicalRect(device, ratio).contains(logical));
  }

  // Brought to a size, a keyed picture keeps a hard edge: no pixel between
  // key and picture, however the size divides.
  void scaledKeyedPictureHasNoFringe_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("down by 4/3") << 60;
    QTest::newRow("down by 8/7") << 70;
    QTest::newRow("same") << 80;
    QTest::newRow("up") << 100;
  }
  void scaledKeyedPictureHasNoFringe() {
    QFETCH(int, size);
    QImage src(80, 80, QImage::Format_RGB32);
    src.fill(qRgb(255, 0, 0));
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 80; ++x)
        if ((x - 39.5) * (x - 39.5) + (y - 39.5) * (y - 39.5) < 38 * 38) src.setPixel(x, y, qRgb(250, 250, 250));
    const QImage out = platform::ScaleKeyed(src, size, size, platform::RGB(255, 0, 0));
    QCOMPARE(out.size(), QSize(size, size));
    int disc = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const QRgb p = At(out, x, y);
        QVERIFY(p == kKey || p == (qRgb(250, 250, 250) & 0xFFFFFF));
        disc += p != kKey;
      }
    const double expected = M_PI * (38.0 * size / 80) * (38.0 * size / 80);
    QVERIFY(std::abs(disc - expected) < 0.04 * expected);
  }
};

QTEST_MAIN(ScaledBoardTest)
#include "test_scaled_board.moc"
