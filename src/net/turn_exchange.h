// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exchange of whole positions between the two copies: sending the board
// after a move or a pass, taking over a received one, resigning and resetting.

#include <QString>
#include <cstdint>
#include <optional>

#include "net/game_context.h"

namespace net {

class Messaging;

// Field 2 of a position message read as the move number: blanks, then
// decimal digits, below the largest 32-bit number so that the next move
// number still fits; anything else is nullopt.
std::optional<int32_t> ReadMoveNumber(const QString& field);

// The side that moves a move number: odd-numbered moves and passes are
// black's ("bl1", "先手"), even ones white's ("wh2", "後手").
QString KomaOfMove(int32_t move);
QString SideOfMove(int32_t move);

class TurnExchange {
 public:
  TurnExchange(NetContext& context, Messaging& messaging) : c_(context), messaging_(messaging) {}

  void SendBan();
  // Field 1 (the position) and field 2 (the move number) of a position
  // message; false when they could not be read, or when they are the
  // client's half of a crossing on the server (nothing has changed then).
  bool ReceivePosition(const QString& position, const QString& moveNumber);
  void Command1_Click();   // pass; asks first while a stone could go down
  void mnuToryou_Click();  // resign
  void mnuInit_Click();    // reset the board
  // "通信将棋：あなた=" + SideLabel + ":第 " + TeCount + "手"
  QString Title() const;

 private:
  void StartClocks();
  // MyKoma and SideLabel become those of the side that moves `move`.
  void TakeSideOf(int32_t move);

  NetContext& c_;
  Messaging& messaging_;
};

}  // namespace net
