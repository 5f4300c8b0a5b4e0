// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Boards drawn as eight rows of eight characters, top row first:
// 'B' black, 'W' white, '.' empty; anything else leaves the cell as it was.

#include <QString>
#include <QStringList>

#include <string>

#include "board/board.h"
#include "board/piece_names.h"
#include "board/rule.h"

namespace board_test {

inline void Draw(board::Board& board, const QStringList& rows) {
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const QString row = rows.value(y);
      const QChar c = x < row.size() ? row[x] : QChar();
      if (c == u'B') board.Set({x, y}, board::Colour::Black);
      if (c == u'W') board.Set({x, y}, board::Colour::White);
      if (c == u'.') board.Set({x, y}, std::nullopt);
    }
  }
}

inline board::Board Drawn(const QStringList& rows) {
  board::Board board;
  Draw(board, rows);
  return board;
}

inline QStringList Picture(const board::Board& board) {
  QStringList rows;
  for (int y = 0; y < 8; ++y) {
    QString row;
    for (int x = 0; x < 8; ++x) {
      const std::optional<board::Colour> colour = board.ColourAt({x, y});
      row += !colour ? u'.' : *colour == board::Colour::Black ? u'B' : u'W';
    }
    rows << row;
  }
  return rows;
}

// The cells of a bitboard drawn with `mark`, the others '.'.
inline QStringList BitsPicture(engine::Bitboard bits, QChar mark) {
  QStringList rows(8, QString(8, u'.'));
  for (int k = 0; k < 64; ++k) {
    if ((bits >> k) & 1) rows[k / 8][k % 8] = mark;
  }
  return rows;
}

// The piece name of a cell, as the window shows it.
inline std::string NameAt(const board::Board& board, int x, int y) {
  return board::PieceName(board.ColourAt({x, y}));
}

// Plays a drop of the stone named `koma` on `board`; false, and the board
// unchanged, when the rule refuses it.
inline bool Drop(board::Board& board, board::CellPoint cell, const std::string& koma) {
  const std::optional<board::Colour> colour = board::ColourOfPiece(koma);
  const std::optional<board::Board> played =
      colour ? board::Play(board, *colour, cell) : std::nullopt;
  if (played) board = *played;
  return played.has_value();
}

// The rule read the slow way: from the cell along each of the eight lines,
// over the opponent's stones to one of the mover's.
inline engine::Bitboard WalkedFlips(const board::Board& board, board::Colour mover,
                                    board::CellPoint cell) {
  engine::Bitboard flips = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx == 0 && dy == 0) continue;
      engine::Bitboard run = 0;
      board::CellPoint c{cell.x + dx, cell.y + dy};
      while (board::OnBoard(c) && board.ColourAt(c) == board::Opponent(mover)) {
        run |= engine::Bit(board::SquareOf(c));
        c = {c.x + dx, c.y + dy};
      }
      if (board::OnBoard(c) && board.ColourAt(c) == mover) flips |= run;
    }
  }
  return flips;
}

inline QStringList InitialPicture() {
  return {"........", "........", "........", "...BW...",
          "...WB...", "........", "........", "........"};
}

}  // namespace board_test
