// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/client_window.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <cstring>

#include "platform/surface.h"

namespace platform {

void PrepareWindowSystem() {
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
}

ClientWindow::ClientWindow(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A click on the board takes the keyboard away from the text boxes, so
  // that Ctrl+C and Ctrl+A reach the menus again rather than a box.
  setFocusPolicy(Qt::ClickFocus);
  flashTimer_.setSingleShot(false);
  QObject::connect(&flashTimer_, &QTimer::timeout, this, [this] {
    if (flashesLeft_ > 0) {
      --flashesLeft_;
      Flash();
    }
    if (flashesLeft_ <= 0) flashTimer_.stop();
  });
}

bool ClientWindow::FitScreen(double ratio) {
  const QSize pixels = DeviceRect(rect(), ratio).size();
  if (screen_.size() == pixels && ratio_ == ratio) return false;
  QImage grown(pixels, QImage::Format_RGB32);
  grown.fill(Qt::white);
  // Pixels of another ratio would not line up with the new ones.
  if (!screen_.isNull() && ratio_ == ratio) QPainter(&grown).drawImage(0, 0, screen_);
  // Kept at ratio 1 like the surfaces' images: their pixel coordinates are
  // the device pixels, and the paint maps them onto the screen's.
  screen_ = grown;
  ratio_ = ratio;
  return true;
}

void ClientWindow::Show(const QRegion& region) {
  if (region.isEmpty() || !isVisible() || painting_) return;
  QRegion logical;
  if (ratio_ == 1.0) {
    logical = region;
  } else {
    for (const QRect& r : region) logical += LogicalRect(r, ratio_);
  }
  // The child controls stay above the picture: leaving them out of the
  // region spares their repainting, which would cost far more than the copy.
  QRegion shown = logical & rect();
  for (QObject* child : children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget != nullptr && widget->isVisible()) shown -= widget->geometry();
  }
  if (shown.isEmpty()) return;
  flushing_ = true;
  repaint(shown);
  flushing_ = false;
}

void ClientWindow::BlitToWindow(const QImage& src, int dx, int dy, int w, int h, int sx, int sy) {
  const bool fresh = FitScreen(ratio_);
  mirrored_ = nullptr;
  lastCopied_ = CopyChangedPixels(screen_, dx, dy, w, h, src, sx, sy);
  // Pixels made anew have never been shown, equal or not.
  if (fresh) lastCopied_ = QRegion(QRect(dx, dy, w, h) & screen_.rect());
  Show(lastCopied_);
}

void ClientWindow::BlitToWindow(Surface& src, int logicalDx, int logicalDy, int logicalW,
                                int logicalH, int logicalSx, int logicalSy) {
  const bool fresh = FitScreen(src.Ratio());
  const QRect to = src.ToDevice(QRect(logicalDx, logicalDy, logicalW, logicalH));
  const QPoint from = src.ToDevice(QRect(logicalSx, logicalSy, logicalW, logicalH)).topLeft();
  const int dx = to.x(), dy = to.y(), sx = from.x(), sy = from.y();
  const QRect block = to & screen_.rect();
  const QRect whole = src.Pixels().rect() & screen_.rect();
  const bool atOrigin = dx == 0 && dy == 0 && sx == 0 && sy == 0;
  QRegion copy;
  if (atOrigin && block.contains(whole)) {
    const bool mirrors = !fresh && mirrored_ == &src;
    // Taken in any case, so that the next copy knows what changed after this one.
    const QRegion changed = src.TakeChanges(this);
    copy = mirrors ? changed & whole : QRegion(block);
    mirrored_ = &src;
  } else {
    // A part of the surface, or one placed elsewhere: copied as it stands.
    // Copied at the origin, it keeps the window equal to the surface.
    copy = QRegion(block);
    if (fresh || !atOrigin || mirrored_ != &src) mirrored_ = nullptr;
  }
  // Of what may have changed, only the pixels that differ from the window's
  // travel on: a redrawn board differs in the stones that came and flipped.
  lastCopied_ = QRegion();
  for (const QRect& r : copy) {
    lastCopied_ += CopyChangedPixels(screen_, r.x(), r.y(), r.width(), r.height(), src.Pixels(),
                                     r.x() - dx + sx, r.y() - dy + sy);
  }
  if (fresh) lastCopied_ = QRegion(block);
  Show(lastCopied_);
}

QRect ClientWindow::GetWindowRect() const {
  const QWidget* top = window();
  const QPoint origin = top->frameGeometry().topLeft();
  return QRect(origin, QSize(width(), height() + kNonClientHeight));
}

WindowPlacement ClientWindow::GetWindowPlacement() const { return {GetWindowRect()}; }

