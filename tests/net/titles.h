// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window title a copy shows once it has a side: its side and the move.

#include <QString>

namespace nettest {

inline const QString kTitle = QString::fromUtf8("通信将棋：あなた=");

inline QString Title(const QString& side, int move) {
  return kTitle + side + ":第 " + QString::number(move) + QString::fromUtf8("手");
}

inline QString Title(const char* side, int move) { return Title(QString::fromUtf8(side), move); }

}  // namespace nettest
