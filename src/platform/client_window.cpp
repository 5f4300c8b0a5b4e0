#include "platform/client_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

#include "platform/surface.h"
#include "platform/winsock.h"

namespace platform {

ClientWindow::ClientWindow(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A click on the board takes the keyboard away from the text boxes, so
  // that Ctrl+C and Ctrl+A reach the menus again rather than a box.
  setFocusPolicy(Qt::ClickFocus);
  flashTimer_.setSingleShot(false);
  QObject::connect(&flashTimer_, &QTimer::timeout, this, [this] {
    if (flashesLeft_ <= 0) {
      flashTimer_.stop();
      return;
    }
    --flashesLeft_;
    Flash();
  });
}

WindowProc ClientWindow::SetWindowProc(WindowProc proc) {
  WindowProc previous = std::move(proc_);
  proc_ = proc ? std::move(proc) : WindowProc(&ClientWindow::DefaultProc);
  return previous;
}

intptr_t ClientWindow::SendMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  return proc_(this, msg, wParam, lParam);
}

void ClientWindow::BlitToWindow(const QImage& src, int dx, int dy, int w, int h, int sx, int sy) {
  if (screen_.size() != size()) {
    QImage grown(size(), QImage::Format_RGB32);
    grown.fill(Qt::white);
    if (!screen_.isNull()) QPainter(&grown).drawImage(0, 0, screen_);
    screen_ = grown;
  }
  BitBlt(screen_, dx, dy, w, h, src, sx, sy);
  if (!isVisible() || painting_) return;
  // The child controls stay above the picture: leaving them out of the
  // region spares their repainting, which would cost far more than the copy.
  QRegion region(QRect(dx, dy, w, h) & rect());
  for (QObject* child : children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget != nullptr && widget->isVisible()) region -= widget->geometry();
  }
  flushing_ = true;
  repaint(region);
  flushing_ = false;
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
  // The size message is sent once; the handler's own nested move finds the
  // size already right and sends none.
  if (!sizing_) {
    sizing_ = true;
    SendMessage(WM_SIZE, 0, MakePointLParam(width(), height()));
    sizing_ = false;
  }
  if (repaintNow) update();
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
  flashTimer_.start(flashInterval_);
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
  const bool handled = QWidget::event(e);
  if (e->type() == SockNotifyEvent::type()) {
    auto* n = static_cast<SockNotifyEvent*>(e);
    SendMessage(SOCK_NOTIFY, static_cast<uintptr_t>(n->socket()), n->lParam());
    return true;
  }
  switch (e->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
      return RouteMouse(e) || handled;
    case QEvent::KeyPress:
      return RouteKey(e) || handled;
    case QEvent::Resize:
      SendMessage(WM_SIZE, 0, MakePointLParam(width(), height()));
      return handled;
    default:
      return handled;
  }
}

bool ClientWindow::RouteMouse(QEvent* e) {
  auto* m = static_cast<QMouseEvent*>(e);
  const QPoint p = m->position().toPoint();
  if (!rect().contains(p) || childAt(p) != nullptr) return false;
  uint32_t msg = WM_MOUSEMOVE;
  if (e->type() == QEvent::MouseButtonPress) {
    if (m->button() != Qt::LeftButton) return false;
    msg = WM_LBUTTONDOWN;
  } else if (e->type() == QEvent::MouseButtonRelease) {
    if (m->button() != Qt::LeftButton) return false;
    msg = WM_LBUTTONUP;
  }
  SendMessage(msg, 0, MakePointLParam(p.x(), p.y()));
  return true;
}

bool ClientWindow::RouteKey(QEvent* e) {
  auto* k = static_cast<QKeyEvent*>(e);
  // A key a text box leaves unused (Enter, Up, Down) comes on to its parent,
  // this window: it was typed into the box, not to the board.
  if (!hasFocus()) return false;
  if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  uintptr_t vk = 0;
  switch (k->key()) {
    case Qt::Key_Left: vk = VK_LEFT; break;
    case Qt::Key_Up: vk = VK_UP; break;
    case Qt::Key_Right: vk = VK_RIGHT; break;
    case Qt::Key_Down: vk = VK_DOWN; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: vk = VK_RETURN; break;
    case Qt::Key_Space: vk = VK_SPACE; break;
    default: return false;
  }
  k->accept();
  SendMessage(WM_KEYDOWN, vk, 0);
  return true;
}

bool ClientWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == window() && (e->type() == QEvent::WindowStateChange)) {
    SendMessage(WM_SIZE, 0, MakePointLParam(width(), height()));
  }
  return QWidget::eventFilter(watched, e);
}

void ClientWindow::paintEvent(QPaintEvent*) {
  if (!flushing_) {
    painting_ = true;
    SendMessage(WM_PAINT, 0, 0);
    painting_ = false;
  }
  QPainter painter(this);
  if (screen_.isNull()) {
    painter.fillRect(rect(), palette().window());
  } else {
    painter.drawImage(0, 0, screen_);
  }
}

}  // namespace platform
