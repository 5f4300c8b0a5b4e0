// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/surface.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace platform {

COLORREF MenuColor() { return FromQRgb(QApplication::palette().color(QPalette::Window).rgb()); }

int DevicePixels(int logical, double ratio) {
  return static_cast<int>(std::nearbyint(logical * ratio));
}

namespace {

// A product that should be whole but came out a hair off is taken as whole.
constexpr double kSlack = 1e-9;
int Floor(double v) { return static_cast<int>(std::floor(v + kSlack)); }
int Ceil(double v) { return static_cast<int>(std::ceil(v - kSlack)); }

}  // namespace

QRect DeviceRect(const QRect& logical, double ratio) {
  if (ratio == 1.0 || logical.isEmpty()) return logical;
  const int left = Floor(logical.x() * ratio), top = Floor(logical.y() * ratio);
  const int right = Ceil((logical.x() + logical.width()) * ratio);
  const int bottom = Ceil((logical.y() + logical.height()) * ratio);
  return QRect(left, top, right - left, bottom - top);
}

QRect LogicalRect(const QRect& device, double ratio) {
  if (ratio == 1.0 || device.isEmpty()) return device;
  const int left = Floor(device.x() / ratio), top = Floor(device.y() / ratio);
  const int right = Ceil((device.x() + device.width()) / ratio);
  const int bottom = Ceil((device.y() + device.height()) / ratio);
  return QRect(left, top, right - left, bottom - top);
}

void Surface::CreateImage(int width, int height) {
  image_ = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
  image_.fill(Qt::black);
  MarkAllChanged();
}

void Surface::CreateUntouchedImage(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == 0 || height == 0) {
    CreateImage(width, height);
    return;
  }
  const qsizetype stride = static_cast<qsizetype>(width) * 4;
  // calloc hands out large blocks as fresh zero pages of the system.
  void* bits = std::calloc(static_cast<size_t>(stride) * static_cast<size_t>(height), 1);
  image_ = QImage(static_cast<uchar*>(bits), width, height, stride, QImage::Format_RGB32, std::free, bits);
  MarkAllChanged();
}

void Surface::SelectImage(QImage image) {
  image_ = image.convertToFormat(QImage::Format_RGB32);
  MarkAllChanged();
}

const Surface::Record* Surface::Find(const void* consumer) const {
  for (const Record& r : records_)
    if (r.consumer == consumer && consumer != nullptr) return &r;
  return nullptr;
}

QRegion Surface::PendingChanges(const void* consumer) const {
  const Record* r = Find(consumer);
  if (r == nullptr || r->all) return QRegion(image_.rect());
  return r->changed;
}

QRegion Surface::TakeChanges(const void* consumer) {
  QRegion taken = PendingChanges(consumer);
  Record* r = const_cast<Record*>(Find(consumer));
  if (r == nullptr) {
    r = records_[0].lastTaken <= records_[1].lastTaken ? &records_[0] : &records_[1];
    r->consumer = consumer;
  }
  r->changed = QRegion();
  r->all = false;
  r->lastTaken = ++takes_;
  return taken;
}

void Surface::MarkChanged(const QRect& rect) {
  const QRect clipped = rect & image_.rect();
  if (clipped.isEmpty()) return;
  for (Record& r : records_)
    if (!r.all) r.changed += clipped;
}

