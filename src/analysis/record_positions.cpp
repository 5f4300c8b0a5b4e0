// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/record_positions.h"

#include <optional>

#include "board/position.h"

namespace analysis {

namespace {

// Cell codes as the position strings have them: KomaList's order.
constexpr int kBlackCode = 0;
constexpr int kWhiteCode = 1;

// Nullopt unless the line gives exactly 64 codes. A code other than black's or white's leaves its
// square empty.
std::optional<RecordPosition> WholeBoard(const std::string& line) {
  const auto codes = board::ReadPositionCodes(line);
  if (!codes || codes->size() != 64) return std::nullopt;
  RecordPosition p;
  p.board = true;
  for (int square = 0; square < 64; ++square) {
    const int code = (*codes)[static_cast<size_t>(square)];
    if (code == kBlackCode) p.black |= engine::Bit(square);
    if (code == kWhiteCode) p.white |= engine::Bit(square);
  }
  return p;
}

// Any side but white, Unknown included, gets black's stones as the player's.
engine::Position AsMover(const RecordPosition& p, Side mover) {
  return mover == Side::White ? engine::Position{p.white, p.black}
                              : engine::Position{p.black, p.white};
}

bool CanMove(const RecordPosition& p, Side side) {
  return engine::LegalMoves(AsMover(p, side)) != 0;
}

struct Found {
  Step step = Step::None;
  Side mover = Side::Unknown;
  int square = engine::kPass;
};

// Works out the step from the two boards alone. Equal boards count as a pass, whose mover stays
// Unknown here; ReadRecord settles it from the line before.
Found StepBetween(const RecordPosition& before, const RecordPosition& after) {
  if (!before.board || !after.board) return {};
  if (before.black == after.black && before.white == after.white) return {Step::Pass};
  // Flipped stones stay on occupied squares, so only a newly placed one shows up here, and its
  // colour in the later board names the mover.
  const engine::Bitboard added = (after.black | after.white) & ~(before.black | before.white);
  if (engine::Popcount(added) != 1) return {};
  const int square = engine::FirstSquare(added);
  const Side mover = (after.black & added) ? Side::Black : Side::White;
  const engine::Position position = AsMover(before, mover);
  if (!(engine::LegalMoves(position) & added)) return {};
  const engine::Position played = engine::Play(position, square);
  // After the move the mover's stones are the opponent's board.
  if (played.opponent != AsMover(after, mover).player) return {};
  return {Step::Move, mover, square};
}

bool IsInitialPosition(const RecordPosition& p) {
  const engine::Position start = engine::StartPosition();
  return p.black == start.player && p.white == start.opponent;
}

Side AloneOrUnknown(const RecordPosition& p) {
  const bool black = CanMove(p, Side::Black);
  const bool white = CanMove(p, Side::White);
  // Equal answers mean both sides can move, which decides nothing, or neither can. The game is
  // then over and black is named, so that the line still has a side and can be given its final
  // count.
  if (black == white) return black ? Side::Unknown : Side::Black;
  return black ? Side::Black : Side::White;
}

}  // namespace

Side Other(Side side) {
  if (side == Side::Unknown) return side;
  return side == Side::Black ? Side::White : Side::Black;
}

engine::Position EnginePosition(const RecordPosition& p) { return AsMover(p, p.toMove); }

// Every line keeps its place, an unreadable one as an empty entry, so indices match the record's
// lines. Steps are all found first, because the side to move depends on the step into a line and
// the step out of it.
std::vector<RecordPosition> ReadRecord(const std::vector<std::string>& lines) {
  std::vector<RecordPosition> positions;
  positions.reserve(lines.size());
  for (const std::string& line : lines) positions.push_back(WholeBoard(line).value_or(RecordPosition{}));

  // The last entry is never filled and stays Step::None, as nothing follows it.
  std::vector<Found> steps(positions.size());
  for (size_t i = 0; i + 1 < positions.size(); ++i) {
    steps[i] = StepBetween(positions[i], positions[i + 1]);
    positions[i].next = steps[i].step;
    positions[i].played = steps[i].square;
  }

  for (size_t i = 0; i < positions.size(); ++i) {
    RecordPosition& p = positions[i];
    if (!p.board) continue;
    // Who moved into this line, as far as the line before tells.
    Side after = Side::Unknown;
    if (i > 0 && steps[i - 1].step == Step::Move) after = Other(steps[i - 1].mover);
    // Reads the side already settled for the line before, so this loop must run forwards. An
    // Unknown side stays Unknown across the pass.
    if (i > 0 && steps[i - 1].step == Step::Pass) after = Other(positions[i - 1].toMove);
    // The move played from this line is the strongest evidence, and overrides what the line before
    // suggests.
    if (steps[i].step == Step::Move) {
      p.toMove = steps[i].mover;
    } else if (after != Side::Unknown) {
      // A pass forced on the side whose turn it was is not in the record.
      const bool forced = steps[i].step == Step::None && !CanMove(p, after) && CanMove(p, Other(after));
      // If black has just moved, white cannot and black can, black is to move again. A pass that
      // is in the record leaves the turn with the side that passes.
      p.toMove = forced ? Other(after) : after;
    } else {
      p.toMove = IsInitialPosition(p) ? Side::Black : AloneOrUnknown(p);
    }
  }
  return positions;
}

}  // namespace analysis
