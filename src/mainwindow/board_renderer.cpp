#include "mainwindow/board_renderer.h"

#include <QFontMetrics>
#include <QImage>
#include <cmath>

#include "board/position.h"

namespace mainwindow {

using platform::Surface;

int RoundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

StoneMetrics StoneMetrics::ForStone(int width, int height) {
  StoneMetrics m;
  m.KomaW = width;
  m.KomaH = height;
  m.CellW = width + 3;
  m.CellH = height + 3;
  m.BanW = 8 * m.CellW;
  m.BanH = 8 * m.CellH;
  for (int i = 0; i <= 12; ++i) m.SpriteX[i] = i * width;
  m.TrayX = RoundHalfEven(width / 2.0 + m.BanW + kBoardLeft);
  return m;
}

void BoardRenderer::LoadMetrics(const QString& stoneFile) {
  const QImage stone(stoneFile);
  Metrics = StoneMetrics::ForStone(stone.width(), stone.height());
}

void BoardRenderer::LoadSprites() {
  if (SpritesLoaded) return;
  const StoneMetrics& m = Metrics;
  Surfaces[SpriteStrip].CreateImage(3 * m.KomaW, m.KomaH);
  Surfaces[SaveSurface].CreateImage(2 * m.BanW, 2 * m.BanH);
  int offset = 0;
  for (const std::string& name : board::KomaList) {
    if (name == board::kEmpty) continue;
    Surface& load = Surfaces[LoadSurface];
    load.SelectImage(QImage(QString::fromStdString(name) + ".bmp"));
    if (load.HasImage()) {
      platform::BitBlt(Surfaces[SpriteStrip].Image(), offset, 0, m.KomaW, m.KomaH, load.Image(), 0, 0);
    }
    load.Release();
    offset += m.KomaW;
  }
  SpritesLoaded = true;
}

void BoardRenderer::MakeBan(Surface& target) {
  const StoneMetrics& m = Metrics;
  QImage& img = target.Image();
  platform::DrawRectangle(img, kBoardLeft, kBoardTop, m.BanW + kBoardLeft, m.BanH + kBoardTop,
                          {0, 2}, kBoardGreen);
  Surface& blend = Surfaces[BlendSurface];
  blend.CreateImage(2 * m.KomaW, 3 * m.KomaH);
  platform::BitBlt(blend.Image(), 0, 0, m.KomaW, m.KomaH, img, kBoardLeft + 1, kBoardTop + 1);
  for (int i = 1; i <= 7; ++i) {
    const int x = kBoardLeft + i * m.CellW;
    const int y = kBoardTop + i * m.CellH;
    platform::DrawLine(img, x, kBoardTop, x, m.BanH + kBoardTop, 0);
    platform::DrawLine(img, kBoardLeft, y, m.BanW + kBoardLeft, y, 0);
  }
}

void BoardRenderer::DrawKoma(Surface& target, const Surface& source, const std::string& name,
                             int element) {
  const std::optional<int> index = board::KomaIndex(name);
  if (!index) return;
  const StoneMetrics& m = Metrics;
  const int x = (element % 8) * m.CellW + kBoardLeft + 1;
  const int y = (element / 8) * m.CellH + kBoardTop + 1;
  platform::TransparentBlt(target.Image(), x, y, m.KomaW, m.KomaH, source.Image(), m.SpriteX[static_cast<size_t>(*index)],
                           0, kStoneKey);
}

void BoardRenderer::DrawRect(Surface& target, int left, int top, int width, int height,
                             platform::COLORREF fill, int penWidth) {
  platform::DrawRectangle(target.Image(), left, top, left + width, top + height,
                          {kTrayOutline, penWidth}, fill);
}

void BoardRenderer::DrawTrayKoma(const QString& myKoma) {
  const StoneMetrics& m = Metrics;
  Surface& back = Surfaces[BackSurface];
  DrawRect(back, m.TrayX, kBoardTop, m.KomaW, m.KomaH, kBoardGreen, 1);
  const int sx = myKoma == QString::fromStdString(board::kWhite) ? m.SpriteX[1] : m.SpriteX[0];
  platform::TransparentBlt(back.Image(), m.TrayX, kBoardTop, m.KomaW, m.KomaH,
                           Surfaces[SpriteStrip].Image(), sx, 0, kStoneKey);
}

void BoardRenderer::ClearClient(Surface& target, const QRect& rect, int extraHeight) {
  const QRect r(rect.left(), rect.top(), rect.width(), rect.height() + extraHeight);
  platform::DrawRectangle(target.Image(), r.left(), r.top(), r.left() + r.width(),
                          r.top() + r.height(), {0, 0}, platform::MenuColor());
}

void BoardRenderer::ReleaseSurfaces() {
  for (Surface& s : Surfaces) s.Release();
}

namespace {

// The mark's size: about a fifth of a stone, never less than two pixels.
int MarkSize(int komaW) { return std::max(2, RoundHalfEven(komaW / 5.0)); }

}  // namespace

void BoardRenderer::DrawHintDot(Surface& target, board::CellPoint cell) {
  QImage& img = target.Image();
  if (img.isNull()) return;
  const StoneMetrics& m = Metrics;
  // Centred on the stone's square, one pixel in from the cell's corner.
  const double cx = cell.x * m.CellW + kBoardLeft + 1 + m.KomaW / 2.0;
  const double cy = cell.y * m.CellH + kBoardTop + 1 + m.KomaH / 2.0;
  const double r = MarkSize(m.KomaW) / 2.0;
  const QRgb colour = platform::ToQRgb(kHintDot);
  for (int y = static_cast<int>(std::floor(cy - r)); y <= static_cast<int>(std::ceil(cy + r));
       ++y) {
    for (int x = static_cast<int>(std::floor(cx - r)); x <= static_cast<int>(std::ceil(cx + r));
         ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      if (dx * dx + dy * dy <= r * r && img.rect().contains(x, y)) img.setPixel(x, y, colour);
    }
  }
}

void BoardRenderer::DrawLastMoveMark(Surface& target, board::CellPoint cell) {
  const StoneMetrics& m = Metrics;
  const int size = MarkSize(m.KomaW);
  const int left = cell.x * m.CellW + kBoardLeft + 1 + (m.KomaW - size) / 2;
  const int top = cell.y * m.CellH + kBoardTop + 1 + (m.KomaH - size) / 2;
  platform::DrawRectangle(target.Image(), left, top, left + size, top + size, {0, 0},
                          kLastMoveMark);
}

void BoardRenderer::DrawCellCursor(Surface& target, board::CellPoint cell) {
  const StoneMetrics& m = Metrics;
  // The inside of the cell, clear of the grid lines and the board's outline.
  const int left = cell.x * m.CellW + kBoardLeft + 1;
  const int top = cell.y * m.CellH + kBoardTop + 1;
  const int right = left + m.CellW - 2, bottom = top + m.CellH - 2;
  QImage& img = target.Image();
  for (int i = 0; i < 2; ++i) {
    platform::DrawLine(img, left, top + i, right, top + i, kCellCursor);
    platform::DrawLine(img, left, bottom - 1 - i, right, bottom - 1 - i, kCellCursor);
    platform::DrawLine(img, left + i, top, left + i, bottom, kCellCursor);
    platform::DrawLine(img, right - 1 - i, top, right - 1 - i, bottom, kCellCursor);
  }
}

void BoardRenderer::DrawCounts(Surface& target, std::optional<board::StoneCounts> counts) {
  QImage& img = target.Image();
  if (img.isNull()) return;
  const StoneMetrics& m = Metrics;
  const QFontMetrics font(platform::DefaultSurfaceFont());
  const int left = m.BanW + 75;
  // Two lines above the clocks, at their spacing.
  const int tops[2] = {m.BanH - 155, m.BanH - 123};
  const int width = font.horizontalAdvance(QString::fromUtf8("黒 8888"));
  for (int top : tops) {
    platform::DrawRectangle(img, left, top, left + width, top + font.height(), {0, 0},
                            platform::MenuColor());
  }
  if (!counts) return;
  platform::DrawText(img, left, tops[0], QString::fromUtf8("黒 ") + QString::number(counts->black));
  platform::DrawText(img, left, tops[1], QString::fromUtf8("白 ") + QString::number(counts->white));
}

}  // namespace mainwindow
