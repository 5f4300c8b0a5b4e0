#pragma once
// Splits the bytes of one connection into messages.
//
// Wire format: a message is UTF-16LE text without byte order mark, framing,
// terminator or length:  message = kind ":" payload [":" field2]
//                        kind    = "SYOUGI_MSG" digit(1-7)
// Since the wire carries no boundaries, the receiver keeps the bytes of each
// connection: an odd trailing byte waits for the next receipt; a receipt is
// split before the second and every later kind word followed by ":"; a tail
// that is provably incomplete (a prefix of a kind word, a position shorter
// than its fixed form, a prefix of one of the fixed texts) is held back.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace net {

class MessageFramer {
 public:
  // Adds received bytes and returns the messages now complete, in order.
  QStringList Feed(const QByteArray& bytes);
  void Clear();
  int PendingBytes() const { return static_cast<int>(bytes_.size()); }

 private:
  QByteArray bytes_;
};

QByteArray EncodeUtf16Le(const QString& text);
QString DecodeUtf16Le(const QByteArray& bytes);  // an odd last byte is dropped

}  // namespace net
