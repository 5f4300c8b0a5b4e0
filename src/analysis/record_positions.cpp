// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/record_positions.h"

#include <optional>

#include "board/move_between.h"
#include "board/position_text.h"

namespace analysis {

namespace {

std::optional<RecordPosition> WholeBoard(const std::string& line) {
  const auto codes = board::ReadPositionCodes(line);
  if (!codes || codes->size() != 64) return std::nullopt;
  const board::Board read = board::StoreCodes(board::Board(), *codes);
  RecordPosition p;
  p.board = true;
  p.black = read.Stones(board::Colour::Black);
  p.white = read.Stones(board::Colour::White);
  return p;
}

board::Board BoardOf(const RecordPosition& p) { return board::Board::FromStones(p.black, p.white); }

// Any side but white, Unknown included, gets black's stones as the player's.
engine::Position AsMover(const RecordPosition& p, Side mover) {
  return mover == Side::White ? engine::Position{p.white, p.black}
                              : engine::Position{p.black, p.white};
}

bool CanMove(const RecordPosition& p, Side side) {
  return engine::LegalMoves(AsMover(p, side)) != 0;
}

bool SameBoard(const RecordPosition& a, const RecordPosition& b) {
  return a.black == b.black && a.white == b.white;
}

RecordPosition InitialPosition() {
  const engine::Position start = engine::StartPosition();
  RecordPosition p;
  p.board = true;
  p.black = start.player;
  p.white = start.opponent;
  return p;
}

bool IsInitialPosition(const RecordPosition& p) { return SameBoard(p, InitialPosition()); }

struct Found {
  Step step = Step::None;
  Side mover = Side::Unknown;
  int square = engine::kPass;
};

Found StepBetween(const RecordPosition& before, const RecordPosition& after) {
  if (!before.board || !after.board) return {};
  if (SameBoard(before, after)) return {Step::Pass};
  // Read as it always was: the mover's stones decide.
  const std::optional<board::Move> move = board::MoveBetween(
      BoardOf(before), BoardOf(after), std::nullopt, board::Reading::MoverStones);
  if (!move) return {};
  const Side mover = move->colour == board::Colour::Black ? Side::Black : Side::White;
  return {Step::Move, mover, board::SquareOf(move->cell)};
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

// Cuts the lines into games, finding the step from each line to the next.
class GameCutter {
 public:
  explicit GameCutter(RecordReading& reading)
      : r_(reading), movers_(reading.positions.size()), backTo_(reading.positions.size()) {}

  void Run() {
    for (size_t i = 0; i < r_.positions.size(); ++i) Take(static_cast<int>(i));
    End();
    FindSides();
  }

 private:
  RecordPosition& At(int line) { return r_.positions[static_cast<size_t>(line)]; }
  RecordPosition PlyBoard(const GamePly& ply) {
    return ply.line == kUnrecordedStart ? InitialPosition() : At(ply.line);
  }

  void Take(int line) {
    RecordPosition& p = At(line);
    if (!p.board) {
      End();
      return;
    }
    if (game_.plies.empty()) {
      Begin(line);
      return;
    }
    const int before = game_.plies.back().line;
    const Found found = StepBetween(At(before), p);
    // The initial position again is always a way back to the start.
    if (found.step != Step::None && !(found.step == Step::Pass && IsInitialPosition(p))) {
      At(before).next = found.step;
      At(before).played = found.square;
      movers_[static_cast<size_t>(before)] = found.mover;
      game_.plies.push_back({line, found.step, found.mover, found.square});
      Join(line);
      return;
    }
    const std::optional<size_t> back = Earlier(p);
    if (!back) {
      End();
      Begin(line);
      return;
    }
    backTo_[static_cast<size_t>(line)] = game_.plies[*back].line;
    std::vector<GamePly> kept(game_.plies.begin(), game_.plies.begin() + long(*back) + 1);
    kept.back().line = line;
    // What a new game writes first is its first move, or the initial
    // position; deeper in, a line can only be a takeback, also of the end.
    const bool couldBeNewGame =
        IsInitialPosition(p) || StepBetween(InitialPosition(), p).step == Step::Move;
    if (couldBeNewGame && engine::IsGameOver(EnginePosition(PlyBoard(game_.plies.back())))) {
      const bool fromStart = game_.fromStart;
      End();
      game_.fromStart = fromStart;
      game_.firstLine = line;
    } else {
      At(before).next = Step::TakeBack;
    }
    game_.plies = std::move(kept);
    Join(line);
  }

  // The last ply of the game going on whose board is the line's, before
  // the passes made there: a takeback goes back to before the player's own
  // pass as to before a move.
  std::optional<size_t> Earlier(const RecordPosition& p) {
    for (size_t k = game_.plies.size(); k-- > 0;) {
      if (!SameBoard(PlyBoard(game_.plies[k]), p)) continue;
      while (k > 0 && game_.plies[k].step == Step::Pass) --k;
      return k;
    }
    return std::nullopt;
  }

  void Begin(int line) {
    const RecordPosition& p = At(line);
    game_ = RecordGame();
    game_.firstLine = line;
    game_.fromStart = IsInitialPosition(p);
    const Found first = StepBetween(InitialPosition(), p);
    if (!game_.fromStart && first.step == Step::Move) {
      game_.fromStart = true;
      game_.plies.push_back({kUnrecordedStart});
      game_.plies.push_back({line, Step::Move, first.mover, first.square});
    } else {
      game_.plies.push_back({line});
    }
    Join(line);
  }

  void Join(int line) {
    At(line).game = static_cast<int>(r_.games.size());
    game_.lastLine = line;
  }

  void End() {
    if (!game_.plies.empty()) r_.games.push_back(std::move(game_));
    game_ = RecordGame();
  }

  // The side to move at each line, in order, so that a line taken back to
  // is known before the line that goes back to it.
  void FindSides() {
    for (size_t i = 0; i < r_.positions.size(); ++i) {
      RecordPosition& p = r_.positions[i];
      if (!p.board) continue;
      Side after = Side::Unknown;
      if (i > 0 && r_.positions[i - 1].game == p.game) {
        const RecordPosition& before = r_.positions[i - 1];
        if (before.next == Step::Move) after = Other(movers_[i - 1]);
        if (before.next == Step::Pass) after = Other(before.toMove);
      }
      if (backTo_[i]) {
        after = *backTo_[i] == kUnrecordedStart ? Side::Black
                                                : r_.positions[static_cast<size_t>(*backTo_[i])].toMove;
      }
      if (p.next == Step::Move) {
        p.toMove = movers_[i];
      } else if (after != Side::Unknown) {
        // A pass forced on the side whose turn it was is not in the record.
        const bool forced = p.next != Step::Pass && !CanMove(p, after) && CanMove(p, Other(after));
        p.toMove = forced ? Other(after) : after;
      } else {
        p.toMove = IsInitialPosition(p) ? Side::Black : AloneOrUnknown(p);
      }
    }
    for (RecordGame& game : r_.games) {
      for (size_t k = 1; k < game.plies.size(); ++k) {
        if (game.plies[k].step != Step::Pass) continue;
        const int line = game.plies[k - 1].line;
        game.plies[k].mover = line == kUnrecordedStart ? Side::Black : At(line).toMove;
      }
    }
  }

  RecordReading& r_;
  RecordGame game_;  // the game going on; no plies before the first line
  std::vector<Side> movers_;                   // who moved from each line
  std::vector<std::optional<int>> backTo_;     // the line each takeback goes back to
};

}  // namespace

Side Other(Side side) {
  if (side == Side::Unknown) return side;
  return side == Side::Black ? Side::White : Side::Black;
}

engine::Position EnginePosition(const RecordPosition& p) { return AsMover(p, p.toMove); }

RecordPosition PlyPosition(const RecordReading& reading, const GamePly& ply) {
  if (ply.line == kUnrecordedStart) {
    RecordPosition p = InitialPosition();
    p.toMove = Side::Black;
    return p;
  }
  return reading.positions[static_cast<size_t>(ply.line)];
}

RecordReading ReadGames(const std::vector<std::string>& lines) {
  RecordReading reading;
  reading.positions.reserve(lines.size());
  for (const std::string& line : lines) {
    reading.positions.push_back(WholeBoard(line).value_or(RecordPosition{}));
  }
  GameCutter(reading).Run();
  return reading;
}

std::vector<RecordPosition> ReadRecord(const std::vector<std::string>& lines) {
  return ReadGames(lines).positions;
}

}  // namespace analysis
