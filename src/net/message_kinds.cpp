// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/message_kinds.h"

namespace net {

QString KindWord(MessageKind kind) {
  const MessageKindInfo* info = KindInfo(kind);
  return info == nullptr ? QString() : QStringLiteral("SYOUGI_MSG") + QLatin1Char(info->digit);
}

QString KindPrefix(MessageKind kind) { return KindWord(kind) + QLatin1Char(':'); }

QString FixedMessage(MessageKind kind) {
  const MessageKindInfo* info = KindInfo(kind);
  return info == nullptr || info->fixedText == nullptr ? QString()
                                                       : QString::fromUtf16(info->fixedText);
}

MessageKind FindKind(const QString& text) {
  for (const MessageKindInfo& info : kMessageKinds) {
    if (text.contains(KindWord(info.kind))) return info.kind;
  }
  return MessageKind::None;
}

// Field 2 of a position message: the move number, after the space that
// follows the colon. Anything but blanks and then digits is refused, and so
// is a number whose successor would not fit: the next local move adds 1.
std::optional<int32_t> ReadMoveNumber(const QString& field) {
  int i = 0;
  while (i < field.size() && field[i] == QLatin1Char(' ')) ++i;
  if (i == field.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < field.size(); ++i) {
    const QChar c = field[i];
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    value = value * 10 + (c.unicode() - '0');
    if (value >= INT32_MAX) return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

}  // namespace net
