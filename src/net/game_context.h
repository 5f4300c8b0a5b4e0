// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the network side of the game works on: the shared game state, the
// view it tells what to show, and what it asks of the window that shows it.
// The game owns all of it and hands references in, so two copies of the game
// live side by side.

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>

#include "board/position.h"
#include "net/game_host.h"
#include "net/game_view.h"

namespace platform {
class SocketLayer;
}

namespace net {

struct GameState {
  QString MyKoma = QString::fromStdString(board::kBlack);
  bool BanReady = false;
  bool Connected = false;
  bool MyTurn = true;
  bool SendLock = false;
  int32_t TeCount = 0;
  QString SideLabel;
  bool KifuOn = false;
  std::array<int32_t, 2> ClockSecs{0, 0};  // [0] the opponent, [1] the local player
  int32_t StrongCount = 0;
  QString OutMsg;
  QString InMsg;
  int32_t AckPos = 0;
  // This copy accepted its peer rather than connected to it: on a crossing
  // of two equal move numbers the server's move stands.
  bool Served = false;
};

// Everything one copy's network code works on. `window` is where the sockets
// report their events (SOCK_NOTIFY).
struct NetContext {
  GameState& state;
  GameView& view;
  GameHost& host;
  board::Position& position;
  platform::SocketLayer& sockets;
  QObject& window;
};

}  // namespace net
