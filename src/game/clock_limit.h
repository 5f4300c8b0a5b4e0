// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How far a clock counts: no further than its text beside the board shows
// whole, whether counted here or taken from the peer.

#include <cstdint>

namespace game {

// 99h59m59s: a hundred hours would push the text past the window's edge.
constexpr int32_t kClockMaxSecs = 99 * 3600 + 59 * 60 + 59;

}  // namespace game
