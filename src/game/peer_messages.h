// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What each kind of message from the peer does in this copy, once the
// messaging has framed it and chosen its kind: a position goes to the turn
// exchange, after the shared game has checked it; the extension goes to the
// shared game; texts, the resignation and the pass are shown; an
// acknowledgement frees the chat; and before each answer goes back, the
// picture is brought to the window.

#include <QString>
#include <cstdint>

#include "game/game_context.h"
#include "game/shared_game.h"
#include "game/turn_exchange.h"
#include "net/messaging.h"

namespace game {

// `text` from the peer as it is shown: without the control characters
// (U+0000 to U+001F, U+007F) that no sender types and a hostile one pads
// with, which would stand in the message line and the history as they are.
// Tab, line feed and carriage return stay: the message line has always
// shown them, the line ends as spaces.
QString PeerText(const QString& text);

class PeerMessages : public net::MessageHandler {
 public:
  PeerMessages(GameContext& context, TurnExchange& turns, SharedGame& shared)
      : c_(context), turns_(turns), shared_(shared) {}

  int64_t ExpectedMove() const override;
  bool OnPosition(const QString& position, const QString& moveNumber) override;
  void OnAcknowledgement() override;
  bool OnExtension(const QString& payload) override;
  void OnText(const QString& payload) override;
  bool OnTextGrown(const QString& shown, const QString& whole) override;
  void OnResignation(const QString& payload) override;
  void OnPass(const QString& payload) override;
  void ShowPassNotice(const QString& payload) override;
  void ShowHandled() override;

 private:
  GameContext& c_;
  TurnExchange& turns_;
  SharedGame& shared_;
};

}  // namespace game
