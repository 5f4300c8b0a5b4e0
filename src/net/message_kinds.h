// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The seven kinds of message, in the order the dispatcher tries their kind
// words: "SYOUGI_MSG" + the kind's digit, then ":" and the payload.
//
//   1  the extension between two copies of this program
//   2  a position: field 1 the board, field 2 the move number
//   3  the acknowledgement "SYOUGI_MSG3:SEND_OK"
//   4  chat, typed into the message line
//   5  the resignation, one fixed text
//   6  a canned text or the strength declaration
//   7  the pass "SYOUGI_MSG7:PASS"
//
// A message of fixed length ends where its form ends, so the framer need not
// wait for the next kind word to know it is whole: a fixed text after its
// last unit, a position after the digits of its move number. What each
// holds, and how it is written and read, is the codec's (message_codec.h).

#include <QString>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>

namespace net {

enum class MessageKind { None = 0, Unused, Position, Ack, Chat, Resign, Canned, Pass };

// "SYOUGI_MSG" + digit + ":", before every payload.
inline constexpr int kKindPrefixUnits = 12;

inline constexpr char16_t kAckMessage[] = u"SYOUGI_MSG3:SEND_OK";
inline constexpr char16_t kResignMessage[] =
    u"SYOUGI_MSG5:投了です。あなたの勝ちです。有り難うございました。";
inline constexpr char16_t kPassMessage[] = u"SYOUGI_MSG7:PASS";

struct MessageKindInfo {
  MessageKind kind;
  char digit;
  const char16_t* fixedText;  // the whole message where it never varies, else nullptr
  bool fixedLength;
};

inline constexpr MessageKindInfo kMessageKinds[] = {
    {MessageKind::Unused, '1', nullptr, false},
    {MessageKind::Position, '2', nullptr, true},
    {MessageKind::Ack, '3', kAckMessage, true},
    {MessageKind::Chat, '4', nullptr, false},
    {MessageKind::Resign, '5', kResignMessage, true},
    {MessageKind::Canned, '6', nullptr, false},
    {MessageKind::Pass, '7', kPassMessage, true},
};

inline constexpr char kFirstKindDigit = kMessageKinds[0].digit;
inline constexpr char kLastKindDigit = kMessageKinds[std::size(kMessageKinds) - 1].digit;

// The rows follow the kinds' order and their digits count up from the
// first, so a kind or a digit finds its row by index: the framer asks for
// every message it looks at.
constexpr bool RowsInOrder() {
  for (size_t row = 0; row < std::size(kMessageKinds); ++row) {
    if (static_cast<size_t>(kMessageKinds[row].kind) != row + 1) return false;
    if (kMessageKinds[row].digit != kMessageKinds[0].digit + static_cast<char>(row)) return false;
  }
  return true;
}
static_assert(RowsInOrder(), "the table of message kinds is indexed by kind and by digit");

// The table's row of a kind; nullptr for MessageKind::None.
constexpr const MessageKindInfo* KindInfo(MessageKind kind) {
  const auto row = static_cast<size_t>(kind) - 1;
  return row < std::size(kMessageKinds) ? &kMessageKinds[row] : nullptr;
}
// The kind a digit stands for; None for any other character.
constexpr MessageKind KindOfDigit(char16_t digit) {
  return digit >= kFirstKindDigit && digit <= kLastKindDigit
             ? kMessageKinds[digit - kFirstKindDigit].kind
             : MessageKind::None;
}

// "SYOUGI_MSG" + the kind's digit.
QString KindWord(MessageKind kind);
// The kind word and its colon, which every sender puts before its payload.
QString KindPrefix(MessageKind kind);
// The fixed text of the kind; empty for a kind whose text varies.
QString FixedMessage(MessageKind kind);
// The first kind whose word occurs anywhere in `text`, in the table's order.
MessageKind FindKind(const QString& text);

// Field 2 of a position message read as the move number: blanks, then
// decimal digits, below the largest 32-bit number so that the next move
// number still fits; anything else is nullopt.
std::optional<int32_t> ReadMoveNumber(QStringView field);

}  // namespace net
