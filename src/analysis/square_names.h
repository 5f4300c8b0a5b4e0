// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names of the squares that the player reads, in the viewer, on the
// board's edges and in the exports alike: those of the standard board, so
// that a game exported and opened in another program has the same names.
//
// The record's squares are the board as shown: column a to h from the left,
// row 1 to 8 from the top. The game starts with the first mover's stones on
// d4 and e5, the standard board on d5 and e4, and each player sees the board
// from that player's own side. Of the symmetries of the board, four turn
// the game's initial position into the standard one; a game is named by the
// one that puts its first black move on f5, so both players' records of one
// game name every square alike (and a game without a black move by the
// first of the four).

#include <string>

#include "analysis/record_positions.h"

namespace analysis {

// Which of the four symmetries, 0 to 3.
using Orientation = int;

// The orientation that puts a first black move on `square` at f5, or the
// first of the four for a square no first move can be.
Orientation OrientationOfFirstMove(int square);
// That of a game: by its first black move.
Orientation GameOrientation(const RecordGame& game);

// The standard square of a square of the board as shown.
int StandardSquare(Orientation orientation, int square);
// "F5", or "f5" when `lower`; "PA" or "pa" for kPass.
std::string StandardName(Orientation orientation, int square, bool lower = false);

}  // namespace analysis
