// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/peer_messages.h"

#include "game/game_end.h"

#include <algorithm>
#include <iterator>

namespace game {

namespace {

bool Shown(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x20 && u != 0x7F) || u == u'\t' || u == u'\n' || u == u'\r';
}

}  // namespace

QString PeerText(const QString& text) {
  // Most texts hold none: they are given back without a copy.
  const auto first = std::find_if_not(text.cbegin(), text.cend(), Shown);
  if (first == text.cend()) return text;
  QString shown(text.cbegin(), first - text.cbegin());
  shown.reserve(text.size());
  std::copy_if(first, text.cend(), std::back_inserter(shown), Shown);
  return shown;
}

int64_t PeerMessages::ExpectedMove() const { return int64_t{c_.state.TeCount} + 1; }

bool PeerMessages::OnPosition(const QString& position, const QString& moveNumber) {
  return shared_.CheckPosition(position, moveNumber) && turns_.ReceivePosition(position, moveNumber);
}

bool PeerMessages::OnExtension(const QString& payload) { return shared_.Receive(payload); }

// Any acknowledgement frees the chat, also one of a canned text.
void PeerMessages::OnAcknowledgement() {
  c_.state.SendLock = false;
  c_.view.EnableSend(true);
}

void PeerMessages::OnText(const QString& payload) { c_.view.SetMessageLine(PeerText(payload)); }

// The line stands once, whole, where its start stood; in the message line
// only while that still shows the start: what the player typed since stays.
bool PeerMessages::OnTextGrown(const QString& shown, const QString& whole) {
  const QString start = PeerText(shown);
  const QString grown = PeerText(whole);
  const bool inLine = c_.view.MessageLine() == start;
  if (grown != start) c_.view.GrowMessageLine(grown, inLine);
  return inLine;
}

void PeerMessages::OnResignation(const QString& payload) {
  c_.view.SetMessageLine(PeerText(payload));
  EndGame(c_);
}

void PeerMessages::OnPass(const QString& payload) { c_.view.SetMessageLine(PeerText(payload)); }

void PeerMessages::ShowPassNotice(const QString& payload) {
  c_.host.MessageBox(PeerText(payload) + QString::fromUtf8("です。"));
}

void PeerMessages::ShowHandled() { c_.host.PresentBackSurface(); }

}  // namespace game