void Surface::MarkAllChanged() {
  for (Record& r : records_) {
    r.all = true;
    r.changed = QRegion();
  }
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

// Row access taken once per operation: bits() detaches, scanLine() would
// check for that on every row.
struct Rows {
  uchar* bits;
  qsizetype stride;
  QRgb* operator[](int y) const { return reinterpret_cast<QRgb*>(bits + y * stride); }
};
struct ConstRows {
  const uchar* bits;
  qsizetype stride;
  const QRgb* operator[](int y) const { return reinterpret_cast<const QRgb*>(bits + y * stride); }
};
Rows RowsOf(QImage& img) { return {img.bits(), img.bytesPerLine()}; }
ConstRows ConstRowsOf(const QImage& img) { return {img.constBits(), img.bytesPerLine()}; }

// Returns the clipped destination block, empty when nothing was drawn.
template <typename PixelOp>
QRect ForEachPixel(QImage& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy,
                   PixelOp op) {
  if (!ClipBlock(dst, dx, dy, w, h, src, sx, sy)) return {};
  const ConstRows in = ConstRowsOf(src);
  const Rows out = RowsOf(dst);
  for (int row = 0; row < h; ++row) {
    const QRgb* s = in[sy + row] + sx;
    QRgb* d = out[dy + row] + dx;
    for (int col = 0; col < w; ++col) op(d[col], s[col]);
  }
  return QRect(dx, dy, w, h);
}

// A select rather than a branch: the stone images' edges would make a
// branch a poor guess on every other pixel.
QRgb Keyed(QRgb in, QRgb out, QRgb key) { return (in & 0xFFFFFF) != key ? in | 0xFF000000 : out; }

int Blend128(int s, int d) { return (s * 128 + d * 127 + 127) / 255; }

QRgb BlendPixel(QRgb in, QRgb out) {
  return qRgb(Blend128(qRed(in), qRed(out)), Blend128(qGreen(in), qGreen(out)),
              Blend128(qBlue(in), qBlue(out)));
}

// One row is filled pixel by pixel, every further row is a copy of it; a
// block only a few pixels wide (a vertical line, an outline's side) is
// written directly, where a copy per row would cost more than the pixels.
QRect FillBlock(const Rows& rows, int width, int height, int left, int top, int right, int bottom,
                QRgb color) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width);
  bottom = std::min(bottom, height);
  if (left >= right || top >= bottom) return {};
  const int n = right - left;
  if (n <= 8) {
    for (int y = top; y < bottom; ++y) std::fill_n(rows[y] + left, n, color);
  } else {
    QRgb* first = rows[top] + left;
    std::fill_n(first, n, color);
    for (int y = top + 1; y < bottom; ++y) std::memcpy(rows[y] + left, first, n * sizeof(QRgb));
  }
  return QRect(left, top, n, bottom - top);
}

QRect CopyBlock(QImage& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy) {
  if (!ClipBlock(dst, dx, dy, w, h, src, sx, sy)) return {};
  const size_t rowBytes = static_cast<size_t>(w) * sizeof(QRgb);
  const Rows out = RowsOf(dst);
  if (&dst == &src) {
    // Overlapping blocks of one image: rows in the order that reads each
    // before it is overwritten, each row as a move.
    if (dy <= sy) {
      for (int row = 0; row < h; ++row) std::memmove(out[dy + row] + dx, out[sy + row] + sx, rowBytes);
    } else {
      for (int row = h - 1; row >= 0; --row) std::memmove(out[dy + row] + dx, out[sy + row] + sx, rowBytes);
    }
    return QRect(dx, dy, w, h);
  }
  const ConstRows in = ConstRowsOf(src);
  for (int row = 0; row < h; ++row) std::memcpy(out[dy + row] + dx, in[sy + row] + sx, rowBytes);
  return QRect(dx, dy, w, h);
}

// Index of the first pixel in which a and b differ, n if none; four pixels
// at a time where the processor has SSE2 (every x86-64 one does).
int FirstDifference(const QRgb* a, const QRgb* b, int n) {
  int i = 0;
#ifdef __SSE2__
  for (; i + 4 <= n; i += 4) {
    const __m128i eq = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
    const int mask = _mm_movemask_epi8(eq);
    if (mask != 0xFFFF) return i + __builtin_ctz(~mask & 0xFFFF) / 4;
  }
#endif
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// One past the last pixel in which a and b differ, 0 if none.
int EndOfDifference(const QRgb* a, const QRgb* b, int n) {
  int i = n;
#ifdef __SSE2__
  for (; i >= 4; i -= 4) {
    const __m128i eq =
        _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i - 4)),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i - 4)));
    const int mask = _mm_movemask_epi8(eq);
    if (mask != 0xFFFF) return i - 4 + (31 - __builtin_clz(~mask & 0xFFFF)) / 4 + 1;
  }
