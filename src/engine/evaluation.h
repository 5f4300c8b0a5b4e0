// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The engine's judgement of a position that is not searched to the end, in
// hundredths of a disc for the side to move: what it expects to win by.
//
// Its terms, each weighed by how far the game has gone (the weights slide
// from the first move to the last by the number of empty squares):
// mobility (moves now), potential mobility (empty squares next to the
// opponent's stones, where moves may come), corners, stones on the squares
// next to an empty corner (which give that corner away), stable edge stones
// and parity (who is due the last move).

#include "engine/position.h"

namespace engine {

// One disc of final margin in the evaluation's units.
constexpr int kDisc = 100;

int Evaluate(const Position& position);

}  // namespace engine
