// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A main window shown for a test: in a directory of its own, with stone
// pictures the test paints, driven through the mouse and keys on its board.
#include <QDir>
#include <QRegion>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

#include "mainwindow/form1.h"
#include "mainwindow/window_parts.h"

namespace window_fixture {

// A ring of the transparent red around the stone's own colour.
constexpr int kRing = 4;

inline QImage RingedStone(QRgb colour, int size) {
  QImage img(size, size, QImage::Format_RGB32);
  img.fill(qRgb(255, 0, 0));
  for (int y = kRing; y < size - kRing; ++y)
    for (int x = kRing; x < size - kRing; ++x) img.setPixel(x, y, colour);
  return img;
}

// Every pixel in which a and b differ lies inside `region`.
inline bool Covers(const QRegion& region, const QImage& a, const QImage& b) {
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y) && !region.contains(QPoint(x, y))) return false;
  return true;
}

// A key typed on the board, once the keyboard is there; false when it never came.
inline bool KeyOnBoard(QWidget& board, Qt::Key key) {
  board.activateWindow();
  board.setFocus(Qt::MouseFocusReason);
  if (!QTest::qWaitFor([&board] { return board.hasFocus(); }, 5000)) return false;
  QTest::keyClick(&board, key);
  return true;
}

struct ShownWindow {
  QTemporaryDir dir;
  QString oldCwd = QDir::currentPath();
  std::unique_ptr<mainwindow::Form1> form;
  int beeps = 0;  // of refused drops

  // Black and white stones from `stone`, read from the window's own
  // directory, which is the working directory while the window lives.
  explicit ShownWindow(const std::function<QImage(QRgb)>& stone) {
    stone(qRgb(0, 0, 0)).save(dir.filePath("bl1.bmp"), "BMP");
    stone(qRgb(255, 255, 255)).save(dir.filePath("wh2.bmp"), "BMP");
    QDir::setCurrent(dir.path());
    mainwindow::Form1Options o;
    o.programDir = dir.path();
    o.messageBox = [](const QString&) {};
    o.beep = [this] { ++beeps; };
    form = std::make_unique<mainwindow::Form1>(o);
    form->show();
  }
  ShownWindow(const ShownWindow&) = delete;
  ShownWindow& operator=(const ShownWindow&) = delete;
  ~ShownWindow() {
    form.reset();
    QDir::setCurrent(oldCwd);
  }
  bool Painted() { return QTest::qWaitFor([this] { return form->Board().View().Painted(); }, 5000); }
  mainwindow::BoardWidget& Board() const { return *window_parts::Of(*form).BanHwnd; }
  void Press(QPoint p) { window_parts::Press(Board(), p); }
  void Release(QPoint p) { window_parts::Release(Board(), p); }
  void Click(QPoint p) { window_parts::Click(Board(), p); }
  void PickUp() { Press(QPoint(form->Board().View().Renderer().Metrics.TrayX + 20, 30)); }
  void Drag(QPoint p) { window_parts::MoveTo(Board(), p); }
  void Drop(QPoint p) { Release(p); }
  // A key typed on the board, once it has the keyboard as a click gives it.
  bool Key(Qt::Key key) { return KeyOnBoard(Board(), key); }
};

}  // namespace window_fixture