void ClientWindow::MoveWindow(int x, int y, int w, int h, bool repaintNow) {
  QWidget* top = window();
  top->move(x, y);
  const QSize client(std::max(w, 0), std::max(h - kNonClientHeight, 0));
  if (client != size()) {
    setFixedSize(client);
    if (top != this) top->setFixedSize(top->sizeHint());
  }
  TellSize();
  if (repaintNow) update();
}

// Told once; a handler's own nested move finds the size already right and
// tells nothing more.
void ClientWindow::TellSize() {
  if (sizing_) return;
  sizing_ = true;
  SizeChanged();
  sizing_ = false;
}

// A paint always copies the whole picture, whatever part was invalidated.
void ClientWindow::InvalidateRect(const QRect&, bool) { update(); }

void ClientWindow::FlashWindow(int count, int intervalMs) {
  flashesLeft_ = qMax(0, count);
  flashInterval_ = qMax(1, intervalMs);
  if (flashesLeft_ == 0) {
    flashTimer_.stop();
    return;
  }
  --flashesLeft_;
  Flash();
  if (flashesLeft_ > 0) {
    flashTimer_.start(flashInterval_);
  } else {
    flashTimer_.stop();
  }
}

void ClientWindow::Flash() {
  // A zero duration would leave the alert until the window is activated.
  const int ms = qMax(1, flashInterval_ / 2);
  if (alert_) {
    alert_(ms);
  } else {
    QApplication::alert(window(), ms);
  }
}

void ClientWindow::SetActiveWindow() {
  if (window()->isVisible() && !window()->isActiveWindow()) window()->activateWindow();
}

bool ClientWindow::event(QEvent* e) {
  if (!filterInstalled_ && window() != this) {
    window()->installEventFilter(this);
    filterInstalled_ = true;
  }
  return QWidget::event(e);
}

void ClientWindow::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  SizeChanged();
}

bool ClientWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == window() && (e->type() == QEvent::WindowStateChange)) SizeChanged();
  return QWidget::eventFilter(watched, e);
}

void ClientWindow::paintEvent(QPaintEvent* e) {
  if (!flushing_) {
    painting_ = true;
    PaintRequested();
    painting_ = false;
  }
  if (!screen_.isNull() && CopyToBackingImage(e->region())) return;
  QPainter painter(this);
  if (screen_.isNull()) {
    painter.fillRect(rect(), palette().window());
    return;
  }
  // Only what is to be painted, so that a small change costs a small copy.
  if (ratio_ == 1.0) {
    for (const QRect& r : e->region()) painter.drawImage(r.topLeft(), screen_, r);
    return;
  }
  // Whole device pixels onto as many of the screen's: the target, in the
  // painter's coordinates, is the source's own device rectangle.
  for (const QRect& r : e->region()) {
    const QRect source = DeviceRect(r, ratio_) & screen_.rect();
    const QRectF target(source.x() / ratio_, source.y() / ratio_, source.width() / ratio_,
                        source.height() / ratio_);
    painter.drawImage(target, screen_, source);
  }
}

bool ClientWindow::CopyToBackingImage(const QRegion& region) {
  // The toolkit paints this widget into its window's image, which it names
  // here; where that image has the window's pixel format and scale, the rows
  // are copied straight in: setting up a painter costs more than the few
  // rows of a drag frame.
  QPoint offset;
  QPaintDevice* device = sharedPainter() == nullptr ? redirected(&offset) : nullptr;
  if (device == nullptr || device->devType() != QInternal::Image) return false;
  auto* image = static_cast<QImage*>(device);
  // An opaque pixel is the same in both formats, once its alpha is full.
  const bool opaqueOnly = image->format() == QImage::Format_ARGB32_Premultiplied;
  if ((image->format() != QImage::Format_RGB32 && !opaqueOnly) ||
      screen_.format() != QImage::Format_RGB32 || image->devicePixelRatio() != 1.0 ||
      screen_.devicePixelRatio() != 1.0) {
    return false;
  }
  const QRect inImage = image->rect().translated(offset);  // in this widget's coordinates
  uchar* bits = image->bits();
  for (const QRect& dirty : region) {
    const QRect r = dirty & rect() & screen_.rect() & inImage;
    if (r.isEmpty()) continue;
    const size_t rowBytes = static_cast<size_t>(r.width()) * sizeof(QRgb);
    for (int y = r.top(); y <= r.bottom(); ++y) {
      auto* to = reinterpret_cast<QRgb*>(bits + (y - offset.y()) * image->bytesPerLine()) +
                 (r.left() - offset.x());
      const QRgb* from = reinterpret_cast<const QRgb*>(screen_.constScanLine(y)) + r.left();
      if (opaqueOnly) {
        for (int x = 0; x < r.width(); ++x) to[x] = from[x] | 0xFF000000u;
      } else {
        std::memcpy(to, from, rowBytes);
      }
    }
  }
  return true;
}

}  // namespace platform
