// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The client area of a top-level window, standing in for a window handle with
// a replaceable window procedure.
//
// Qt's own handling of each event runs first; the event is then handed, as a
// window message, to the installed procedure: size changed (5), paint (15),
// mouse move (0x200), left button down (0x201) and up (0x202), the socket
// notification (2064), and the board's keys (0x100). Mouse points travel in
// lParam, x in the low 16 bits and y in the high 16 bits, and only while the
// pointer is over the client area itself and not over one of its child
// controls: the pointer is not captured.
//
// The window keeps its own pixels: a copy to the window (BitBlt onto the
// window's drawing context) writes them and shows them at once, without
// sending a paint message. A copy of a whole surface carries only what
// changed in it since it was last copied here; the window still shows the
// whole surface afterwards.
//
// The window's pixels are device pixels, at the ratio of the surface last
// copied here, and are shown one to one on a screen of that ratio. Blocks to
// copy, like mouse points and sizes, are given in the game's coordinates.

#include <QImage>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace platform {

class Surface;

constexpr uint32_t WM_SIZE = 5;
constexpr uint32_t WM_PAINT = 15;
constexpr uint32_t WM_MOUSEMOVE = 0x200;
constexpr uint32_t WM_LBUTTONDOWN = 0x201;
constexpr uint32_t WM_LBUTTONUP = 0x202;
// A key pressed while the client area has the keyboard; wParam the key's
// virtual-key code. Only the keys the board uses, and only without Ctrl,
// Alt or Meta, so that the menus' shortcuts stay the menus'.
constexpr uint32_t WM_KEYDOWN = 0x100;
constexpr uintptr_t VK_RETURN = 0x0D;
constexpr uintptr_t VK_SPACE = 0x20;
constexpr uintptr_t VK_LEFT = 0x25;
constexpr uintptr_t VK_UP = 0x26;
constexpr uintptr_t VK_RIGHT = 0x27;
constexpr uintptr_t VK_DOWN = 0x28;

// Outer size minus client size on the platform the window sizes were chosen
// for: caption, menu bar and borders together take 48 pixels of height.
constexpr int kNonClientHeight = 48;

class ClientWindow;
using WindowProc =
    std::function<intptr_t(ClientWindow* hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam)>;

inline intptr_t MakePointLParam(int x, int y) {
  return static_cast<intptr_t>((static_cast<uint32_t>(x) & 0xFFFF) |
                               ((static_cast<uint32_t>(y) & 0xFFFF) << 16));
}
inline int LParamX(intptr_t l) { return static_cast<int16_t>(l & 0xFFFF); }
inline int LParamY(intptr_t l) { return static_cast<int16_t>((l >> 16) & 0xFFFF); }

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

  // Installs a procedure and returns the one it replaces (SetWindowLong).
  WindowProc SetWindowProc(WindowProc proc);
  // The toolkit's own procedure: its handling has already run by the time a
  // message reaches the installed one, so it only answers 0.
  static intptr_t DefaultProc(ClientWindow*, uint32_t, uintptr_t, intptr_t) { return 0; }
  intptr_t SendMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam);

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
  // Moves and sizes the top-level window (outer size) and sends the size
  // message at once, as the original's MoveWindow does.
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
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  bool RouteMouse(QEvent* e);
  bool RouteKey(QEvent* e);
  void Flash();
  // Makes the window's pixels those of the client area at `ratio`; true
  // when they had to be made anew.
  bool FitScreen(double ratio);
  void Show(const QRegion& region);
  // Paints `region` by copying rows into the toolkit's image of the window;
  // false where that image is not one this can write directly.
  bool CopyToBackingImage(const QRegion& region);

  WindowProc proc_ = &ClientWindow::DefaultProc;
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
