// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The computer as the opponent, in place of the peer: it takes what the
// player sends as a peer would, keeps its own board from its own side of
// the table, thinks on a thread of its own, and answers with the messages a
// peer would send, handed to the messaging's dispatch as if received. So
// its moves are heard, clocked, recorded and judged as a peer's are.
//
// Each position the player sends is kept with the board before it, so that
// 取り消し can take back the player's last move and whatever the computer
// answered (a move, or a pass).

#include <QObject>
#include <QString>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "board/board.h"
#include "engine/engine.h"
#include "game/background_search.h"
#include "game/game_context.h"
#include "game/turn_exchange.h"
#include "net/message_codec.h"

namespace game {

class ComputerOpponent : public LocalOpponent {
 public:
  ComputerOpponent(GameContext& context, TurnExchange& turns) : c_(context), turns_(turns) {}

  // A game against the computer at `level` (engine::LevelLimit), on a
  // fresh board; the player moves first, as black, or second, as white.
  // Nothing while a peer is connected or a game against the computer goes
  // on; the window offers it only while no connection is being made either.
  void Play(int level, bool playerFirst);
  // The game against the computer is over (切断): nothing it thinks arrives.
  void End();
  // 初期化: a new game with the same level and sides.
  void NewGame();
  // Takes back the player's last move and the answer to it; false when the
  // player has made no move to take back.
  bool TakeBack();
  // The search of each move from now on, whatever the level; a test gives
  // a node budget, so that the moves are the same on every run.
  void SetLimit(const engine::Limit& limit) { fixedLimit_ = limit; }

  bool Playing() const { return c_.opponent == this; }
  // The game against the computer has ended and nothing waits on it: the
  // viewer and another level are free, as without a connection.
  bool Finished() const { return Playing() && c_.state.GameOver; }
  bool CanTakeBack() const { return !history_.empty(); }
  bool Thinking() const { return search_.Running(); }
  int Level() const { return level_; }

  void Take(const net::Message& message) override;

 private:
  struct Before {
    board::Board board;  // the computer's board before the player's move
    int32_t move;       // the number of the move that made it
  };

  void ReadInbox();
  void Receive(const net::Message& message);
  void ReceivePosition(const net::PositionMessage& position);
  void Think();
  void Answer(int move);
  void Dispatch(const net::Message& message);
  void Forget();

  GameContext& c_;
  TurnExchange& turns_;
  int level_ = engine::kLowestLevel;
  bool playerFirst_ = true;
  std::optional<engine::Limit> fixedLimit_;
  board::Board board_;  // turned through 180 degrees from the player's
  int32_t move_ = 0;       // the number of the last move on it
  std::vector<Before> history_;
  // What the player sent, read once the send is over, as a peer reads it
  // when it arrives.
  std::deque<net::Message> inbox_;
  QObject mail_;
  BackgroundSearch search_;
};

}  // namespace game
