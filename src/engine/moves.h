// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Move generation on bitboards, with no loop over squares. The legal moves
// flood each of the eight directions from the mover's stones through the
// opponent's in doubling steps (a run is at most six stones long, so three
// steps reach its end); the flips of one move take, in each direction, the
// first square of the ray that is not the opponent's and keep the run before
// it when that square is the mover's.
//
// Defined here, and always inlined, because the searches spend most of their
// time here and a call costs as much as the work.

#include <array>

#include "engine/bits.h"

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

// The squares beyond `square` in each direction, nearest first: directions
// 0 to 3 (east, south-west, south, south-east) run to higher bits, 4 to 7
// (their opposites) to lower bits.
constexpr std::array<std::array<Bitboard, 64>, 8> MakeRays() {
  constexpr int kDx[8] = {1, -1, 0, 1, -1, 1, 0, -1};
  constexpr int kDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  std::array<std::array<Bitboard, 64>, 8> rays{};
  for (int d = 0; d < 8; ++d) {
    for (int square = 0; square < 64; ++square) {
      int x = square % 8 + kDx[d];
      int y = square / 8 + kDy[d];
      Bitboard ray = 0;
      for (; x >= 0 && x < 8 && y >= 0 && y < 8; x += kDx[d], y += kDy[d]) {
        ray |= Bitboard{1} << (8 * y + x);
      }
      rays[d][square] = ray;
    }
  }
  return rays;
}

inline constexpr std::array<std::array<Bitboard, 64>, 8> kRays = MakeRays();

ENGINE_INLINE Bitboard FlipsUp(Bitboard player, Bitboard opponent, Bitboard ray) {
  const Bitboard stop = ray & ~opponent;
  const Bitboard first = stop & (0 - stop);
  const Bitboard closed = 0 - static_cast<Bitboard>((first & player) != 0);
  return (first - 1) & ray & closed;
}

ENGINE_INLINE Bitboard FlipsDown(Bitboard player, Bitboard opponent, Bitboard ray) {
  const Bitboard stop = ray & ~opponent;
  // With no stop, `first` becomes a1: then either a1 is off the ray, or it is
  // on it and the opponent's, and in neither case does the run close.
  const Bitboard first = Bitboard{1} << (63 - __builtin_clzll(stop | 1));
  const Bitboard closed = 0 - static_cast<Bitboard>((first & player & ray) != 0);
  return ray & (0 - (first << 1)) & closed;
}

}  // namespace detail

// The opponent stones that a move of `player` on the empty `square` turns;
// none when the move is not legal.
ENGINE_INLINE Bitboard Flips(Bitboard player, Bitboard opponent, int square) {
  const auto& r = detail::kRays;
  return detail::FlipsUp(player, opponent, r[0][square]) |
         detail::FlipsUp(player, opponent, r[1][square]) |
         detail::FlipsUp(player, opponent, r[2][square]) |
         detail::FlipsUp(player, opponent, r[3][square]) |
         detail::FlipsDown(player, opponent, r[4][square]) |
         detail::FlipsDown(player, opponent, r[5][square]) |
         detail::FlipsDown(player, opponent, r[6][square]) |
         detail::FlipsDown(player, opponent, r[7][square]);
}

}  // namespace engine
