// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the parts of one copy of the game work on: the game state, the
// position, the view it tells what to show, the host it asks to draw, the
// messages to the peer and the record file. The game owns all of it and
// hands references in, so two copies of the game live side by side.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <functional>

#include "board/board.h"
#include "game/held_position.h"
#include "game/game_host.h"
#include "game/game_view.h"
#include "net/message_codec.h"

namespace net {
class Messaging;
}
namespace records {
class KifuFile;
}

namespace game {

// A fresh game identifier: 64 random bits as 16 hex digits.
QString NewGameId();

struct GameState {
  // The colour of the tray's stone: the side this player moves.
  board::Colour MyColour = board::Colour::Black;
  bool BanReady = false;
  bool Connected = false;
  bool MyTurn = true;
  bool SendLock = false;
  int32_t TeCount = 0;
  QString SideLabel;
  bool KifuOn = false;
  std::array<int32_t, 2> ClockSecs{0, 0};  // [0] the opponent, [1] the local player
  int32_t StrongCount = 0;
  // The game's message composed last for the peer, whether or not it went
  // out: a move or a chat made without a connection is composed all the
  // same. The acknowledgements are the messaging's own.
  QString OutMsg;
  // This copy accepted its peer rather than connected to it: on a crossing
  // of two equal move numbers the server's move stands.
  bool Served = false;
  // The game has ended here, by 終局 or by either side's resignation: no
  // stone, pass or resignation until a new game begins.
  bool GameOver = false;
  // Games begun in this run: 初期化 and a first move received from the
  // initial position each begin one.
  int32_t Games = 0;
  // Made at each new game, so that two copies that meet again can tell
  // whether they hold the same one.
  QString GameId = NewGameId();
  // The position message sent last, kept to be sent again when the peer
  // turns out not to have it.
  std::optional<net::PositionMessage> LastPositionMsg;
  // The peer greeted on this connection: a copy of this program, with which
  // the game is shared (new games agreed, standings compared).
  bool PeerShared = false;
  // Position messages sent on this connection.
  int32_t PositionsSent = 0;
  // The board holds a game against the computer, going on or ended: no
  // game with a person goes on from it.
  bool ComputerBoard = false;
};

// An opponent in this same program, the computer: what would go to the
// peer goes to it instead, and its answers come back as received messages.
class LocalOpponent {
 public:
  virtual ~LocalOpponent() = default;
  virtual void Take(const net::Message& message) = 0;
};

struct GameContext {
  GameState& state;
  HeldPosition& position;
  GameView& view;
  GameHost& host;
  net::Messaging& messaging;
  records::KifuFile& record;
  // Set while the game is played against it; null against a peer.
  LocalOpponent* opponent = nullptr;
  // Told when a game ends here; may be empty.
  std::function<void()> gameEnded;
};

// Has the board drawn as the position now stands; from then on a stone may
// be taken from the tray.
void DrawBoard(GameContext& c);

// Composes the text of `message` into OutMsg and sends it to the peer (or
// the local opponent).
void Send(GameContext& c, const net::Message& message);
// The same while connected; otherwise it is only composed.
void SendIfConnected(GameContext& c, const net::Message& message);

// Appends the position line to the record while recording is on.
void Record(GameContext& c, const std::string& line);

}  // namespace game
