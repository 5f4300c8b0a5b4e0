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

// The kinds are tried in the table's order, so the lowest digit found after
// any "SYOUGI_MSG" wins: one pass over the text finds it, without a word
// made for each kind.
MessageKind FindKind(const QString& text) {
  constexpr QStringView stem = u"SYOUGI_MSG";
  const QStringView all(text);
  char16_t lowest = 0;
  for (qsizetype at = all.indexOf(stem); at >= 0; at = all.indexOf(stem, at + 1)) {
    const qsizetype digit = at + stem.size();
    if (digit >= all.size()) break;
    const char16_t d = all[digit].unicode();
    if (KindOfDigit(d) != MessageKind::None && (lowest == 0 || d < lowest)) lowest = d;
    if (lowest == kFirstKindDigit) break;
  }
  return lowest == 0 ? MessageKind::None : KindOfDigit(lowest);
}

// Field 2 of a position message: the move number, after the space that
// follows the colon. Anything but blanks and then digits is refused, and so
// is a number whose successor would not fit: the next local move adds 1.
std::optional<int32_t> ReadMoveNumber(QStringView field) {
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
