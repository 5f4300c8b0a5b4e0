// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The state of a stone drag, one record for the whole run: the board area
// keeps it, and its view drives it.

#include <QPoint>
#include <QString>
#include <cstdint>
#include <optional>

#include "board/board.h"
#include "platform/client_window.h"

namespace mainwindow {

struct DragState {
  bool Dragging = false;
  // The stone last taken from the tray; none before the first press there.
  std::optional<board::Colour> DragColour;
  // The last point the pointer was seen at during the drag, or pressed at.
  QPoint MousePt;
  // Whether the clean copy of the picture under the drag has been taken.
  bool BackSaved = false;
  board::CellPoint DropCell;
  platform::WindowPlacement Placement;
};

}  // namespace mainwindow
