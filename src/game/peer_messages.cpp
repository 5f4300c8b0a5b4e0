// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/peer_messages.h"

#include "game/game_end.h"

#include <algorithm>
#include <iterator>

namespace game {

namespace {

// Turns each decoded message from the peer into changes of the game's state, the message line or
// the window, with control characters taken out of the text first. The text shown last is kept as
// received, so that a longer one can be matched with its start. OnPass notes which queue numbers
// its notice has covered, for later passes and for ShowHandled.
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

bool PeerMessages::OnPosition(const net::PositionMessage& position) {
  // The turn exchange gets the position only when the shared game's check has passed.
  return shared_.CheckPosition(position) && turns_.ReceivePosition(position);
}

void PeerMessages::OnExtension(const net::ExtensionMessage& message) { shared_.Receive(message); }

// Any acknowledgement frees the chat, also one of a canned text.
void PeerMessages::OnAcknowledgement() {
  c_.state.SendLock = false;
  c_.view.SendAllowed(true);
}

void PeerMessages::OnChat(const net::ChatMessage& message) { ShowText(message.text); }

void PeerMessages::OnCanned(const net::CannedMessage& message) { ShowText(message.text); }

void PeerMessages::ShowText(const QString& text) {
  c_.view.SetMessageLine(PeerText(text));
  textShown_ = text;
}

// The line stands once, whole, where its start stood.
void PeerMessages::OnTextGrown(const QString& whole) {
  if (!textShown_ || whole == *textShown_) return;
  const QString start = PeerText(*textShown_);
  const QString grown = PeerText(whole);
  // Read before the view grows the text, which may change the line.
  const bool inLine = c_.view.MessageLine() == start;
  if (grown != start) c_.view.GrowMessageLine(grown, inLine);
  if (inLine) textShown_ = whole;
}

void PeerMessages::OnResignation(const net::Resignation& message) {
  c_.view.SetMessageLine(PeerText(message.text));
  EndGame(c_);
}

void PeerMessages::OnPass(const net::PassMessage& message) {
  const QString text = PeerText(message.text);
  c_.view.SetMessageLine(text);
  const uint64_t queued = c_.messaging.Current();
  // If the notice closed with 7 as the last queued, passes numbered 5 or 7 are covered and one
  // numbered 8 opens a new notice.
  const bool waitedBehind = queued != 0 && queued <= coveredThrough_;
  if (passNoticeOpen_ || waitedBehind) {
    coveredPass_ = queued;
    return;
  }
  // Set before the box opens: a pass handled while it is open comes back into this method and must
  // return above.
  passNoticeOpen_ = true;
  c_.messaging.KeepHandling();
  c_.host.MessageBox(text + QString::fromUtf8("です。"));
  passNoticeOpen_ = false;
  // Whatever waits in the queue came while the notice was open.
  coveredThrough_ = c_.messaging.LastQueued();
}

void PeerMessages::ShowHandled() {
  const uint64_t queued = c_.messaging.Current();
  // Zero is ruled out first because coveredPass_ also starts at 0.
  if (queued != 0 && queued == coveredPass_) return;
  c_.host.ShowBoard();
}

}  // namespace game
