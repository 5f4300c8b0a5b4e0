// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parts of one copy of the game, in the order they are made. Only the
// game itself uses them, and tests that set up a position or a state no
// command leads to, or that drive one step of the receive path alone.
//
// The connection and the messaging are made before the session and the
// peer messages they report to; they only keep the reference until an
// event comes.

#include "game/chat.h"
#include "game/computer_opponent.h"
#include "game/game.h"
#include "game/game_context.h"
#include "game/held_position.h"
#include "game/peer_messages.h"
#include "game/session.h"
#include "game/shared_game.h"
#include "game/turn_exchange.h"
#include "net/connection.h"
#include "net/messaging.h"
#include "records/kifu_file.h"

namespace game {

struct Parts {
  Parts(GameHost& host, GameView& view, const QString& programDir,
        const platform::ReadOnlyCheck& readOnly);

  HeldPosition Ban;
  GameState State;
  records::KifuFile Kifu;
  net::Connection Connection;
  net::Messaging Messaging;
  GameContext Context;
  TurnExchange Turns;
  SharedGame Shared;
  Chat ChatSender;
  PeerMessages Received;
  Session Link;
  ComputerOpponent Computer;
  bool socketsStarted = false;
};

Parts& PartsOf(Game& game);

}  // namespace game
