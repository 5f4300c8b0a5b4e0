// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/peer_messages.h"

#include "game/game_end.h"

namespace game {

int64_t PeerMessages::ExpectedMove() const { return int64_t{c_.state.TeCount} + 1; }

bool PeerMessages::OnPosition(const QString& position, const QString& moveNumber) {
  return turns_.ReceivePosition(position, moveNumber);
}

// Any acknowledgement frees the chat, also one of a canned text.
void PeerMessages::OnAcknowledgement() {
  c_.state.SendLock = false;
  c_.view.EnableSend(true);
}

void PeerMessages::OnText(const QString& payload) { c_.view.SetMessageLine(payload); }

// What the player typed since the start came stays.
bool PeerMessages::OnTextGrown(const QString& shown, const QString& whole) {
  if (c_.view.MessageLine() != shown) return false;
  c_.view.SetMessageLine(whole);
  return true;
}

void PeerMessages::OnResignation(const QString& payload) {
  c_.view.SetMessageLine(payload);
  EndGame(c_);
}

void PeerMessages::OnPass(const QString& payload) { c_.view.SetMessageLine(payload); }

void PeerMessages::ShowPassNotice(const QString& payload) {
  c_.host.MessageBox(payload + QString::fromUtf8("です。"));
}

void PeerMessages::ShowHandled() { c_.host.PresentBackSurface(); }

}  // namespace game
