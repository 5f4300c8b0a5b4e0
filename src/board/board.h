// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The board: which cells hold a black stone and which a white one, as two of
// the engine's bitboards, cell (x, y) at square x + 8 * y. Column x and row y
// are as the local screen shows them, (0, 0) top left.

#include <optional>

#include "engine/bits.h"

namespace board {

enum class Colour { Black, White };

constexpr Colour Opponent(Colour c) { return c == Colour::Black ? Colour::White : Colour::Black; }

struct CellPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(CellPoint a, CellPoint b) { return a.x == b.x && a.y == b.y; }
  friend bool operator!=(CellPoint a, CellPoint b) { return !(a == b); }
};

constexpr bool OnBoard(CellPoint c) { return c.x >= 0 && c.x < 8 && c.y >= 0 && c.y < 8; }
// The engine's square of a cell on the board.
constexpr int SquareOf(CellPoint c) { return c.x + 8 * c.y; }
constexpr CellPoint CellOf(int square) { return {square % 8, square / 8}; }

struct StoneCounts {
  int black = 0;
  int white = 0;
};

class Board {
 public:
  // No stone anywhere.
  Board() = default;
  // `black` and `white` must not share a square.
  static Board FromStones(engine::Bitboard black, engine::Bitboard white);
  // Black on (3, 3) and (4, 4), white on (4, 3) and (3, 4).
  static Board Initial();

  engine::Bitboard Stones(Colour c) const { return c == Colour::Black ? black_ : white_; }
  engine::Bitboard Occupied() const { return black_ | white_; }

  // Nullopt for an empty cell and for one off the board.
  std::optional<Colour> ColourAt(CellPoint cell) const;
  bool IsEmpty(CellPoint cell) const { return !ColourAt(cell); }
  int Count(Colour c) const { return engine::Popcount(Stones(c)); }

  // Puts a stone of `colour` on the cell, or empties it for nullopt; a cell
  // off the board is left alone.
  void Set(CellPoint cell, std::optional<Colour> colour);

  friend bool operator==(const Board& a, const Board& b) {
    return a.black_ == b.black_ && a.white_ == b.white_;
  }
  friend bool operator!=(const Board& a, const Board& b) { return !(a == b); }

 private:
  engine::Bitboard black_ = 0;
  engine::Bitboard white_ = 0;
};

StoneCounts CountStones(const Board& board);

// The board turned through 180 degrees: what a peer that reads a reversed
// text in normal order sees.
Board TurnedHalfRound(const Board& board);

}  // namespace board
