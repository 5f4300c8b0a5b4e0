// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's move generation is the rule: its flips read each line from
// the cell outwards and never look at the cell itself, and its legal moves
// are the empty cells where those flips are not empty.
#include "rule.h"

#include "engine/moves.h"

namespace board {

engine::Bitboard Flips(const Board& board, Colour mover, CellPoint cell) {
  if (!OnBoard(cell)) return 0;
  return engine::Flips(board.Stones(mover), board.Stones(Opponent(mover)), SquareOf(cell));
}

std::optional<Board> Play(const Board& board, Colour mover, CellPoint cell) {
  if (!OnBoard(cell) || !board.IsEmpty(cell)) return std::nullopt;
  const engine::Bitboard flips = Flips(board, mover, cell);
  if (!flips) return std::nullopt;
  const engine::Bitboard mine = board.Stones(mover) | flips | engine::Bit(SquareOf(cell));
  const engine::Bitboard theirs = board.Stones(Opponent(mover)) & ~flips;
  return mover == Colour::Black ? Board::FromStones(mine, theirs) : Board::FromStones(theirs, mine);
}

engine::Bitboard LegalMoveSquares(const Board& board, Colour mover) {
  return engine::LegalMoves(board.Stones(mover), board.Stones(Opponent(mover)));
}

std::vector<CellPoint> LegalMoves(const Board& board, Colour mover) {
  std::vector<CellPoint> cells;
  // Lowest bit first: top row first, each row left to right.
  for (engine::Bitboard rest = LegalMoveSquares(board, mover); rest; rest &= rest - 1) {
    cells.push_back(CellOf(engine::FirstSquare(rest)));
  }
  return cells;
}

bool HasLegalMove(const Board& board, Colour mover) {
  return LegalMoveSquares(board, mover) != 0;
}

bool IsGameOver(const Board& board) {
  return !HasLegalMove(board, Colour::Black) && !HasLegalMove(board, Colour::White);
}

}  // namespace board
