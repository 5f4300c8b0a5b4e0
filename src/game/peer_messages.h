// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What each kind of message from the peer does in this copy, once the
// messaging has framed and decoded it: a position goes to the turn
// exchange, after the shared game has checked it; the extension goes to the
// shared game; texts, the resignation and the pass are shown; an
// acknowledgement frees the chat; and before each answer goes back, the
// picture is brought to the window.
//
// The pass notice is modal, and the peer's messages go on being handled
// while it is open. Passes that come meanwhile, and those that waited
// behind it in the queue when it closed, are covered by it: a flood of
// them opens one box, not one after another, and each one covered changes
// nothing on the board, so the picture is not copied for it either. A real
// peer never sends two passes without a position between.
//
// A text the network cut is shown as far as it has come; its rest replaces
// it where it stands, in the message line only while the line still shows
// that start: what the player typed since stays.

#include <QString>
#include <cstdint>
#include <optional>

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
  bool OnPosition(const net::PositionMessage& position) override;
  void OnAcknowledgement() override;
  void OnExtension(const net::ExtensionMessage& message) override;
  void OnChat(const net::ChatMessage& message) override;
  void OnCanned(const net::CannedMessage& message) override;
  void OnTextGrown(const QString& whole) override;
  void OnResignation(const net::Resignation& message) override;
  void OnPass(const net::PassMessage& message) override;
  void ShowHandled() override;

 private:
  void ShowText(const QString& text);

  GameContext& c_;
  TurnExchange& turns_;
  SharedGame& shared_;
  // The text shown last, as far as it had come.
  std::optional<QString> textShown_;
  bool passNoticeOpen_ = false;
  // The last of the messaging's queued texts that the last notice covers.
  uint64_t coveredThrough_ = 0;
  // The queued text that was a covered pass.
  uint64_t coveredPass_ = 0;
};

}  // namespace game
