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

}  // namespace net
