// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The connection as the players see it: serving, joining and disconnecting,
// and what each event of the connection shows and changes in the game.

#include <QString>
#include <cstdint>

#include "game/game_context.h"
#include "game/shared_game.h"
#include "game/turn_exchange.h"
#include "net/connection.h"
#include "platform/player_files.h"

namespace game {

class Session : public net::ConnectionEvents {
 public:
  Session(GameContext& context, net::Connection& link, TurnExchange& turns, SharedGame& shared)
      : c_(context), link_(link), turns_(turns), shared_(shared) {}

  // The connection's start-up; false after "初期化失敗" was shown.
  bool Start();
  void Serve();
  void Join(const QString& address);
  void Disconnect();
  // The server list of Shogi.txt in the program's directory, or of the
  // player's own one when the program's directory cannot be written.
  void ShowServerList(const QString& programDir, const platform::ReadOnlyCheck& readOnly);
  // The game as it stands, told to the view for a new connection: the
  // strengths offered again up to StrongCount.
  void ShowConnectedGame();

  void NoListener() override;
  void BindFailed(const platform::SocketFailure& why) override;
  void ListenFailed() override;
  void Listening() override;
  void Accepted(const QHostAddress& peer) override;
  void AcceptFailed(const platform::SocketFailure& why) override;
  void Connected() override;
  void ConnectFailed(const platform::SocketFailure& why) override;
  void Closed() override;

 private:
  // Shows the own address and listens on it.
  void SetSERVER();

  GameContext& c_;
  net::Connection& link_;
  TurnExchange& turns_;
  SharedGame& shared_;
};

}  // namespace game
