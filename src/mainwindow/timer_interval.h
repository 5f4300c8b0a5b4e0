// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Timer1 follows the forms toolkit's timer: an interval of 0 means stopped.

#include <QTimer>

namespace mainwindow {

inline void SetTimerInterval(QTimer* timer, int ms) {
  if (ms <= 0) {
    timer->stop();
    timer->setInterval(0);
  } else {
    timer->start(ms);
  }
}
inline int TimerInterval(const QTimer* timer) { return timer->isActive() ? timer->interval() : 0; }

}  // namespace mainwindow