#endif
  while (i > 0 && a[i - 1] == b[i - 1]) --i;
  return i;
}

// Gathers the changed span of each row into rectangles: a row whose span
// meets the one above joins its rectangle.
class ChangedSpans {
 public:
  void Add(int y, int x0, int x1) {
    if (open_ && y == current_.bottom() + 1 && x0 <= current_.right() + 1 && x1 >= current_.left()) {
      current_ = QRect(QPoint(std::min(x0, current_.left()), current_.top()),
                       QPoint(std::max(x1 - 1, current_.right()), y));
      return;
    }
    Flush();
    current_ = QRect(x0, y, x1 - x0, 1);
    open_ = true;
  }
  void Flush() {
    if (open_) region_ += current_;
    open_ = false;
  }
  const QRegion& Region() {
    Flush();
    return region_;
  }

 private:
  QRegion region_;
  QRect current_;
  bool open_ = false;
};

}  // namespace

void BitBlt(QImage& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy) {
  CopyBlock(dst, dx, dy, w, h, src, sx, sy);
}

QRegion CopyChangedPixels(QImage& dst, int dx, int dy, int w, int h, const QImage& src, int sx,
                          int sy) {
  if (&dst == &src) return QRegion(CopyBlock(dst, dx, dy, w, h, src, sx, sy));
  if (!ClipBlock(dst, dx, dy, w, h, src, sx, sy)) return {};
  const Rows out = RowsOf(dst);
  const ConstRows in = ConstRowsOf(src);
  const size_t rowBytes = static_cast<size_t>(w) * sizeof(QRgb);
  ChangedSpans spans;
  for (int row = 0; row < h; ++row) {
    QRgb* d = out[dy + row] + dx;
    const QRgb* s = in[sy + row] + sx;
    if (std::memcmp(d, s, rowBytes) == 0) continue;
    const int first = FirstDifference(d, s, w);
    const int end = EndOfDifference(d, s, w);
    std::memcpy(d + first, s + first, static_cast<size_t>(end - first) * sizeof(QRgb));
    spans.Add(dy + row, dx + first, dx + end);
  }
  return spans.Region();
}

void BitBlt(Surface& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy) {
  const QRegion changed = CopyChangedPixels(dst.UntrackedImage(), dx, dy, w, h, src, sx, sy);
  for (const QRect& r : changed) dst.MarkChanged(r);
}

namespace {

// The keyed copy of one block, four pixels at a time where possible.
QRect KeyedCopy(QImage& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy,
                COLORREF key) {
  const QRgb k = ToQRgb(key) & 0xFFFFFF;
#ifdef __SSE2__
  if (!ClipBlock(dst, dx, dy, w, h, src, sx, sy)) return {};
  const ConstRows in = ConstRowsOf(src);
  const Rows out = RowsOf(dst);
  const __m128i rgb = _mm_set1_epi32(0xFFFFFF), alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u)),
                keys = _mm_set1_epi32(static_cast<int>(k));
  for (int row = 0; row < h; ++row) {
    const QRgb* s = in[sy + row] + sx;
    QRgb* d = out[dy + row] + dx;
    int col = 0;
    for (; col + 4 <= w; col += 4) {
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + col));
      const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + col));
      const __m128i skip = _mm_cmpeq_epi32(_mm_and_si128(p, rgb), keys);
      const __m128i v = _mm_or_si128(_mm_and_si128(skip, q), _mm_andnot_si128(skip, _mm_or_si128(p, alpha)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + col), v);
    }
    for (; col < w; ++col) d[col] = Keyed(s[col], d[col], k);
  }
  return QRect(dx, dy, w, h);
