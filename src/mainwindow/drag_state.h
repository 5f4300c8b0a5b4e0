// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The state of a stone drag, one record for the whole run.

#include <QPoint>
#include <QString>
#include <cstdint>

#include "board/board.h"
#include "platform/client_window.h"

namespace mainwindow {

struct DragState {
  bool Dragging = false;
  QString DragKomaName;
  board::CellPoint DropCell;
  platform::WindowPlacement Placement;
};

}  // namespace mainwindow
