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

class TurnExchange {
 public:
  TurnExchange(NetContext& context, Messaging& messaging) : c_(context), messaging_(messaging) {}

  void SendBan();
  // Field 1 (the position) and field 2 (the move number) of a position
  // message; false when they could not be read (nothing has changed then).
  bool ReceivePosition(const QString& position, const QString& moveNumber);
  void Command1_Click();   // pass
  void mnuToryou_Click();  // resign
  void mnuInit_Click();    // reset the board
  // "通信将棋：あなた=" + SideLabel + ":第 " + TeCount + "手"
  QString Title() const;

 private:
  void StartClocks();

  NetContext& c_;
  Messaging& messaging_;
};

}  // namespace net
