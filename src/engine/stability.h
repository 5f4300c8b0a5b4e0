// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Stones that can never be turned again. A stone is stable when, along each
// of the four lines through it, the line is full or the stone touches the
// edge or a stable stone of its own colour on one side; the set grows from
// the corners and the full lines until nothing more is added. This finds
// most stable stones, never one that is not.

#include "engine/bits.h"

namespace engine {

// The stable stones of `owner`, given all the stones on the board.
Bitboard StableStones(Bitboard owner, Bitboard occupied);

// The squares on a line (row, column, diagonal) that has no empty square.
Bitboard FullLines(Bitboard occupied);

}  // namespace engine
