#pragma once
// The state of a stone drag, one record for the whole run.

#include <QPoint>
#include <QString>
#include <cstdint>

#include "board/move_rule.h"
#include "platform/client_window.h"

namespace mainwindow {

struct DragState {
  int16_t Dragging = 0;
  QString DragKomaName;
  board::CellPoint DropCell;
  platform::WindowPlacement Placement;
};

}  // namespace mainwindow
