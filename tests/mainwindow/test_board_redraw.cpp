// SPDX-License-Identifier: GPL-3.0-or-later
// The board drawn again after a change: only the cells whose stone changed or
// that carry a mark are drawn, and the picture is the one a whole redraw gives,
// at every device pixel ratio.
#include <QRandomGenerator>
#include <QtTest>

#include "board/piece_names.h"
#include "board/position_text.h"
#include "mainwindow/board_renderer.h"

using mainwindow::BoardCells;
using mainwindow::BoardRenderer;

namespace {

const QRgb kBackground = qRgb(10, 20, 30);

// A renderer with its back surface at the ratio, filled with a colour the
// board never has, and the game's own stone pictures (the tests run beside
// them).
struct Drawn {
  BoardRenderer r;
  explicit Drawn(double ratio) {
    r.LoadMetrics("bl1.bmp");
    r.SetRatio(ratio);
    platform::Surface& back = Back();
    back.CreateImage(platform::DevicePixels(511, ratio), platform::DevicePixels(447, ratio));
    back.Image().fill(kBackground);
    r.LoadSprites();
  }
  platform::Surface& Back() { return r.Surfaces[mainwindow::BackSurface]; }
};

BoardCells Empty() {
  BoardCells cells;
  cells.fill(std::nullopt);
  return cells;
}

// The squares of the given cells in device pixels, grid lines included.
QRegion Squares(const BoardRenderer& r, const QList<int>& cells) {
  const mainwindow::DeviceGeometry d = r.Device();
  QRegion region;
  for (int k : cells) {
    region += QRect(d.Left + (k % 8) * d.CellW, d.Top + (k / 8) * d.CellH, d.CellW + d.Line,
                    d.CellH + d.Line);
  }
  return region;
}

}  // namespace

class BoardRedrawTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QVERIFY2(QFile::exists("bl1.bmp"), "run beside the stone pictures"); }

  void matchesAWholeRedraw_data() {
    QTest::addColumn<double>("ratio");
    QTest::addColumn<quint32>("seed");
    for (double ratio : {1.0, 1.5, 2.0, 3.0}) {
      for (quint32 seed : {1u, 2u}) {
        QTest::addRow("ratio %g, seed %u", ratio, seed) << ratio << seed;
      }
    }
  }
  // Steps of one to a dozen changed cells (stones placed, flipped, taken,
  // the corners and edges among them) with marks drawn in between; after
  // each, the picture equals that of a renderer drawing the board whole,
  // and only the changed and marked cells' squares were touched.
  void matchesAWholeRedraw() {
    QFETCH(double, ratio);
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    const std::optional<board::Colour> pieces[] = {std::nullopt, board::Colour::Black, board::Colour::White};
    Drawn step(ratio);
    BoardCells cells = Empty();
    cells[27] = cells[36] = board::Colour::White;
    cells[28] = cells[35] = board::Colour::Black;
    step.r.DrawBoard(step.Back(), cells);
    for (int n = 0; n < 40; ++n) {
      step.Back().TakeChanges(this);
      QList<int> touched;
      for (int marks = random.bounded(3); marks > 0; --marks) {
        const int k = random.bounded(64);
        const board::CellPoint cell{k % 8, k / 8};
        switch (random.bounded(3)) {
          case 0: step.r.DrawHintDot(step.Back(), cell); break;
          case 1: step.r.DrawLastMoveMark(step.Back(), cell); break;
          default: step.r.DrawCellCursor(step.Back(), cell); break;
        }
        touched << k;
      }
      for (int changes = 1 + random.bounded(12); changes > 0; --changes) {
        const int k = n % 4 == 0 ? QList<int>{0, 7, 56, 63, 8, 15}[changes % 6] : random.bounded(64);
        const std::optional<board::Colour> piece = pieces[random.bounded(3)];
        if (cells[k] != piece) touched << k;
        cells[k] = piece;
      }
      step.Back().TakeChanges(this);
      step.r.DrawBoard(step.Back(), cells);

      Drawn whole(ratio);
      whole.r.DrawBoard(whole.Back(), cells);
      QVERIFY2(step.Back().Pixels() == whole.Back().Pixels(), qPrintable(QString("step %1").arg(n)));
      QVERIFY((step.Back().TakeChanges(this) - Squares(step.r, touched)).isEmpty());
    }
  }

  // Whatever else drew over the board, once told, the next drawing is whole.
  void forgottenBoardIsDrawnWhole() {
    Drawn d(1.0);
    BoardCells cells = Empty();
    cells[0] = board::Colour::Black;
    d.r.DrawBoard(d.Back(), cells);
    d.Back().Image().fill(kBackground);
    d.r.ForgetBoard();
    d.Back().TakeChanges(this);
    d.r.DrawBoard(d.Back(), cells);
    Drawn whole(1.0);
    whole.r.DrawBoard(whole.Back(), cells);
    QVERIFY(d.Back().Pixels() == whole.Back().Pixels());
    QVERIFY((Squares(d.r, {0, 63}) - d.Back().TakeChanges(this)).isEmpty());
  }

  // A board drawn at another ratio is drawn whole at the new one.
  void anotherRatioDrawsTheBoardWhole() {
    Drawn d(1.0);
    BoardCells cells = Empty();
    cells[9] = board::Colour::White;
    d.r.DrawBoard(d.Back(), cells);
    d.r.SetRatio(2.0);
    d.r.LoadSprites();
    d.Back().CreateImage(1022, 894);
    d.Back().Image().fill(kBackground);
    d.r.DrawBoard(d.Back(), cells);
    Drawn whole(2.0);
    whole.r.DrawBoard(whole.Back(), cells);
    QVERIFY(d.Back().Pixels() == whole.Back().Pixels());
  }
};

QTEST_MAIN(BoardRedrawTest)
#include "test_board_redraw.moc"
