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

// A memory surface: it may hold no image at all, as the original's memory
// drawing contexts do until a bitmap is selected into them.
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
// A one-pixel line from (x0, y0) towards (x1, y1), the end point not drawn.
// Only horizontal and vertical lines are needed.
void DrawLine(QImage& dst, int x0, int y0, int x1, int y1, COLORREF color);
void DrawLine(Surface& dst, int x0, int y0, int x1, int y1, COLORREF color);
// Text with its top-left corner at (x, y): black on opaque white, no
// antialiasing, in the surface's default font.
void DrawText(QImage& dst, int x, int y, const QString& text);
void DrawText(Surface& dst, int x, int y, const QString& text);
QFont DefaultSurfaceFont();

}  // namespace platform