#else
  return ForEachPixel(dst, dx, dy, w, h, src, sx, sy, [k](QRgb& out, QRgb in) { out = Keyed(in, out, k); });
#endif
}

}  // namespace

void TransparentBlt(QImage& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy,
                    COLORREF key) {
  KeyedCopy(dst, dx, dy, w, h, src, sx, sy, key);
}

void TransparentBlt(Surface& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy,
                    COLORREF key) {
  dst.MarkChanged(KeyedCopy(dst.UntrackedImage(), dx, dy, w, h, src, sx, sy, key));
}

void AlphaBlend128(QImage& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy) {
  ForEachPixel(dst, dx, dy, w, h, src, sx, sy, [](QRgb& out, QRgb in) { out = BlendPixel(in, out); });
}

void AlphaBlend128(Surface& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy) {
  dst.MarkChanged(ForEachPixel(dst.UntrackedImage(), dx, dy, w, h, src, sx, sy,
                               [](QRgb& out, QRgb in) { out = BlendPixel(in, out); }));
}

namespace {

// Only the pixels inside `clip` are drawn, so that a part of a picture made
// of rectangles can be drawn again exactly as the whole would draw it there.
QRect Rectangle(QImage& dst, int left, int top, int right, int bottom, Pen pen, COLORREF fill,
                const QRect& clip) {
  if (dst.isNull()) return {};
  const Rows rows = RowsOf(dst);
  const QRect within = clip & dst.rect();
  if (within.isEmpty()) return {};
  const auto fillBlock = [&](int l, int t, int r, int b, QRgb colour) {
    return FillBlock(rows, within.right() + 1, within.bottom() + 1, std::max(l, within.left()),
                     std::max(t, within.top()), r, b, colour);
  };
  QRect changed = fillBlock(left, top, right, bottom, ToQRgb(fill));
  if (pen.width <= 0) return changed;
  // The pen runs along the border pixels (left .. right-1, top .. bottom-1),
  // `out` pixels outside them and `in` inside.
  const int out = pen.width / 2;
  const int in = pen.width - out - 1;
  const QRgb c = ToQRgb(pen.color);
  changed |= fillBlock(left - out, top - out, right + out, top + in + 1, c);
  changed |= fillBlock(left - out, bottom - 1 - in, right + out, bottom + out, c);
  changed |= fillBlock(left - out, top - out, left + in + 1, bottom + out, c);
  changed |= fillBlock(right - 1 - in, top - out, right + out, bottom + out, c);
  return changed;
}

QRect Line(QImage& dst, int x0, int y0, int x1, int y1, COLORREF color) {
  if (dst.isNull()) return {};
  // The pixels from (x0, y0) up to, not including, (x1, y1), whichever way
  // the line runs.
  QRect line;
  if (x0 == x1 && y0 != y1) {
    line = y1 > y0 ? QRect(x0, y0, 1, y1 - y0) : QRect(x0, y1 + 1, 1, y0 - y1);
  } else if (y0 == y1 && x0 != x1) {
    line = x1 > x0 ? QRect(x0, y0, x1 - x0, 1) : QRect(x1 + 1, y0, x0 - x1, 1);
  } else {
    return {};
  }
  return FillBlock(RowsOf(dst), dst.width(), dst.height(), line.left(), line.top(),
                   line.right() + 1, line.bottom() + 1, ToQRgb(color));
}

}  // namespace

void DrawRectangle(QImage& dst, int left, int top, int right, int bottom, Pen pen,
                   COLORREF fill) {
  Rectangle(dst, left, top, right, bottom, pen, fill, dst.rect());
}

void DrawRectangle(Surface& dst, int left, int top, int right, int bottom, Pen pen,
                   COLORREF fill) {
  QImage& image = dst.UntrackedImage();
  dst.MarkChanged(Rectangle(image, left, top, right, bottom, pen, fill, image.rect()));
}

