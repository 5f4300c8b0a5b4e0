#include "mainwindow/board_renderer.h"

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
  // Read as what the files are, bitmaps: left to guess, the reader would
  // load every image plugin to ask it.
  const QImage stone(stoneFile, "BMP");
  Metrics = StoneMetrics::ForStone(stone.width(), stone.height());
}

void BoardRenderer::LoadSprites() {
  if (SpritesLoaded) return;
  const StoneMetrics& m = Metrics;
  Surfaces[SpriteStrip].CreateImage(3 * m.KomaW, m.KomaH);
  // Only the client area's part of the save image is ever written or read,
  // and only once a stone is dragged: its memory is not touched before.
  Surfaces[SaveSurface].CreateUntouchedImage(2 * m.BanW, 2 * m.BanH);
  int offset = 0;
  for (const std::string& name : board::KomaList) {
    if (name == board::kEmpty) continue;
    Surface& load = Surfaces[LoadSurface];
    load.SelectImage(QImage(QString::fromStdString(name) + ".bmp", "BMP"));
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
  platform::DrawRectangle(target, kBoardLeft, kBoardTop, m.BanW + kBoardLeft, m.BanH + kBoardTop,
                          {0, 2}, kBoardGreen);
  Surface& blend = Surfaces[BlendSurface];
  blend.CreateImage(2 * m.KomaW, 3 * m.KomaH);
  platform::BitBlt(blend.Image(), 0, 0, m.KomaW, m.KomaH, target.Pixels(), kBoardLeft + 1,
                   kBoardTop + 1);
  for (int i = 1; i <= 7; ++i) {
    const int x = kBoardLeft + i * m.CellW;
    const int y = kBoardTop + i * m.CellH;
    platform::DrawLine(target, x, kBoardTop, x, m.BanH + kBoardTop, 0);
    platform::DrawLine(target, kBoardLeft, y, m.BanW + kBoardLeft, y, 0);
  }
}

void BoardRenderer::DrawKoma(Surface& target, const Surface& source, const std::string& name,
                             int element) {
  const std::optional<int> index = board::KomaIndex(name);
  if (!index) return;
  const StoneMetrics& m = Metrics;
  const int x = (element % 8) * m.CellW + kBoardLeft + 1;
  const int y = (element / 8) * m.CellH + kBoardTop + 1;
  platform::TransparentBlt(target, x, y, m.KomaW, m.KomaH, source.Pixels(),
                           m.SpriteX[static_cast<size_t>(*index)], 0, kStoneKey);
}

void BoardRenderer::DrawRect(Surface& target, int left, int top, int width, int height,
                             platform::COLORREF fill, int penWidth) {
  platform::DrawRectangle(target, left, top, left + width, top + height,
                          {kTrayOutline, penWidth}, fill);
}

void BoardRenderer::DrawTrayKoma(const QString& myKoma) {
  const StoneMetrics& m = Metrics;
  Surface& back = Surfaces[BackSurface];
  DrawRect(back, m.TrayX, kBoardTop, m.KomaW, m.KomaH, kBoardGreen, 1);
  const int sx = myKoma == QString::fromStdString(board::kWhite) ? m.SpriteX[1] : m.SpriteX[0];
  platform::TransparentBlt(back, m.TrayX, kBoardTop, m.KomaW, m.KomaH,
                           Surfaces[SpriteStrip].Pixels(), sx, 0, kStoneKey);
}

void BoardRenderer::ClearClient(Surface& target, const QRect& rect, int extraHeight) {
  const QRect r(rect.left(), rect.top(), rect.width(), rect.height() + extraHeight);
  platform::DrawRectangle(target, r.left(), r.top(), r.left() + r.width(),
                          r.top() + r.height(), {0, 0}, platform::MenuColor());
}

void BoardRenderer::ReleaseSurfaces() {
  for (Surface& s : Surfaces) s.Release();
}

}  // namespace mainwindow
