// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A position received as a peer writes it, its two fields as text: read by
// the codec, as the messaging reads every position, then taken by the turn
// exchange. A text the codec refuses is never taken.

#include <QString>
#include <optional>
#include <variant>

#include "game/turn_exchange.h"
#include "net/message_codec.h"

namespace fakes {

inline std::optional<net::PositionMessage> PeerPosition(const QString& board,
                                                        const QString& moveNumber) {
  const std::optional<net::Message> message =
      net::DecodeMessage(QStringLiteral("SYOUGI_MSG2:") + board + QLatin1Char(':') + moveNumber);
  if (!message || !std::holds_alternative<net::PositionMessage>(*message)) return std::nullopt;
  return std::get<net::PositionMessage>(*message);
}

inline bool ReceivePosition(game::TurnExchange& turns, const QString& board,
                            const QString& moveNumber) {
  const std::optional<net::PositionMessage> position = PeerPosition(board, moveNumber);
  return position && turns.ReceivePosition(*position);
}

}  // namespace fakes
