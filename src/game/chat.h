// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sending side of the players' talk: chat typed into the message line,
// canned texts from the menus and the one-time strength declaration.

#include <QString>

#include "game/canned_texts.h"
#include "game/game_context.h"

namespace game {

class Chat {
 public:
  explicit Chat(GameContext& context) : c_(context) {}

  // `text` as typed, cut at 500 code units; one at a time until answered.
  void SendChat(QString text);
  void SendCanned(CannedMenu menu, int index);
  // Level `index` of the strength menu, once per connection.
  void DeclareStrength(int index);

 private:
  GameContext& c_;
};

}  // namespace game
