// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a move back from the boards before and after it: the game checks
// a received board against the one it holds, a new game is told by its first
// board, and the last-move mark and the flip animation are drawn from the
// boards shown one after another.

#include <optional>

#include "board.h"

namespace board {

struct Move {
  CellPoint cell;
  Colour colour = Colour::Black;
};

// How strictly the change between the boards is read.
enum class Reading {
  // The one legal drop whose play (flips and all) gives the later board.
  Rule,
  // The cell that was empty and now holds a stone, when it is the only one
  // and no stone was taken away; stones turned besides are not checked
  // against any rule. What the screen marks as the last stone placed,
  // whichever way a shown board came to be.
  Placement,
  // The one legal drop whose play gives the mover's stones of the later
  // board; the other colour's stones are not compared, so a record line
  // that lost one of them elsewhere still reads as the move.
  MoverStones,
};

// Nothing changed between the two boards: what a pass leaves.
inline bool IsPass(const Board& before, const Board& after) { return before == after; }

// The move that turns `before` into `after`, read as `reading` says; nullopt
// for an unchanged board (a pass is no drop) and for a change the reading
// does not take. `colour` nullopt takes either colour, black tried first.
std::optional<Move> MoveBetween(const Board& before, const Board& after,
                                std::optional<Colour> colour, Reading reading = Reading::Rule);

}  // namespace board
