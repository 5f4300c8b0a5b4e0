// SPDX-License-Identifier: GPL-3.0-or-later
// The exact solver built a second time, for processors with AVX2, BMI2 and
// POPCNT: endgame.cpp compiled again in the namespace endgame_avx2, where
// the move generation of moves_avx2.h and the processor's popcount stand in
// for the portable ones. Only solves that solver_variant.cpp lets through
// run it.
//
// The target is switched by a pragma after the headers rather than by a
// compiler option for the file: a header's inline function compiled here
// for AVX2 might be the one copy the linker keeps for the whole program,
// and then run on a processor without it. So every header that endgame.cpp
// and last_squares.h include is included here first, for any x86-64; only
// last_squares.h, whose code lives in the build's namespace, comes after.
#if defined(ENGINE_AVX2_SOLVER)

#include <algorithm>
#include <array>

#include "engine/empty_list.h"
#include "engine/endgame.h"
#include "engine/last_flips.h"
#include "engine/moves_avx2.h"
#include "engine/position.h"
#include "engine/search_control.h"
#include "engine/stability.h"

#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2,popcnt")

namespace engine::endgame_avx2 {

// For the last squares, which call them by name.
ENGINE_INLINE int Popcount(Bitboard b) { return avx2::Popcount(b); }
ENGINE_INLINE Bitboard LegalMoves(Bitboard player, Bitboard opponent) {
  return avx2::LegalMoves(player, opponent);
}
ENGINE_INLINE Bitboard Flips(Bitboard player, Bitboard opponent, int square) {
  return avx2::Flips(player, opponent, square);
}

// For the solver's members, which call them on positions.
struct Moves {
  static ENGINE_INLINE Bitboard LegalMoves(Bitboard player, Bitboard opponent) {
    return avx2::LegalMoves(player, opponent);
  }
  static ENGINE_INLINE Bitboard LegalMoves(const Position& p) {
    return avx2::LegalMoves(p.player, p.opponent);
  }
  static ENGINE_INLINE Position Play(const Position& p, int square) {
    const Bitboard flips = avx2::Flips(p.player, p.opponent, square);
    return {p.opponent ^ flips, p.player | flips | Bit(square)};
  }
};

}  // namespace engine::endgame_avx2

#define ENGINE_ENDGAME_BUILD endgame_avx2
#include "endgame.cpp"

#pragma GCC pop_options

#endif  // ENGINE_AVX2_SOLVER
