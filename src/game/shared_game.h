// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game two copies of this program share, spoken in kind-1 messages,
// which the original program acknowledges and otherwise ignores; their
// grammar is the codec's (net/message_codec.cpp).
//
//   hello   sent by both copies on every new connection: the standing of
//           the sender's game and how many of the peer's positions it heard
//   state   the same, from the server: the game that goes on ("a" the same
//           or both fresh, "t" taken over, "c" chosen by the server's
//           player, "d" after a disagreement); heard counts the client's
//           position messages the server had received on this connection,
//           so that the client knows a word spoken before its own last move
//           came, and passes over it
//   ask     初期化 on the sender: a new game?
//   answer  the player's answer
//   reset   both boards reset, the new game's identifier
//   differ  the client found a received position wrong
// A standing's board is the sender's reversed one, as in a position
// message; its clocks are the sender's own, then its opponent's; its
// unacknowledged move the number of the sender's last move that was not
// acknowledged, 0 when none.
//
// Until the peer's greeting has come, and with a peer that never sends one,
// nothing here changes what the game does, apart from the greeting itself
// and a disagreement shown in the message line.

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <vector>

#include "game/game_context.h"
#include "game/open_question.h"
#include "game/turn_exchange.h"
#include "net/message_codec.h"

namespace game {

using net::Standing;

class SharedGame {
 public:
  SharedGame(GameContext& context, TurnExchange& turns);

  // Whether this copy speaks the extension; one that does not answers as
  // the original program does, which tests use as the original peer.
  void SetSpoken(bool on) { spoken_ = on; }
  // How long 初期化 waits for the peer player's answer, and so how long a
  // question the peer raised stays open here.
  void SetAnswerTimeout(int ms) { answerTimer_.setInterval(ms); }

  // The server's player is choosing which game goes on: no move on either
  // side meanwhile.
  bool Waiting() const { return waiting_; }
  // The peer's question of a new game is open here: a move now could be
  // wiped out by the answer.
  bool Asked() const { return newGameQuestion_.IsOpen(); }
  // The two copies agree on the game: the server has given its word, or
  // the client has taken it.
  bool Settled() const { return settled_; }

  // A new connection: the greeting goes out. The connection is gone.
  void Connected();
  void Closed();
  // A whole kind-1 message.
  void Receive(const net::ExtensionMessage& message);
  // A received position before it is taken: shows a disagreement; false
  // when the server keeps its own position instead.
  bool CheckPosition(const net::PositionMessage& position);
  // 初期化 with a shared peer: the question goes to the peer's player; false
  // when there is no shared peer, and the board is reset here alone.
  bool RequestNewGame();

 private:
  void ForgetConnection();
  Standing Own() const;
  // This copy's board as it holds it: normal order.
  std::vector<int> LocalCells() const;
  void SendExtension(const net::ExtensionMessage& message);
  void SendStanding(net::ExtensionVerb verb, const QString& reason = QString());
  net::ExtensionMessage StandingMessage(net::ExtensionVerb verb) const;
  void OnHello(const Standing& peer);
  void OnState(const Standing& server, const QString& reason);
  void OnAsk(int32_t request);
  void AnswerAsks(bool yes);
  void OnAnswer(int32_t request, bool yes);
  void OnReset(int32_t request, const QString& id);
  void Resolve(const Standing& client);
  void Choose();
  void Chosen(bool theirs);
  void ResendIfFurther(const Standing& peer);
  // Takes over the standing the peer sent as this copy's game.
  void Adopt(const Standing& s);
  void StartNewGame();
  void Say(const char* text);

  GameContext& c_;
  TurnExchange& turns_;
  bool spoken_ = true;
  bool waiting_ = false;
  bool settled_ = false;
  int32_t heard_ = 0;  // the client's position messages received on this connection
  Standing peer_;
  int32_t connection_ = 0;  // counts connections, so a late answer finds its own gone
  int32_t requests_ = 0;
  int32_t pending_ = 0;   // our question awaiting its answer
  int32_t answered_ = 0;  // the peer's question we said yes to
  QTimer answerTimer_;
  // The peer's asks the open question answers, in the order they came.
  std::vector<int32_t> asks_;
  OpenQuestion newGameQuestion_;
  OpenQuestion chooseQuestion_;
};

}  // namespace game
