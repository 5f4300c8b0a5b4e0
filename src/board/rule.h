// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's one rule: a stone dropped on an empty cell closes, in each of the
// eight directions, a straight unbroken run of opponent stones against a stone
// of the mover's own; every closed run turns to the mover's colour. A drop
// that closes no run is refused. A run ends at the board's edge: it never
// wraps round to the next row.

#include <optional>
#include <vector>

#include "board.h"
#include "engine/bits.h"

namespace board {

// The stones a drop of `mover` on `cell` would turn. The cell itself is not
// looked at, only the runs that begin next to it; none off the board.
engine::Bitboard Flips(const Board& board, Colour mover, CellPoint cell);

// The board after `mover` drops on `cell`; nullopt when the cell is off the
// board or taken, or the drop turns nothing.
std::optional<Board> Play(const Board& board, Colour mover, CellPoint cell);

// The empty cells where a drop of `mover` turns at least one stone.
engine::Bitboard LegalMoveSquares(const Board& board, Colour mover);
// The same cells, top row first and each row from left to right.
std::vector<CellPoint> LegalMoves(const Board& board, Colour mover);
bool HasLegalMove(const Board& board, Colour mover);

// Neither colour has a legal move; a full board is one case of it.
bool IsGameOver(const Board& board);

}  // namespace board
