// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exchange of whole positions between the two copies: sending the board
// after a move or a pass, taking over a received one, resigning, resetting.

#include <QString>
#include <cstdint>
#include <vector>

#include "board/board.h"
#include "game/game_context.h"
#include "net/message_codec.h"

namespace game {

// The side that moves a move number: odd-numbered moves and passes are
// black's ("先手"), even ones white's ("後手").
board::Colour ColourOfMove(int32_t move);
QString SideOfMove(int32_t move);

// The cell codes of `position` in normal order, or reversed as this program
// sends its board.
std::vector<int> CellCodes(const board::Board& board, bool reversed);
// The position message of `position` after move `move`: reversed, in
// hex-pair form.
net::PositionMessage PositionMessageOf(const board::Board& board, int32_t move);

class TurnExchange {
 public:
  explicit TurnExchange(GameContext& context) : c_(context) {}

  void SendBan();
  // False when it is the client's half of a crossing on the server
  // (nothing has changed then).
  bool ReceivePosition(const net::PositionMessage& position);
  // Asks first while a stone could go down; nothing without a connection.
  void Pass();
  void Resign();
  // The initial position, the next move black's and either player's, the
  // clocks at zero and stopped, the title the program opens with ("ミョルト").
  void NewBoard();
  // Move numbers for a coming connection: from 1 on a fresh board or after
  // a game against the computer, else on from the game in progress.
  void StartNumbering();
  // "通信将棋：あなた=" + SideLabel + ":第 " + TeCount + "手"
  QString Title() const;

 private:
  void StartClocks();
  // MyColour and SideLabel become those of the side that moves `move`.
  void TakeSideOf(int32_t move);

  GameContext& c_;
};

}  // namespace game
