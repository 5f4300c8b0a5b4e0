// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game two copies of this program share, spoken in kind-1 messages,
// which the original program acknowledges and otherwise ignores.
//
// Grammar of the payload after "SYOUGI_MSG1:":
//     payload  = "my1" ";" verb *(";" key "=" value) ";."
//     verb     = "hello" | "state" | "ask" | "answer" | "reset" | "differ"
//     key      = 1*lower-case letter      value = *(letter | digit | "-")
//   hello   g=id n=move b=board t=turn c=clock "-" clock o=over u=move
//           h=heard, sent by both copies on every new connection
//   state   the same fields and r=reason, from the server: the
//           game that goes on ("a" the same or both fresh, "t" taken over,
//           "c" chosen by the server's player, "d" after a disagreement);
//           heard counts the client's position messages the server had
//           received on this connection, so that the client knows a word
//           spoken before its own last move came, and passes over it
//   ask     q=request          初期化 on the sender: a new game?
//   answer  q=request a=1|0    the player's answer
//   reset   q=request g=id     both boards reset, the new game's identifier
//   differ                     the client found a received position wrong
// id is 1 to 16 lower-case hex digits; board is the 64 cell codes as
// digits, in the order the receiver reads them (the sender's reversed
// order, as in a position message); n the sender's TeCount; t 1 when the
// sender is to move; c the sender's own clock, then its opponent's, in
// seconds; o 1 when the game has ended there; u the number of the
// sender's last move that was not acknowledged, 0 when none.
// No payload holds ":", ",", "SEND_OK" or a kind word, so no dispatcher
// cuts it and no kind is mistaken; a payload is whole only with its ";.",
// so one cut by the network waits for its rest.
//
// Until the peer's greeting has come, and with a peer that never sends one,
// nothing here changes what the game does, apart from the greeting itself
// and a disagreement shown in the message line.

#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/game_context.h"
#include "game/open_question.h"
#include "game/turn_exchange.h"

namespace game {

// What a copy says of its game.
struct Standing {
  QString id;
  int32_t move = 0;
  std::string board;  // 64 digits, as the receiver reads them
  bool toMove = false;
  std::array<int32_t, 2> clocks{0, 0};  // the sender's own, then its opponent's
  bool over = false;
  int32_t unacknowledged = 0;
};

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
  // A kind-1 payload; false while it is not whole yet.
  bool Receive(const QString& payload);
  // A received position before it is taken: shows a disagreement; false
  // when the server keeps its own position instead.
  bool CheckPosition(const QString& position, const QString& moveNumber);
  // 初期化 with a shared peer: the question goes to the peer's player; false
  // when there is no shared peer, and the board is reset here alone.
  bool RequestNewGame();

 private:
  void ForgetConnection();
  Standing Own() const;
  // The board of `s` as this copy holds its own: normal order digits.
  std::string LocalDigits() const;
  void SendExtension(const QString& verb, const QString& fields = QString());
  void SendStanding(const QString& verb, const QString& extra);
  QString StandingFields(const QString& extra) const;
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
