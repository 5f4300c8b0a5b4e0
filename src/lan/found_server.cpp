// SPDX-License-Identifier: GPL-3.0-or-later
#include "lan/found_server.h"

namespace lan {

namespace {

// Any host on the LAN names its service: control characters in it are not
// shown.
QString Shown(const QString& name) {
  QString shown;
  shown.reserve(name.size());
  for (const QChar c : name) {
    if (c.unicode() >= 0x20 && c.unicode() != 0x7F) shown += c;
  }
  return shown;
}

}  // namespace

QString FoundServer::DisplayName() const {
  if (addresses.isEmpty()) return Shown(serviceName);
  return Shown(serviceName) + QStringLiteral("（") + Address() + QStringLiteral("）");
}

}  // namespace lan
