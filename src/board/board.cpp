// SPDX-License-Identifier: GPL-3.0-or-later
#include "board.h"

namespace board {

namespace {

// Square 63 - k for every square k: the bits in reverse order.
engine::Bitboard Reversed(engine::Bitboard b) {
  // Three swaps reverse the bits within each byte, then the byte swap reverses the rows: bit 0
  // goes to 1, 3, 7 and finally 63.
  b = ((b >> 1) & 0x5555555555555555ULL) | ((b & 0x5555555555555555ULL) << 1);
  b = ((b >> 2) & 0x3333333333333333ULL) | ((b & 0x3333333333333333ULL) << 2);
  b = ((b >> 4) & 0x0f0f0f0f0f0f0f0fULL) | ((b & 0x0f0f0f0f0f0f0f0fULL) << 4);
  return __builtin_bswap64(b);
}

}  // namespace

Board Board::FromStones(engine::Bitboard black, engine::Bitboard white) {
  Board b;
  b.black_ = black;
  // A square given to both colours stays black, so the two masks never overlap.
  b.white_ = white & ~black;
  return b;
}

Board Board::Initial() {
  return FromStones(engine::Bit(27) | engine::Bit(36), engine::Bit(28) | engine::Bit(35));
}

std::optional<Colour> Board::ColourAt(CellPoint cell) const {
  // Checked before the square is computed: (8, 0) would otherwise alias square 8, which is (0, 1).
  if (!OnBoard(cell)) return std::nullopt;
  const engine::Bitboard bit = engine::Bit(SquareOf(cell));
  if (black_ & bit) return Colour::Black;
  if (white_ & bit) return Colour::White;
  return std::nullopt;
}

void Board::Set(CellPoint cell, std::optional<Colour> colour) {
  if (!OnBoard(cell)) return;
  const engine::Bitboard bit = engine::Bit(SquareOf(cell));
  // Clearing both colours first lets a stone replace the other colour; nullopt matches neither
  // test below, so the cell ends up empty.
  black_ &= ~bit;
  white_ &= ~bit;
  if (colour == Colour::Black) black_ |= bit;
  if (colour == Colour::White) white_ |= bit;
}

StoneCounts CountStones(const Board& board) {
  return {board.Count(Colour::Black), board.Count(Colour::White)};
}

Board TurnedHalfRound(const Board& board) {
  // Both colours turn alike, (0, 0) going to (7, 7); turning twice restores the board.
  return Board::FromStones(Reversed(board.Stones(Colour::Black)),
                           Reversed(board.Stones(Colour::White)));
}

}  // namespace board
