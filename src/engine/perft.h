// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Counting the move sequences of a given length, to prove move generation
// right against the published counts and to measure its speed. A forced pass
// counts as a ply; a game that ends before the depth counts for nothing.

#include <cstdint>

#include "engine/position.h"

namespace engine {

uint64_t Perft(const Position& position, int depth);

}  // namespace engine
