// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// NAT-PMP, through libnatpmp: UDP requests to the default gateway on port
// 5351, retried with a growing interval until it answers or our bound runs out.

#include <memory>

#include "router/protocol.h"

namespace router {

std::unique_ptr<Protocol> NewNatPmp();

}  // namespace router
