#pragma once
// The seven kinds of message, in the order the dispatcher tries their kind
// words: "SYOUGI_MSG" + the kind's digit, then ":" and the payload.
//
//   1  unused; nothing happens
//   2  a position: field 1 the board, field 2 the move number
//   3  the acknowledgement "SYOUGI_MSG3:SEND_OK"
//   4  chat, typed into the message line
//   5  the resignation, one fixed text
//   6  a canned text or the strength declaration
//   7  the pass "SYOUGI_MSG7:PASS"
//
// A message of fixed length ends where its form ends, so the framer need not
// wait for the next kind word to know it is whole: a fixed text after its
// last unit, a position after the digits of its move number.

#include <QString>
#include <cstddef>
#include <iterator>

namespace net {

enum class MessageKind { None = 0, Unused, Position, Ack, Chat, Resign, Canned, Pass };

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

// The table's row of a kind; nullptr for MessageKind::None.
constexpr const MessageKindInfo* KindInfo(MessageKind kind) {
  for (const MessageKindInfo& info : kMessageKinds) {
    if (info.kind == kind) return &info;
  }
  return nullptr;
}
// The kind a digit stands for; None for any other character.
constexpr MessageKind KindOfDigit(char16_t digit) {
  for (const MessageKindInfo& info : kMessageKinds) {
    if (info.digit == digit) return info.kind;
  }
  return MessageKind::None;
}

// "SYOUGI_MSG" + the kind's digit.
QString KindWord(MessageKind kind);
// The kind word and its colon, which every sender puts before its payload.
QString KindPrefix(MessageKind kind);
// The fixed text of the kind; empty for a kind whose text varies.
QString FixedMessage(MessageKind kind);
// The first kind whose word occurs anywhere in `text`, in the table's order.
MessageKind FindKind(const QString& text);

}  // namespace net
