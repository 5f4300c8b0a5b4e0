// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Memory drawing surfaces and the block copies the board is drawn with.
//
// A surface is a QImage in Format_RGB32. Colours keep the original platform's
// 0x00BBGGRR form (red in the low byte) and are converted only here. The
// copies are our own pixel loops so that every pixel value is exact: a keyed
// copy skips precisely the key colour, and the constant-opacity blend rounds
// each channel as round(src * 128 / 255 + dst * 127 / 255).

#include <QFont>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>
#include <cstdint>

namespace platform {

using COLORREF = uint32_t;

constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
inline QRgb ToQRgb(COLORREF c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline COLORREF FromQRgb(QRgb p) { return RGB(qRed(p), qGreen(p), qBlue(p)); }

// The background colour of menus, used for the client area's background.
COLORREF MenuColor();

// The game's coordinates are those of a screen with one device pixel to a
// pixel; a screen of another device pixel ratio has `ratio` device pixels to
// each. A length of the game's coordinates in device pixels, to the nearest
// whole pixel, halves to the even neighbour.
int DevicePixels(int logical, double ratio);
// The device pixels a rectangle of the game's coordinates falls on, and the
// rectangle of the game's coordinates that covers the given device pixels.
// At ratio 1 both are the rectangle itself.
QRect DeviceRect(const QRect& logical, double ratio);
QRect LogicalRect(const QRect& device, double ratio);

// A memory surface: it may hold no image at all, as the original's memory
// drawing contexts do until a bitmap is selected into them.
//
// Its pixels are device pixels: a surface made for a screen of device pixel
// ratio 2 has twice the pixels each way of one for ratio 1. The operations
// below take device pixels too, except where they say otherwise; the ratio
// travels with the surface so that text, and a copy to the window, can be
// placed by the game's coordinates.
//
// It also knows which of its pixels changed since it was last shown, so that
// a copy to the window need only carry those. The drawing operations below
// that take a Surface record exactly what they touched; anything written
// through the mutable Image() counts as a change of the whole surface.
class Surface {
 public:
  bool HasImage() const { return !image_.isNull(); }
  QImage& Image() {
    MarkAllChanged();
    return image_;
  }
  const QImage& Image() const { return image_; }
  // Read access that leaves the record of changes alone.
  const QImage& Pixels() const { return image_; }
  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }
  double Ratio() const { return ratio_; }
  void SetRatio(double ratio) { ratio_ = ratio > 0 ? ratio : 1.0; }
  QRect ToDevice(const QRect& logical) const { return DeviceRect(logical, ratio_); }
  // A new image of the given size, replacing any earlier one.
  void CreateImage(int width, int height);
  // The same, all pixels 0, in memory the system provides only as it is
  // first written: a large image that may never be used in full costs no
  // memory until then.
  void CreateUntouchedImage(int width, int height);
  void SelectImage(QImage image);
  void Release() {
    image_ = QImage();
    MarkAllChanged();
  }

  // The parts changed since the last TakeChanges by the same consumer (a
  // window, or a surface that keeps a copy); for a consumer not met before,
  // or after untracked writes, the whole surface. Either way the consumer's
  // record starts afresh. Two consumers are followed at a time; a third
  // takes the place of the one heard from least recently.
  QRegion TakeChanges(const void* consumer);
  // What the next TakeChanges by `consumer` would return, the record kept.
  QRegion PendingChanges(const void* consumer) const;
  void MarkChanged(const QRect& rect);
  void MarkAllChanged();
  // For drawing code that writes the image directly: the pixels, without
  // counting the whole surface as changed; the caller marks what it wrote.
  QImage& UntrackedImage() { return image_; }

 private:
  struct Record {
    const void* consumer = nullptr;
    QRegion changed;
    bool all = true;
    unsigned lastTaken = 0;
  };
  const Record* Find(const void* consumer) const;

  QImage image_;
  double ratio_ = 1.0;
  Record records_[2];
  unsigned takes_ = 0;
};

// A solid pen; width 0 means no outline at all.
struct Pen {
  COLORREF color = 0;
  int width = 1;
};

// Every operation clips to both images and does nothing without an image.
// The QImage forms write an image that is not shown; the Surface forms also
// record what they changed.
void BitBlt(QImage& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy);
void TransparentBlt(QImage& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy,
                    COLORREF key);
void AlphaBlend128(QImage& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy);
// A block copy into a surface records only the pixels whose value it really
// changed: restoring a whole picture over one that differs in a stone-sized
// spot changes, and shows, that spot.
void BitBlt(Surface& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy);
void TransparentBlt(Surface& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy,
                    COLORREF key);
void AlphaBlend128(Surface& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy);
// The exact copy of a block that writes only the pixels whose value differs,
// returning those (as rectangles covering each row's changed span).
QRegion CopyChangedPixels(QImage& dst, int dx, int dy, int w, int h, const QImage& src, int sx,
                          int sy);

// Fills (left, top)-(right, bottom), right and bottom excluded, and outlines it
// with the pen centred on the border, as the original's Rectangle does.
void DrawRectangle(QImage& dst, int left, int top, int right, int bottom, Pen pen, COLORREF fill);
void DrawRectangle(Surface& dst, int left, int top, int right, int bottom, Pen pen, COLORREF fill);
// The pixels of that rectangle that lie inside `clip`, and no others.
void DrawRectangleWithin(Surface& dst, const QRect& clip, int left, int top, int right,
                         int bottom, Pen pen, COLORREF fill);
// A one-pixel line from (x0, y0) towards (x1, y1), the end point not drawn.
// Only horizontal and vertical lines are needed.
void DrawLine(QImage& dst, int x0, int y0, int x1, int y1, COLORREF color);
void DrawLine(Surface& dst, int x0, int y0, int x1, int y1, COLORREF color);
// Text with its top-left corner at (x, y): black on opaque white, no
// antialiasing, in the surface's default font. Into a surface, (x, y) are of
// the game's coordinates and the text is rendered afresh at the surface's
// ratio, its font that many times as large: each glyph has the screen's own
// pixels, not enlarged ones.
void DrawText(QImage& dst, int x, int y, const QString& text);
void DrawText(Surface& dst, int x, int y, const QString& text);
QFont DefaultSurfaceFont(double ratio = 1.0);

// A keyed picture (a stone on its key colour) at another size. Whether a
// pixel is key is decided by the larger share of the source pixels it
// covers, so the edge stays hard and no colour between key and picture
// appears; the others are the mean of the non-key pixels they cover. A
// pixel smaller than the source's takes the nearest one.
QImage ScaleKeyed(const QImage& src, int width, int height, COLORREF key);

}  // namespace platform
