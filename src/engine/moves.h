// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Move generation on bitboards, with no loop over squares. The legal moves
// flood each of the eight directions from the mover's stones through the
// opponent's in doubling steps (a run is at most six stones long, so three
// steps reach its end); the flips of one move are read line by line from
// tables.
//
// Defined here, and always inlined, because the searches spend most of their
// time here and a call costs as much as the work.

#include <array>
#include <cstdint>

#include "engine/bits.h"
#include "engine/lines.h"

#define ENGINE_INLINE inline __attribute__((always_inline))

namespace engine {

namespace detail {

// The moves that close runs along one line, both ways: the run grows one
// stone, then two at a time; `mask` stops it at the edge a shift would wrap
// across.
template <int s>
ENGINE_INLINE Bitboard MovesAlong(Bitboard player, Bitboard mask) {
  Bitboard up = mask & (player << s);
  Bitboard down = mask & (player >> s);
  up |= mask & (up << s);
  down |= mask & (down >> s);
  const Bitboard pairs_up = mask & (mask << s);
  const Bitboard pairs_down = mask & (mask >> s);
  up |= pairs_up & (up << 2 * s);
  down |= pairs_down & (down >> 2 * s);
  up |= pairs_up & (up << 2 * s);
  down |= pairs_down & (down >> 2 * s);
  return (up << s) | (down >> s);
}

}  // namespace detail

// The squares where `player` may move: empty, and closing at least one run of
// `opponent` stones against one of its own.
ENGINE_INLINE Bitboard LegalMoves(Bitboard player, Bitboard opponent) {
  const Bitboard inner = opponent & kNotColumnA & kNotColumnH;
  const Bitboard moves =
      detail::MovesAlong<1>(player, inner) | detail::MovesAlong<8>(player, opponent) |
      detail::MovesAlong<7>(player, inner) | detail::MovesAlong<9>(player, inner);
  return moves & ~(player | opponent);
}

namespace detail {

// On a line of eight with the mover to play at `at`: the squares that
// would close a run of the opponent's stones (`theirs`) begun next to `at`,
// one each way at most.
constexpr int Outflanks(int at, int theirs) {
  int squares = 0;
  for (int step : {-1, 1}) {
    int i = at + step;
    while (i >= 0 && i < 8 && ((theirs >> i) & 1)) i += step;
    if (i != at + step && i >= 0 && i < 8) squares |= 1 << i;
  }
  return squares;
}

// The squares strictly between `at` and each of the closing squares.
constexpr int Between(int at, int closing) {
  int squares = 0;
  for (int j = 0; j < 8; ++j) {
    if (!((closing >> j) & 1)) continue;
    for (int i = (j > at ? at : j) + 1; i < (j > at ? j : at); ++i) squares |= 1 << i;
  }
  return squares;
}

struct LineTables {
  uint8_t outflanks[8][256];  // by the opponent's stones on the line
  uint8_t between[8][256];    // by the closing squares that are the mover's
};

constexpr LineTables MakeLineTables() {
  LineTables t{};
  for (int at = 0; at < 8; ++at) {
    for (int line = 0; line < 256; ++line) {
      t.outflanks[at][line] = static_cast<uint8_t>(Outflanks(at, line & ~(1 << at)));
      t.between[at][line] = static_cast<uint8_t>(Between(at, line));
    }
  }
  return t;
}

inline constexpr LineTables kLineTables = MakeLineTables();

// The stones turned on one line, as a byte of that line.
ENGINE_INLINE int FlipsOnLine(int at, int mine, int theirs) {
  return kLineTables.between[at][kLineTables.outflanks[at][theirs] & mine];
}

}  // namespace detail

// The opponent stones that a move of `player` on the empty `square` turns;
// none when the move is not legal. Line by line: each line read as a byte
// for both sides, its flips from two small tables, written back.
ENGINE_INLINE Bitboard Flips(Bitboard player, Bitboard opponent, int square) {
  using detail::FlipsOnLine;
  const int x = square & 7, y = square >> 3;
  const lines::Diagonals& d = lines::kDiagonals[square];
  const lines::Column& c = lines::kColumns[x];
  const int row = FlipsOnLine(x, (player >> (8 * y)) & 0xff, (opponent >> (8 * y)) & 0xff);
  const int column =
      FlipsOnLine(y, lines::GatherColumn(player, c), lines::GatherColumn(opponent, c));
  const int diagonal = FlipsOnLine(x, lines::GatherDiagonal(player & d.diagonal),
                                   lines::GatherDiagonal(opponent & d.diagonal));
  const int antidiagonal = FlipsOnLine(x, lines::GatherDiagonal(player & d.antidiagonal),
                                       lines::GatherDiagonal(opponent & d.antidiagonal));
  return (static_cast<Bitboard>(row) << (8 * y)) | lines::ScatterColumn(column, c) |
         lines::ScatterDiagonal(diagonal, d.diagonal) |
         lines::ScatterDiagonal(antidiagonal, d.antidiagonal);
}

}  // namespace engine
