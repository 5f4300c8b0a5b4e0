// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Splits the bytes of one connection into messages.
//
// Wire format: a message is UTF-16LE text without byte order mark, framing,
// terminator or length, sent with one send call:
//     message  = kind ":" payload [":" field2]
//     kind     = "SYOUGI_MSG" digit          digit 1 to 7
//     position = "SYOUGI_MSG2:" 191 chars ": " digits        (206 units and more)
//     fixed    = "SYOUGI_MSG3:SEND_OK" | "SYOUGI_MSG5:投了です。…" | "SYOUGI_MSG7:PASS"
//
// TCP keeps no boundaries, so one receipt may hold several messages or part
// of one, cut at any byte. The framer keeps the bytes of its connection not
// yet taken and takes from them every message it can be sure of:
//  - A message starts at a kind word followed by ":", found at either byte
//    alignment, and runs up to the next one. A position or a fixed text ends
//    where its form ends (a position after the digits of its move number).
//  - Bytes that belong to no message (after the end of a position or fixed
//    text, or after a dropped message, up to the next kind word) are skipped,
//    so a stray byte spoils nothing after it. Only the text before the first
//    kind word of a connection's first receipt stays with that message, as
//    every receipt's did when each was taken as one message; a first receipt
//    without any kind word is a message of its own.
//  - The last message of what has arrived is held, to be completed by the
//    next receipt, unless its end is certain: held are a tail ending in an
//    odd byte (the whole message it ends in), free text (chat, canned text,
//    any message whose end only the next kind word shows), a proper prefix
//    of a fixed text, a position shorter than its fixed form or whose move
//    number is a proper prefix of the expected one (so "…: 1" waits for its
//    "2" when move 12 is expected), and, after a message whose end is
//    certain, a proper prefix of a kind word.
//  - What is held waits a bounded time for more bytes (the caller's timer),
//    then TakeHeld takes it as it stands, so a peer that really sent it is
//    never left waiting: a message held is then taken as it is, a bare
//    prefix of a kind word is skipped.
//  - A message longer than 1000 units is dropped (no sender makes one).
// Whatever the cuts, the messages taken are those of the uncut stream, as
// long as a position's move number is the expected one.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "net/message_kinds.h"

namespace net {

// The longest message the send buffer carries: 2000 bytes.
constexpr int kMaxMessageUnits = 1000;
// "SYOUGI_MSG2:" + 191 characters + ": " + one digit.
constexpr int kShortestPosition = 206;

class MessageFramer {
 public:
  // Adds one receipt and returns the messages now complete, in order.
  // `expectedMove` is the move number the next position should carry.
  QStringList Feed(const QByteArray& bytes, int64_t expectedMove);
  // The wait for more bytes is over: takes what is held as it stands.
  QStringList TakeHeld();
  // Forgets everything: the next receipt is a new connection's first.
  void Clear();
  int PendingBytes() const { return static_cast<int>(bytes_.size()); }

 private:
  void TakeMessage(qsizetype at, qsizetype end, QStringList& out);
  void SkipTo(qsizetype at);

  QByteArray bytes_;
  // The text before the first kind word of the connection's first receipt,
  // which goes with the message of that kind word.
  QString lead_;
  // While the connection's first bytes are still here: how many of them came
  // in its first receipt (0 before that receipt); -1 once a message is taken.
  qsizetype firstReceipt_ = 0;
  // While a message is held at the front of `bytes_`: where a kind word
  // after it may begin that has not yet been looked for; 0 otherwise.
  qsizetype searchedTo_ = 0;
};

QByteArray EncodeUtf16Le(const QString& text);
QString DecodeUtf16Le(const QByteArray& bytes);  // an odd last byte is dropped

}  // namespace net
