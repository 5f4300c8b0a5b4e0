// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The benchmarks' one way of waiting for the window system or the game
// before anything is measured: by time, not by a count of passes, as a pass
// with nothing to do returns at once and a loaded machine may take seconds
// to map and activate a window.
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

namespace bench {

template <typename Done>
bool WaitFor(Done done, int ms = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return done();
}

}  // namespace bench
