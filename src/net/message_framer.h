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
// of one, cut at any byte, and the rest of a cut may come a retransmission
// later. The framer keeps the bytes of its connection not yet taken and
// takes from them every message it can be sure of:
//  - A message starts at a kind word followed by ":", found at either byte
//    alignment, and runs up to the next one. A position or a fixed text ends
//    where its form ends (a position after the digits of its move number),
//    and is taken as soon as that end is there, whatever follows it.
//  - Bytes that belong to no message (after the end of a position or fixed
//    text, or after a dropped message, up to the next kind word) are skipped,
//    so a stray byte spoils nothing after it. Only the text before the first
//    kind word of a connection's first receipt stays with that message, as
//    every receipt's did when each was taken as one message; a first receipt
//    without any kind word is a message of its own.
//  - Free text (chat, canned text, any message whose end only the next kind
//    word shows) is taken at once, as far as it has come, and completed when
//    its rest comes: a completion is the whole text so far, to be shown
//    again, never acted on again. A tail of it that could begin a kind word
//    is left out until the rest shows what it is.
//  - Held, because the rest may still come, are: a position shorter than its
//    fixed form or whose move number is a proper prefix of the expected one
//    (so "…: 1" waits for its "2" when move 12 is expected) or is followed
//    by an odd byte (half of one more digit, maybe), a proper prefix of a
//    fixed text, and the odd last byte of free text.
//    The move number expected of a position is the one after the position
//    before it in the same receipt; the caller gives it for the first.
//  - What is held waits kHoldMs from the last bytes received, then Expire
//    takes it as it stands: a held message as it is, free text whole with
//    the tail it left out. The caller asks only once it has handled every
//    byte it has received, so a backlog never runs the wait out.
//  - A tail that could begin a kind word is always kept for the next
//    receipt, however long that takes: a kind word is never lost to a cut.
//  - A message longer than 1000 units is dropped (no sender makes one); the
//    limit is the message's, not that of the bytes after it, nor of the
//    start of a kind word that a receipt ends in.
// Whatever the cuts, and whatever the pauses between them shorter than the
// wait, the messages taken, each with its last completion, are those of the
// uncut stream, as long as a position's move number is the expected one.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "net/message_kinds.h"

namespace net {

// The longest message the send buffer carries: 2000 bytes.
constexpr int kMaxMessageUnits = 1000;
// "SYOUGI_MSG2:" + 191 characters + ": " + one digit.
constexpr int kShortestPosition = 206;
// How long what is held waits for the rest of its message: one TCP
// retransmission on a slow, lossy link comes a second or more after the
// bytes before it.
constexpr int64_t kHoldMs = 1500;

// What one receipt, or the end of a wait, gave.
struct Framed {
  // The free text taken last, grown by what has come since: its whole text
  // so far; empty when it has not grown. It comes before `messages`.
  QString completed;
  QStringList messages;  // the messages now complete, in order

  // A caller that wants only the messages loops over them.
  QStringList::const_iterator begin() const { return messages.cbegin(); }
  QStringList::const_iterator end() const { return messages.cend(); }
};

class MessageFramer {
 public:
  // Adds one receipt, which came at `nowMs` (of any clock that never goes
  // back). `expectedMove` is the move number the first position of the
  // receipt should carry.
  Framed Feed(const QByteArray& bytes, int64_t expectedMove, int64_t nowMs = 0);
  // When the wait for what is held runs out; nullopt when nothing waits.
  std::optional<int64_t> HoldUntil() const;
  // Takes what is held as it stands, once its wait has run out by `nowMs`.
  Framed Expire(int64_t nowMs);
  // Forgets everything: the next receipt is a new connection's first.
  void Clear();
  int PendingBytes() const { return static_cast<int>(bytes_.size()); }

 private:
  // What stands at the front of `bytes_`.
  enum class Front {
    Loose,  // nothing taken yet: skipped bytes, a kept tail, nothing at all
    Held,   // a message that may still grow into its form
    Open,   // free text taken as far as it had come
  };

  bool Waiting() const;
  // Takes the message at `at`, whose end is certain by `end`; gives the move
  // number expected after it when it is a position.
  std::optional<int64_t> TakeWhole(qsizetype at, qsizetype end, QStringList& out);
  // The last message, at `at`, which runs to the end of what has come.
  void TakeLast(qsizetype at, int64_t expected, Framed& out);
  void TakeFree(qsizetype at, Framed& out);
  // The bytes from the kind word at `at` on that are surely its message's:
  // all that has come but a tail that could begin the next kind word.
  qsizetype OwnBytes(qsizetype at) const;
  // The open free text at `at`, now known to run to `end`, as a completion.
  void Complete(qsizetype at, qsizetype end, Framed& out);
  void Hold(qsizetype at, Front front, int64_t expected);
  // Ends the message at the front: what follows `from` is kept only as far
  // as it could begin a kind word.
  void Close(qsizetype from);

  QByteArray bytes_;
  Front front_ = Front::Loose;
  // The text before the first kind word of the connection's first receipt,
  // which goes with the message of that kind word.
  QString lead_;
  // While the connection's first bytes are still here: how many of them came
  // in its first receipt (0 before that receipt); -1 once a message is taken.
  qsizetype firstReceipt_ = 0;
  // While a message is held or open at the front: where a kind word after
  // it may begin that has not yet been looked for.
  qsizetype searchedTo_ = 0;
  // The units of the open free text taken so far, its lead included.
  qsizetype shown_ = 0;
  // The move number a held position was expected to carry when it came.
  int64_t heldExpected_ = 0;
  int64_t lastBytesAt_ = 0;
};

QByteArray EncodeUtf16Le(const QString& text);
QString DecodeUtf16Le(const QByteArray& bytes);  // an odd last byte is dropped

}  // namespace net
