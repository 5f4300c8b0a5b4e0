#include "platform/surface.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cstring>

namespace platform {

COLORREF MenuColor() { return FromQRgb(QApplication::palette().color(QPalette::Window).rgb()); }

void Surface::CreateImage(int width, int height) {
  image_ = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
  image_.fill(Qt::black);
}

void Surface::SelectImage(QImage image) {
  image_ = image.convertToFormat(QImage::Format_RGB32);
}

namespace {

// Clips a w x h block copied from (sx, sy) in src to (dx, dy) in dst so that
// it lies inside both; returns false when nothing is left.
bool ClipBlock(const QImage& dst, int& dx, int& dy, int& w, int& h, const QImage& src, int& sx,
               int& sy) {
  if (dst.isNull() || src.isNull()) return false;
  if (dx < 0) { w += dx; sx -= dx; dx = 0; }
  if (dy < 0) { h += dy; sy -= dy; dy = 0; }
  if (sx < 0) { w += sx; dx -= sx; sx = 0; }
  if (sy < 0) { h += sy; dy -= sy; sy = 0; }
  w = std::min({w, dst.width() - dx, src.width() - sx});
  h = std::min({h, dst.height() - dy, src.height() - sy});
  return w > 0 && h > 0;
}

template <typename PixelOp>
void ForEachPixel(QImage& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy,
                  PixelOp op) {
  if (!ClipBlock(dst, dx, dy, w, h, src, sx, sy)) return;
  for (int row = 0; row < h; ++row) {
    const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(sy + row)) + sx;
    QRgb* out = reinterpret_cast<QRgb*>(dst.scanLine(dy + row)) + dx;
    for (int col = 0; col < w; ++col) op(out[col], in[col]);
  }
}

int Blend128(int s, int d) { return (s * 128 + d * 127 + 127) / 255; }

void FillBlock(QImage& dst, int left, int top, int right, int bottom, QRgb color) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, dst.width());
  bottom = std::min(bottom, dst.height());
  for (int y = top; y < bottom; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(dst.scanLine(y));
    std::fill(line + left, line + std::max(left, right), color);
  }
}

}  // namespace

void BitBlt(QImage& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy) {
  if (&dst == &src) {  // overlapping copies inside one image go through a copy
    const QImage copy = src.copy();
    BitBlt(dst, dx, dy, w, h, copy, sx, sy);
    return;
  }
  if (!ClipBlock(dst, dx, dy, w, h, src, sx, sy)) return;
  const size_t rowBytes = static_cast<size_t>(w) * sizeof(QRgb);
  for (int row = 0; row < h; ++row) {
    std::memcpy(reinterpret_cast<QRgb*>(dst.scanLine(dy + row)) + dx,
                reinterpret_cast<const QRgb*>(src.constScanLine(sy + row)) + sx, rowBytes);
  }
}

void TransparentBlt(QImage& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy,
                    COLORREF key) {
  const QRgb k = ToQRgb(key) & 0xFFFFFF;
  ForEachPixel(dst, dx, dy, w, h, src, sx, sy, [k](QRgb& out, QRgb in) {
    if ((in & 0xFFFFFF) != k) out = in | 0xFF000000;
  });
}

void AlphaBlend128(QImage& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy) {
  ForEachPixel(dst, dx, dy, w, h, src, sx, sy, [](QRgb& out, QRgb in) {
    out = qRgb(Blend128(qRed(in), qRed(out)), Blend128(qGreen(in), qGreen(out)),
               Blend128(qBlue(in), qBlue(out)));
  });
}

void DrawRectangle(QImage& dst, int left, int top, int right, int bottom, Pen pen,
                   COLORREF fill) {
  if (dst.isNull()) return;
  FillBlock(dst, left, top, right, bottom, ToQRgb(fill));
  if (pen.width <= 0) return;
  // The pen runs along the border pixels (left .. right-1, top .. bottom-1),
  // `out` pixels outside them and `in` inside.
  const int out = pen.width / 2;
  const int in = pen.width - out - 1;
  const QRgb c = ToQRgb(pen.color);
  FillBlock(dst, left - out, top - out, right + out, top + in + 1, c);
  FillBlock(dst, left - out, bottom - 1 - in, right + out, bottom + out, c);
  FillBlock(dst, left - out, top - out, left + in + 1, bottom + out, c);
  FillBlock(dst, right - 1 - in, top - out, right + out, bottom + out, c);
}

void DrawLine(QImage& dst, int x0, int y0, int x1, int y1, COLORREF color) {
  if (dst.isNull()) return;
  const QRgb c = ToQRgb(color);
  if (x0 == x1) {
    const int step = y1 >= y0 ? 1 : -1;
    for (int y = y0; y != y1; y += step)
      if (x0 >= 0 && x0 < dst.width() && y >= 0 && y < dst.height()) dst.setPixel(x0, y, c);
  } else if (y0 == y1) {
    const int step = x1 >= x0 ? 1 : -1;
    for (int x = x0; x != x1; x += step)
      if (x >= 0 && x < dst.width() && y0 >= 0 && y0 < dst.height()) dst.setPixel(x, y0, c);
  }
}

// The Japanese font the game installs, at a size where the longest clock
// text still fits between the board and the window's right edge.
QFont DefaultSurfaceFont() {
  QFont font(QStringLiteral("IPAMincho"));
  font.setPixelSize(13);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

void DrawText(QImage& dst, int x, int y, const QString& text) {
  if (dst.isNull()) return;
  QPainter painter(&dst);
  const QFont font = DefaultSurfaceFont();
  painter.setFont(font);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  const QFontMetrics metrics(font);
  const QRect box(x, y, metrics.horizontalAdvance(text), metrics.height());
  painter.fillRect(box, Qt::white);
  painter.setPen(Qt::black);
  painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

}  // namespace platform
