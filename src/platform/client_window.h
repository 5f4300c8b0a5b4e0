// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The client area of a top-level window: a widget that keeps its own pixels
// and flashes its window.
//
// The window keeps its own pixels: a copy to the window (BitBlt onto the
// window's drawing context) writes them and shows them at once, without
// waiting for a paint. A copy of a whole surface carries only what changed
// in it since it was last copied here; the window still shows the whole
// surface afterwards.
//
// The window's pixels are device pixels, at the ratio of the surface last
// copied here, and are shown one to one on a screen of that ratio. Blocks to
// copy, like sizes, are given in the game's coordinates.

#include <QImage>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace platform {

class Surface;

// Outer size minus client size on the platform the window sizes were chosen
// for: caption, menu bar and borders together take 48 pixels of height.
constexpr int kNonClientHeight = 48;

struct WindowPlacement {
  QRect normalPosition;  // outer rectangle in screen coordinates
};

// To be called before the application object is made. Every copy to the
// window is small (two stone-sized rectangles per pointer move), and X
// shared memory makes the toolkit wait, before it paints into that memory
// again, until the X server has read the last copy out of it: a round trip
// per pointer move that costs more than sending the few pixels over the X
// connection. A choice the user made in the environment stands.
void PrepareWindowSystem();

class ClientWindow : public QWidget {
 public:
  explicit ClientWindow(QWidget* parent = nullptr);

  // The window's pixels, as last copied to it.
  const QImage& Screen() const { return screen_; }
  // Device pixels to a pixel of the game's coordinates in Screen().
  double ScreenRatio() const { return ratio_; }
  // Copies a block of `src` onto the window and shows it at once; the
  // block is in the window's own pixels.
  void BlitToWindow(const QImage& src, int dx, int dy, int w, int h, int sx, int sy);
  // The same for a surface. Where the block is the whole surface at the
  // window's origin and the window already shows that surface, only the parts
  // changed since then are compared and copied. Either way only pixels that
  // differ from the window's are handed to the toolkit.
  void BlitToWindow(Surface& src, int dx, int dy, int w, int h, int sx, int sy);
  // The window pixels the last copy changed and handed to the toolkit
  // (the window's own pixels: client coordinates at ratio 1).
  const QRegion& LastCopiedRegion() const { return lastCopied_; }

  QRect GetClientRect() const { return QRect(0, 0, width(), height()); }
  // Outer rectangle of the top-level window in the original's terms.
  QRect GetWindowRect() const;
  WindowPlacement GetWindowPlacement() const;
  // Moves and sizes the top-level window (outer size) and tells SizeChanged
  // at once.
  void MoveWindow(int x, int y, int width, int height, bool repaint);
  void InvalidateRect(const QRect& rect, bool erase);
  // Flashes the caption and taskbar button `count` times, one every
  // `intervalMs`, then stops by itself: each flash is an alert that lasts half
  // an interval. A new request restarts the count.
  void FlashWindow(int count, int intervalMs);
  void SetActiveWindow();
  // The flashes of the current request still to come.
  int FlashesPending() const { return flashesLeft_; }
  bool Flashing() const { return flashTimer_.isActive(); }
  // What one flash does, given its length; by default the desktop's alert
  // on the top-level window.
  using Alert = std::function<void(int ms)>;
  void SetAlert(Alert alert) { alert_ = std::move(alert); }

 protected:
  // The client area was resized, the top-level window's state changed, or
  // MoveWindow was asked for a size: once for each, never from within itself.
  virtual void SizeChanged() {}
  // A paint the toolkit asked for, just before the window's pixels are
  // shown: the moment to bring them up to date. A copy to the window shows
  // its pixels without it.
  virtual void PaintRequested() {}

  bool event(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void TellSize();
  void Flash();
  // Makes the window's pixels those of the client area at `ratio`; true
  // when they had to be made anew.
  bool FitScreen(double ratio);
  void Show(const QRegion& region);
  // Paints `region` by copying rows into the toolkit's image of the window;
  // false where that image is not one this can write directly.
  bool CopyToBackingImage(const QRegion& region);

  QImage screen_;
  double ratio_ = 1.0;
  // The surface the window's pixels equal wherever it has not changed since
  // its last copy here; null when they may differ anywhere.
  const Surface* mirrored_ = nullptr;
  QRegion lastCopied_;
  bool flushing_ = false;
  bool painting_ = false;
  bool sizing_ = false;
  bool filterInstalled_ = false;
  int flashesLeft_ = 0;
  int flashInterval_ = 0;
  QTimer flashTimer_;
  Alert alert_;
};

}  // namespace platform
