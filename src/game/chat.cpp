// SPDX-License-Identifier: GPL-3.0-or-later
// Only free text waits for its acknowledgement (SendLock); canned texts and
// the strength declaration go out at any time, and any acknowledgement that
// comes back releases the lock.
#include "game/chat.h"

#include "net/message_codec.h"

namespace game {

namespace {

constexpr int kChatLimit = 500;  // UTF-16 code units; keeps a chat message within 1024 bytes

}  // namespace

void Chat::SendChat(QString text) {
  if (c_.state.SendLock) return;
  c_.state.SendLock = true;
  c_.view.SendAllowed(false);
  if (text.size() >= kChatLimit) text.truncate(kChatLimit);
  SendIfConnected(c_, net::ChatMessage{text});
  if (c_.state.Connected) c_.view.NoteSent(text);
}

void Chat::SendCanned(CannedMenu menu, int index) {
  const QString text = CannedText(menu, index);
  Send(c_, net::CannedMessage{text});
  c_.view.NoteSent(text);
}

void Chat::DeclareStrength(int index) {
  if (index < 0 || index >= kStrengthItems) return;
  if (c_.view.HasDeclared(index)) return;
  c_.view.StrengthDeclared(index);
  c_.state.StrongCount = 5;
  const QString text = StrengthDeclaration(index);
  Send(c_, net::CannedMessage{text});
  c_.view.NoteSent(text);
}

}  // namespace game
