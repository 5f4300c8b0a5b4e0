// SPDX-License-Identifier: GPL-3.0-or-later
// 表示 → 最善手を表示: the game's hint shown as a mark. The game says when
// it may be asked for; where it may not, the item is off and cannot be
// turned on.
#include "mainwindow/form1.h"

namespace mainwindow {

void Form1::AllowBestMove(bool allowed) {
  if (!allowed) mnuBestMove->setChecked(false);
  mnuBestMove->setEnabled(allowed);
}

}  // namespace mainwindow
