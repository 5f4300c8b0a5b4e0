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
// of one. The framer keeps the undelivered bytes of its connection:
//  - an odd trailing byte waits for its partner, so UTF-16 stays aligned;
//  - the text is cut before the second and every later kind word followed by
//    ":"; anything before the first kind word stays with the first message;
//  - the last piece is held back while it is provably incomplete: a prefix of
//    a kind word, a position shorter than 206 units, or a shorter prefix of
//    one of the fixed texts;
//  - after a complete position or fixed text, a trailing prefix of a kind word
//    is the start of the next message and is held back with it;
//  - a message longer than 1000 units is dropped (no sender makes one).
// A position of move 10 and later has 207 units or more: one cut between the
// digits of its move number cannot be told from a shorter number, so it is
// delivered with the digits that have arrived.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace net {

// The longest message the send buffer carries: 2000 bytes.
constexpr int kMaxMessageUnits = 1000;
// "SYOUGI_MSG2:" + 191 characters + ": " + one digit.
constexpr int kShortestPosition = 206;

extern const char16_t kAckMessage[];     // "SYOUGI_MSG3:SEND_OK"
extern const char16_t kResignMessage[];  // "SYOUGI_MSG5:投了です。…"
extern const char16_t kPassMessage[];    // "SYOUGI_MSG7:PASS"

// "SYOUGI_MSG" + the kind's digit.
QString KindWord(int kind);

class MessageFramer {
 public:
  // Adds received bytes and returns the messages now complete, in order.
  QStringList Feed(const QByteArray& bytes);
  void Clear() { bytes_.clear(); }
  int PendingBytes() const { return static_cast<int>(bytes_.size()); }

 private:
  QByteArray bytes_;
};

QByteArray EncodeUtf16Le(const QString& text);
QString DecodeUtf16Le(const QByteArray& bytes);  // an odd last byte is dropped

}  // namespace net
