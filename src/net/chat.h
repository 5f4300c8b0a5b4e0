// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sending side of the players' talk: chat typed into the message line,
// canned texts from the menus and the one-time strength declaration.

#include "net/canned_texts.h"
#include "net/game_context.h"

namespace net {

class Messaging;

class Chat {
 public:
  Chat(NetContext& context, Messaging& messaging);

  void Command5_Click();
  void SendCanned(CannedMenu menu, int index);
  void mnuSrtrong_Click(int index);
  void Text2_DblClick();

 private:
  NetContext& c_;
  Messaging& messaging_;
};

}  // namespace net
