// SPDX-License-Identifier: GPL-3.0-or-later
#include "lan/found_server.h"

namespace lan {

QString FoundServer::DisplayName() const {
  if (addresses.isEmpty()) return serviceName;
  return serviceName + QStringLiteral("（") + Address() + QStringLiteral("）");
}

}  // namespace lan
