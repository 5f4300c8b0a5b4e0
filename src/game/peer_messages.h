// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What each kind of message from the peer does in this copy, once the
// messaging has framed it and chosen its kind: a position goes to the turn
// exchange; texts, the resignation and the pass are shown; an
// acknowledgement frees the chat; and before each answer goes back, the
// picture is brought to the window.

#include <QString>
#include <cstdint>

#include "game/game_context.h"
#include "game/turn_exchange.h"
#include "net/messaging.h"

namespace game {

class PeerMessages : public net::MessageHandler {
 public:
  PeerMessages(GameContext& context, TurnExchange& turns) : c_(context), turns_(turns) {}

  int64_t ExpectedMove() const override;
  bool OnPosition(const QString& position, const QString& moveNumber) override;
  void OnAcknowledgement() override;
  void OnText(const QString& payload) override;
  bool OnTextGrown(const QString& shown, const QString& whole) override;
  void OnResignation(const QString& payload) override;
  void OnPass(const QString& payload) override;
  void ShowPassNotice(const QString& payload) override;
  void ShowHandled() override;

 private:
  GameContext& c_;
  TurnExchange& turns_;
};

}  // namespace game
