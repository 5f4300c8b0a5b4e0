// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One copy of the game without its window: the position and its rules, the
// game state, the sockets and the connection, the messages, the exchange of
// turns, the chat and the record file. It tells a view what to show and asks
// its host to draw, sound and box; the main window is both, and a test or
// the fuzzer puts fakes in their place.

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

#include "board/move_rule.h"
#include "board/position.h"
#include "net/game_context.h"
#include "platform/player_files.h"
#include "platform/winsock.h"

namespace net {
class Connection;
class Messaging;
class TurnExchange;
class Chat;
}  // namespace net
namespace records {
class KifuFile;
}

namespace game {

class Game {
 public:
  // `window` receives the sockets' SOCK_NOTIFY events and hands them to
  // OnSockNotify. `readOnly` tells whether the program's directory cannot be
  // written, and so where the record file lies.
  Game(net::GameHost& host, net::GameView& view, QObject& window, const QString& programDir,
       const platform::ReadOnlyCheck& readOnly = platform::DirectoryReadOnly);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // The socket layer's start-up; false when it failed ("初期化失敗" has
  // been shown).
  bool Start();
  // Shuts the socket layer down when Start succeeded; the sockets are closed
  // first, by Connection->CloseSockets.
  void Cleanup();
  // A socket notification: wParam the socket, lParam the event and error.
  void OnSockNotify(uintptr_t wParam, intptr_t lParam);
  // The move check on the local board; redraws through the host's BanStart.
  bool CheckMove(board::CellPoint target, const QString& mover);

  board::Position Ban;
  board::MoveRule Rule;
  net::GameState State;
  platform::SocketLayer Sockets;

 private:
  std::unique_ptr<net::NetContext> context_;

 public:
  std::unique_ptr<net::Connection> Connection;
  std::unique_ptr<net::Messaging> Messaging;
  std::unique_ptr<net::TurnExchange> Turns;
  std::unique_ptr<net::Chat> ChatSender;
  std::unique_ptr<records::KifuFile> Kifu;

 private:
  bool socketsStarted_ = false;
};

}  // namespace game
