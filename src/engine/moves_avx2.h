// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// LegalMoves and Flips for processors with AVX2, the same answers as
// moves.h: the four directions that climb the board's bits side by side in
// one 256-bit register, and the four that descend in another, where the
// portable code takes them one after another (and reads the flips line by
// line from tables). Each function carries its target, so that this header
// can be included in a build for any x86-64: only code compiled for the
// same target can call them, and that code must run only where the
// processor has AVX2 (see solver_variant.h).

#include <immintrin.h>

#include <array>

#include "engine/bits.h"

// BMI and BMI2 give the shifts and bit tests the compiler picks for plain
// C++; no PEXT or PDEP is used, slow on some processors that have them.
#define ENGINE_AVX2_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt")))
#define ENGINE_AVX2_INLINE inline __attribute__((always_inline, target("avx2,bmi,bmi2,popcnt")))

namespace engine {

namespace avx2 {

namespace detail {

// The lanes' directions, as steps in bits: east, north, north-east and
// north-west climbing; the same steps taken down are west, south,
// south-west and south-east.
constexpr int kSteps[4] = {1, 8, 9, 7};
constexpr int kStepX[4] = {1, 0, 1, -1};
constexpr int kStepY[4] = {0, 1, 1, 1};

// The squares from a square outward in each lane's direction, the square
// itself left out: up the bits in `up`, down them in `down`.
struct alignas(32) Rays {
  Bitboard up[4];
  Bitboard down[4];
};

constexpr std::array<Rays, 64> MakeRays() {
  std::array<Rays, 64> rays{};
  for (int square = 0; square < 64; ++square) {
    for (int lane = 0; lane < 4; ++lane) {
      for (int sign : {1, -1}) {
        Bitboard ray = 0;
        int x = square % 8 + sign * kStepX[lane], y = square / 8 + sign * kStepY[lane];
        for (; x >= 0 && x < 8 && y >= 0 && y < 8; x += sign * kStepX[lane], y += sign * kStepY[lane]) {
          ray |= Bit(8 * y + x);
        }
        (sign > 0 ? rays[square].up : rays[square].down)[lane] = ray;
      }
    }
  }
  return rays;
}

inline constexpr std::array<Rays, 64> kRays = MakeRays();

// The OR of the four lanes.
ENGINE_AVX2_INLINE Bitboard OrLanes(__m256i v) {
  __m128i r = _mm_or_si128(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  r = _mm_or_si128(r, _mm_unpackhi_epi64(r, r));
  return static_cast<Bitboard>(_mm_cvtsi128_si64(r));
}

ENGINE_AVX2_INLINE __m256i Steps(int times) {
  return _mm256_set_epi64x(times * kSteps[3], times * kSteps[2], times * kSteps[1],
                           times * kSteps[0]);
}

}  // namespace detail

// As engine::LegalMoves, the same flood of runs (one stone, one more, then
// two at a time), each lane one of the four lines, each way at once.
ENGINE_AVX2_INLINE Bitboard LegalMoves(Bitboard player, Bitboard opponent) {
  using detail::Steps;
  const __m256i step = Steps(1), step2 = Steps(2);
  const __m256i mine = _mm256_set1_epi64x(static_cast<long long>(player));
  // Along a row or a diagonal a run must not wrap round the edge columns.
  const __m256i run = _mm256_and_si256(
      _mm256_set1_epi64x(static_cast<long long>(opponent)),
      _mm256_set_epi64x(static_cast<long long>(kNotColumnA & kNotColumnH),
                        static_cast<long long>(kNotColumnA & kNotColumnH), -1,
                        static_cast<long long>(kNotColumnA & kNotColumnH)));
  __m256i up = _mm256_and_si256(run, _mm256_sllv_epi64(mine, step));
  __m256i down = _mm256_and_si256(run, _mm256_srlv_epi64(mine, step));
  up = _mm256_or_si256(up, _mm256_and_si256(run, _mm256_sllv_epi64(up, step)));
  down = _mm256_or_si256(down, _mm256_and_si256(run, _mm256_srlv_epi64(down, step)));
  const __m256i pairs_up = _mm256_and_si256(run, _mm256_sllv_epi64(run, step));
  const __m256i pairs_down = _mm256_and_si256(run, _mm256_srlv_epi64(run, step));
  up = _mm256_or_si256(up, _mm256_and_si256(pairs_up, _mm256_sllv_epi64(up, step2)));
  down = _mm256_or_si256(down, _mm256_and_si256(pairs_down, _mm256_srlv_epi64(down, step2)));
  up = _mm256_or_si256(up, _mm256_and_si256(pairs_up, _mm256_sllv_epi64(up, step2)));
  down = _mm256_or_si256(down, _mm256_and_si256(pairs_down, _mm256_srlv_epi64(down, step2)));
  const __m256i moves =
      _mm256_or_si256(_mm256_sllv_epi64(up, step), _mm256_srlv_epi64(down, step));
  return detail::OrLanes(moves) & ~(player | opponent);
}

// As engine::Flips, all eight directions at once, with no table but the
// rays. Climbing, the first square along a ray that is not the opponent's
// is the lowest set bit of the ray's other squares; the stones below it on
// the ray turn when it is the mover's. Descending, that square is the
// highest set bit, for which AVX2 has nothing: the ray's other squares are
// spread down the ray (three doubling steps cover its seven squares) and
// the stones above what they cover turn when the square just past them,
// which is on the ray, is the mover's.
ENGINE_AVX2_INLINE Bitboard Flips(Bitboard player, Bitboard opponent, int square) {
  using detail::Steps;
  const detail::Rays& rays = detail::kRays[square];
  const __m256i zero = _mm256_setzero_si256();
  const __m256i mine = _mm256_set1_epi64x(static_cast<long long>(player));
  const __m256i theirs = _mm256_set1_epi64x(static_cast<long long>(opponent));
  const __m256i up_rays = _mm256_load_si256(reinterpret_cast<const __m256i*>(rays.up));
  const __m256i down_rays = _mm256_load_si256(reinterpret_cast<const __m256i*>(rays.down));

  const __m256i up_others = _mm256_andnot_si256(theirs, up_rays);
  const __m256i up_end =
      _mm256_and_si256(mine, _mm256_and_si256(up_others, _mm256_sub_epi64(zero, up_others)));
  const __m256i up_flips = _mm256_andnot_si256(
      _mm256_cmpeq_epi64(up_end, zero),
      _mm256_and_si256(up_rays, _mm256_add_epi64(up_end, _mm256_cmpeq_epi64(zero, zero))));

  const __m256i step = Steps(1);
  __m256i beyond = _mm256_andnot_si256(theirs, down_rays);
  beyond = _mm256_or_si256(beyond, _mm256_srlv_epi64(beyond, step));
  beyond = _mm256_or_si256(beyond, _mm256_srlv_epi64(beyond, Steps(2)));
  beyond = _mm256_or_si256(beyond, _mm256_srlv_epi64(beyond, Steps(4)));
  const __m256i down_run = _mm256_andnot_si256(beyond, down_rays);
  const __m256i down_end = _mm256_and_si256(_mm256_srlv_epi64(down_run, step),
                                            _mm256_and_si256(mine, down_rays));
  const __m256i down_flips = _mm256_andnot_si256(_mm256_cmpeq_epi64(down_end, zero), down_run);

  return detail::OrLanes(_mm256_or_si256(up_flips, down_flips));
}

ENGINE_AVX2_INLINE int Popcount(Bitboard b) { return static_cast<int>(_mm_popcnt_u64(b)); }

}  // namespace avx2

}  // namespace engine
