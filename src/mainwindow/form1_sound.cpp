// SPDX-License-Identifier: GPL-3.0-or-later
// The move sound: played once from its start, and waited for.
#include "mainwindow/form1.h"

namespace mainwindow {

// Turned off in the 表示 menu, nothing is played and nothing waits.
void Form1::駒音() {
  if (!View.sound) return;
  platform::PlayAndWait(Sound, QStringLiteral("koma"));
}

}  // namespace mainwindow
