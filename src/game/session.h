// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The connection as the players see it: serving, joining and disconnecting,
// and what each event of the connection shows and changes in the game.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "game/game_context.h"
#include "game/reach.h"
#include "game/shared_game.h"
#include "game/turn_exchange.h"
#include "net/connection.h"
#include "platform/player_files.h"

namespace game {

class Session : public net::ConnectionEvents {
 public:
  Session(GameContext& context, net::Connection& link, TurnExchange& turns, SharedGame& shared)
      : c_(context), link_(link), turns_(turns), shared_(shared) {
    c_.gameEnded = [this] { GameEnded(); };
  }
  ~Session() override;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The router and the LAN this copy is reached through and finds servers
  // on; none: only the own address and Shogi.txt's list. Browsing starts
  // at once while not connected.
  void SetReach(std::unique_ptr<Reach> reach);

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
  // A game ended; once a client has joined, the router's forwarding has
  // done its work.
  void GameEnded();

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
  // Shows the own address and listens on every address.
  void SetSERVER();
  void Mapped(const QString& external);
  void FoundServers(const QList<lan::FoundServer>& servers);
  // Shogi.txt's entries, then the servers found on the LAN.
  void ShowServers();
  void Browse(bool on);

  GameContext& c_;
  net::Connection& link_;
  TurnExchange& turns_;
  SharedGame& shared_;
  std::unique_ptr<Reach> reach_;
  QStringList listed_;  // Shogi.txt's
  QList<lan::FoundServer> found_;
};

}  // namespace game
