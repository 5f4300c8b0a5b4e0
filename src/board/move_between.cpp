// SPDX-License-Identifier: GPL-3.0-or-later
#include "move_between.h"

#include "rule.h"

namespace board {

namespace {

// The one new stone, whatever else changed; unless `removalAllowed`, no
// stone taken away.
std::optional<Move> PlacementOf(const Board& before, const Board& after, bool removalAllowed) {
  const engine::Bitboard removed = before.Occupied() & ~after.Occupied();
  const engine::Bitboard added = after.Occupied() & ~before.Occupied();
  if ((removed && !removalAllowed) || engine::Popcount(added) != 1) return std::nullopt;
  const CellPoint cell = CellOf(engine::FirstSquare(added));
  return Move{cell, *after.ColourAt(cell)};
}

}  // namespace

std::optional<Move> MoveBetween(const Board& before, const Board& after,
                                std::optional<Colour> colour, Reading reading) {
  if (IsPass(before, after)) return std::nullopt;
  const std::optional<Move> placed =
      PlacementOf(before, after, reading == Reading::MoverStones);
  if (!placed || (colour && *colour != placed->colour)) return std::nullopt;
  if (reading == Reading::Placement) return placed;
  // A legal drop adds exactly the stone placed; it is played out and the
  // result compared, so the answer is the rule's own.
  const std::optional<Board> played = Play(before, placed->colour, placed->cell);
  if (!played) return std::nullopt;
  if (reading == Reading::MoverStones) {
    return played->Stones(placed->colour) == after.Stones(placed->colour) ? placed : std::nullopt;
  }
  return *played == after ? placed : std::nullopt;
}

}  // namespace board
