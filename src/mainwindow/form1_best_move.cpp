// SPDX-License-Identifier: GPL-3.0-or-later
// 表示 → 最善手を表示: the engine's best move for the player to move, from a
// short search on a thread of its own. The search follows the board shown:
// one for a board no longer shown, or no longer the player's to move, is
// cancelled, and the mark appears once the answer for the board shown has
// come back. Against a person, and from the moment one is waited for, the
// item is off and cannot be turned on, so that the engine never plays a
// network game for the player.
#include "board/rule.h"
#include "game/search_position.h"
#include "mainwindow/form1.h"

namespace mainwindow {

namespace {

// Short enough to come before the player has looked for long; the last
// sixteen empty squares are solved exactly.
engine::Limit BestMoveLimit() {
  engine::Limit limit;
  limit.depth = 10;
  limit.seconds = 1.0;
  limit.exact_empties = 16;
  return limit;
}

}  // namespace

bool Form1::BestMoveAllowed() const {
  return mnuBestMove->isEnabled() && (!game_->State().Connected || game_->PlayingComputer());
}

void Form1::AllowBestMove(bool allowed) {
  if (!allowed) mnuBestMove->setChecked(false);
  mnuBestMove->setEnabled(allowed);
}

std::optional<engine::Position> Form1::BestMoveBoard() const {
  const game::GameState& s = game_->State();
  const std::optional<board::Colour> mine = game::MyColour(s);
  if (!View.bestMove || !BestMoveAllowed() || !s.MyTurn || !s.BanReady || s.GameOver || !mine ||
      !board::HasLegalMove(game_->Ban().board, *mine)) {
    return std::nullopt;
  }
  return game::SearchPosition(game_->Ban().board, *mine);
}

std::optional<engine::Position> Form1::FollowBestMove() {
  const std::optional<engine::Position> wanted = BestMoveBoard();
  if (!wanted) {
    bestSearch_.Cancel();
    bestAsked_.reset();
    return wanted;
  }
  const engine::Position position = *wanted;
  if (bestFor_ == position || (bestAsked_ == position && bestSearch_.Running())) return wanted;
  bestAsked_ = position;
  bestSearch_.Start(position, BestMoveLimit(), [this, position](const engine::Result& result) {
    bestFor_ = position;
    bestCell_ = game::CellOfMove(result.move);
    if (UpdateMarks()) PresentBackSurface();
  });
  return wanted;
}

}  // namespace mainwindow
