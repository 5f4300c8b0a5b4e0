// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/search_position.h"

namespace game {

// As the board's own legal moves count them, so that the engine's moves are
// the drops the board takes.
engine::Position SearchPosition(const board::Position& position, const std::string& mover) {
  engine::Position p;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const std::string& name = position.At(x, y);
      if (name == mover) {
        p.player |= engine::Bit(8 * y + x);
      } else if (name != board::kEmpty) {
        p.opponent |= engine::Bit(8 * y + x);
      }
    }
  }
  return p;
}

std::optional<board::CellPoint> CellOfMove(int move) {
  if (move < 0 || move >= engine::kPass) return std::nullopt;
  return board::CellPoint{move % 8, move / 8};
}

}  // namespace game
