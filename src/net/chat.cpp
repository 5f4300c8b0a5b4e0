// SPDX-License-Identifier: GPL-3.0-or-later
// Only free text waits for its acknowledgement (SendLock); canned texts and
// the strength declaration go out at any time, and any acknowledgement that
// comes back releases the lock.
#include "net/chat.h"

#include "net/message_kinds.h"
#include "net/messaging.h"

namespace net {

namespace {

constexpr int kChatLimit = 500;  // UTF-16 code units; keeps a chat message within 1024 bytes

}  // namespace

Chat::Chat(NetContext& context, Messaging& messaging) : c_(context), messaging_(messaging) {}

void Chat::Command5_Click() {
  QString text = c_.view.MessageLine();
  if (c_.state.SendLock) return;
  c_.state.SendLock = true;
  c_.view.EnableSend(false);
  if (text.size() >= kChatLimit) text.truncate(kChatLimit);
  c_.state.OutMsg = KindPrefix(MessageKind::Chat) + text;
  if (c_.state.Connected) messaging_.SendMsg();
}

void Chat::SendCanned(CannedMenu menu, int index) {
  c_.state.OutMsg = CannedText(menu, index);
  c_.state.OutMsg = KindPrefix(MessageKind::Canned) + c_.state.OutMsg;
  messaging_.SendMsg();
}

void Chat::mnuSrtrong_Click(int index) {
  if (index < 0 || index >= kStrengthItems) return;
  if (c_.view.StrengthChosen(index)) return;
  c_.view.ChooseStrength(index);
  c_.state.StrongCount = 5;
  c_.state.OutMsg = KindPrefix(MessageKind::Canned) + StrengthDeclaration(index);
  messaging_.SendMsg();
}

void Chat::Text2_DblClick() { c_.view.ClearMessageLine(); }

}  // namespace net
