// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/square_names.h"

#include <array>

namespace analysis {

namespace {

struct Cell {
  int x, y;
};

// Where cell (x, y) of the board as shown goes on the standard board: the
// turns and reflections that take d4 and e5 to e4 and d5.
using Symmetry = Cell (*)(Cell);
const std::array<Symmetry, 4> kStandardViews = {
    [](Cell c) { return Cell{7 - c.y, c.x}; },
    [](Cell c) { return Cell{c.y, 7 - c.x}; },
    [](Cell c) { return Cell{7 - c.x, c.y}; },
    [](Cell c) { return Cell{c.x, 7 - c.y}; },
};

constexpr int kF5 = 8 * 4 + 5;

Symmetry ViewOf(Orientation orientation) {
  return kStandardViews[static_cast<size_t>(orientation) % kStandardViews.size()];
}

}  // namespace

int StandardSquare(Orientation orientation, int square) {
  const Cell c = ViewOf(orientation)({square % 8, square / 8});
  return 8 * c.y + c.x;
}

Orientation OrientationOfFirstMove(int square) {
  if (square < 0 || square >= 64) return 0;
  for (Orientation o = 0; o < static_cast<int>(kStandardViews.size()); ++o) {
    if (StandardSquare(o, square) == kF5) return o;
  }
  return 0;
}

Orientation GameOrientation(const RecordGame& game) {
  for (const GamePly& ply : game.plies) {
    if (ply.step == Step::Move && ply.mover == Side::Black) return OrientationOfFirstMove(ply.square);
  }
  return 0;
}

std::string StandardName(Orientation orientation, int square, bool lower) {
  if (square < 0 || square >= 64) return lower ? "pa" : "PA";
  const int s = StandardSquare(orientation, square);
  const char column = static_cast<char>((lower ? 'a' : 'A') + s % 8);
  return {column, static_cast<char>('1' + s / 8)};
}

}  // namespace analysis
