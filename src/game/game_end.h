// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The notice shown in the message line when neither colour can move any
// more: both counts and the result as the local player sees it.

#include <QString>

#include "board/board.h"
#include "game/game_context.h"

namespace game {

// "終局　黒" + black's count + "　白" + white's count + "　" + the result of
// the player, who plays `side`.
QString GameEndNotice(board::StoneCounts counts, board::Colour side);
QString GameEndNotice(const board::Board& board, board::Colour side);

// Run once a position has been sent or taken over. Nothing referees the
// game, so each copy judges the board it holds: when neither colour can
// move, both clocks stop and the message line shows the notice for the
// colour this copy plays. The board stays as it is; true when the game has
// ended here.
bool EndGameIfOver(GameContext& c);

// The game ends here: the clocks stop, the status box says so, and the
// pass and the resignation are off until a new game.
void EndGame(GameContext& c);
// A new game: 初期化, or a first move received from the initial position.
void BeginGame(GameContext& c);
// The status box and the pass as the turn stands: whose turn it is, the
// pass for the player to move only, and both off once the game is over;
// against the computer, its levels open only then.
void ShowTurn(GameContext& c);

}  // namespace game