void DrawRectangleWithin(Surface& dst, const QRect& clip, int left, int top, int right,
                         int bottom, Pen pen, COLORREF fill) {
  dst.MarkChanged(Rectangle(dst.UntrackedImage(), left, top, right, bottom, pen, fill, clip));
}

void DrawLine(QImage& dst, int x0, int y0, int x1, int y1, COLORREF color) {
  Line(dst, x0, y0, x1, y1, color);
}

void DrawLine(Surface& dst, int x0, int y0, int x1, int y1, COLORREF color) {
  dst.MarkChanged(Line(dst.UntrackedImage(), x0, y0, x1, y1, color));
}

// The Japanese font the game installs, at a size where the longest clock
// text still fits between the board and the window's right edge.
QFont DefaultSurfaceFont(double ratio) {
  QFont font(QStringLiteral("IPAMincho"));
  font.setPixelSize(std::max(1, DevicePixels(13, ratio)));
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

namespace {

QRect Text(QImage& dst, int x, int y, const QString& text, double ratio) {
  if (dst.isNull()) return {};
  QPainter painter(&dst);
  const QFont font = DefaultSurfaceFont(ratio);
  painter.setFont(font);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  const QFontMetrics metrics(font);
  const QRect box(x, y, metrics.horizontalAdvance(text), metrics.height());
  painter.fillRect(box, Qt::white);
  painter.setPen(Qt::black);
  painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
  return box;
}

}  // namespace

void DrawText(QImage& dst, int x, int y, const QString& text) { Text(dst, x, y, text, 1.0); }

void DrawText(Surface& dst, int x, int y, const QString& text) {
  const double r = dst.Ratio();
  dst.MarkChanged(
      Text(dst.UntrackedImage(), DevicePixels(x, r), DevicePixels(y, r), text, r));
}

namespace {

// The source pixels, along one axis, whose centres fall into the span that
// target pixel i covers; at least the one nearest to the span's middle.
std::pair<int, int> Covered(int i, int targetSize, int sourceSize) {
  const double from = static_cast<double>(i) * sourceSize / targetSize;
  const double to = static_cast<double>(i + 1) * sourceSize / targetSize;
  int first = Ceil(from - 0.5), end = Ceil(to - 0.5);
  if (end <= first) {
    first = std::clamp(Floor((from + to) / 2), 0, sourceSize - 1);
    end = first + 1;
  }
  return {std::max(first, 0), std::min(end, sourceSize)};
}

}  // namespace

QImage ScaleKeyed(const QImage& source, int width, int height, COLORREF key) {
  if (source.isNull() || width <= 0 || height <= 0) return {};
  const QImage src = source.convertToFormat(QImage::Format_RGB32);
  if (src.width() == width && src.height() == height) return src;
  const QRgb k = ToQRgb(key);
  QImage out(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    const auto [y0, y1] = Covered(y, height, src.height());
    QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const auto [x0, x1] = Covered(x, width, src.width());
      int keyed = 0, others = 0;
      long r = 0, g = 0, b = 0;
      for (int sy = y0; sy < y1; ++sy) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
        for (int sx = x0; sx < x1; ++sx) {
          const QRgb p = in[sx];
          if ((p & 0xFFFFFF) == (k & 0xFFFFFF)) {
            ++keyed;
            continue;
          }
          ++others;
          r += qRed(p);
          g += qGreen(p);
          b += qBlue(p);
        }
      }
      if (keyed >= others) {
        line[x] = k;
        continue;
      }
      QRgb mean = qRgb(static_cast<int>((r + others / 2) / others), static_cast<int>((g + others / 2) / others),
                       static_cast<int>((b + others / 2) / others));
      // A mean of colours near the key could land on it exactly.
      if ((mean & 0xFFFFFF) == (k & 0xFFFFFF)) mean ^= 1;
      line[x] = mean;
    }
  }
  return out;
}

}  // namespace platform
