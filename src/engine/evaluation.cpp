// SPDX-License-Identifier: GPL-3.0-or-later
// The weights were first chosen by reasoning about what each term is worth
// in discs at the end, then tried by self-play at depth 6, each variant
// against the weights of the time from 80 random eight-move openings played
// with both colours: twice the weight on mobility won 90 games to 64, and
// leaving out a term for the stones themselves won 91 to 63, so both were
// taken; dropping potential mobility lost 25 to 35, and more weight on
// corners, on the squares beside them or on stable stones, or no parity,
// made no clear difference. From these weights, a second round found
// nothing better: half as much again on mobility lost 64 to 93, and twice
// the potential mobility, parity or stable stones, half on the squares
// beside the corners or less on corners came within a few games.

#include "engine/evaluation.h"

#include <algorithm>


namespace engine {

namespace {

// A weight at the first move (60 empty squares) and at the last (none).
struct Weight {
  int opening;
  int ending;
  constexpr int At(int empties) const {
    return (opening * empties + ending * (60 - empties)) / 60;
  }
};

constexpr Weight kMobility{220, 120};
constexpr Weight kPotentialMobility{40, 20};
constexpr Weight kCorner{700, 350};
constexpr Weight kXSquare{-450, -150};  // diagonally next to an empty corner
constexpr Weight kCSquare{-150, -50};   // beside an empty corner on the edge
constexpr Weight kStable{120, 100};
constexpr Weight kParity{0, 200};

struct CornerSquares {
  int corner;
  int x;
  Bitboard c;
};

constexpr CornerSquares kCornerSquares[4] = {
    {0, 9, Bit(1) | Bit(8)},
    {7, 14, Bit(6) | Bit(15)},
    {56, 49, Bit(57) | Bit(48)},
    {63, 54, Bit(62) | Bit(55)},
};

int Difference(Bitboard mine, Bitboard theirs) { return Popcount(mine) - Popcount(theirs); }

// The owner's stones on an edge (as a byte, bit 0 at one corner) that no
// move can turn: all of them when the edge is full, else the unbroken runs
// from the corners it holds. An edge stone can only be turned along its edge.
int EdgeStable(int mine, int taken) {
  if (taken == 0xff) return Popcount(static_cast<Bitboard>(mine));
  const int from_low = mine & ~(mine + 1);
  const unsigned gaps = ~static_cast<unsigned>(mine) & 0xff;  // not zero: the edge has a gap
  const int highest_gap = 31 - __builtin_clz(gaps);
  const int from_high = 0xff & ~((2 << highest_gap) - 1);
  return Popcount(static_cast<Bitboard>(from_low | from_high));
}

// The owner's stable edge stones, each corner once.
int EdgeStableCount(Bitboard mine, Bitboard occupied) {
  return EdgeStable(mine & 0xff, occupied & 0xff) + EdgeStable(mine >> 56, occupied >> 56) +
         EdgeStable(ColumnByte(mine, 0), ColumnByte(occupied, 0)) +
         EdgeStable(ColumnByte(mine, 7), ColumnByte(occupied, 7)) - Popcount(mine & kCorners);
}

}  // namespace

int Evaluate(const Position& p) {
  const Bitboard occupied = p.player | p.opponent;
  const Bitboard empty = ~occupied;
  const int empties = Popcount(empty);

  const int mobility = Popcount(LegalMoves(p.player, p.opponent)) -
                       Popcount(LegalMoves(p.opponent, p.player));
  const int potential = Popcount(Neighbours(p.opponent) & empty) -
                        Popcount(Neighbours(p.player) & empty);

  int x_squares = 0;
  Bitboard c_squares = 0;
  for (const CornerSquares& s : kCornerSquares) {
    if (empty & Bit(s.corner)) {
      x_squares += ((p.player >> s.x) & 1) - ((p.opponent >> s.x) & 1);
      c_squares |= s.c;
    }
  }

  // Only the edges: inside the board, stable stones grow from them late,
  // and the full test costs more than the search can pay at every leaf.
  int stable = 0;
  if (occupied & kCorners) {
    stable = EdgeStableCount(p.player, occupied) - EdgeStableCount(p.opponent, occupied);
  }

  const int score = kMobility.At(empties) * mobility +
                    kPotentialMobility.At(empties) * potential +
                    kCorner.At(empties) * Difference(p.player & kCorners, p.opponent & kCorners) +
                    kXSquare.At(empties) * x_squares +
                    kCSquare.At(empties) * Difference(p.player & c_squares, p.opponent & c_squares) +
                    kStable.At(empties) * stable +
                    kParity.At(empties) * (empties & 1);
  return std::clamp(score, -63 * kDisc, 63 * kDisc);
}

}  // namespace engine
