// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/game_end.h"

#include "board/rule.h"

namespace game {

namespace {

// Judges whether the game is over and keeps the status box, the pass and the resignation in step
// with that. EndGameIfOver tests the position, shows the result and calls EndGame; BeginGame
// reopens play. GameOver is the state they share, and ShowTurn reads it together with MyTurn.
const char* const kGameOver = "対局終了";
const char* const kYourTurn = "あなたの番";
const char* const kWaiting = "相手は考え中";
// The player to move has no stone to play: パス is the move.
const char* const kPassNow = "パスの番です";

}  // namespace

QString GameEndNotice(board::StoneCounts counts, board::Colour side) {
  const bool white = side == board::Colour::White;
  const int mine = white ? counts.white : counts.black;
  const int theirs = white ? counts.black : counts.white;
  const QString result = mine > theirs   ? QStringLiteral("あなたの勝ちです。")
                         : mine < theirs ? QStringLiteral("あなたの負けです。")
                                         : QStringLiteral("引き分けです。");
  return QStringLiteral("終局\u3000黒") + QString::number(counts.black) +
         QStringLiteral("\u3000白") + QString::number(counts.white) + u'\u3000' + result;
}

QString GameEndNotice(const board::Board& board, board::Colour side) {
  return GameEndNotice(board::CountStones(board), side);
}

bool EndGameIfOver(GameContext& c) {
  if (!board::IsGameOver(c.position.board)) return false;
  c.view.SetMessageLine(GameEndNotice(c.position.board, c.state.MyColour));
  EndGame(c);
  return true;
}

void EndGame(GameContext& c) {
  c.state.GameOver = true;
  c.view.ClockStopped();
  ShowTurn(c);
  if (c.gameEnded) c.gameEnded();
}

void BeginGame(GameContext& c) {
  ++c.state.Games;
  // With a shared peer a new game is agreed, and its identifier comes with it.
  if (!c.state.PeerShared) c.state.GameId = NewGameId();
  c.state.GameOver = false;
  if (c.state.Connected) c.view.ResignAllowed(true);
}

void ShowTurn(GameContext& c) {
  const GameState& s = c.state;
  // Against the computer another level may begin once the game is over.
  if (c.opponent != nullptr) c.view.ComputerLevelAllowed(s.GameOver);
  if (s.GameOver) {
    c.view.SetStatusText(QString::fromUtf8(kGameOver));
    c.view.PassAllowed(false);
    c.view.ResignAllowed(false);
    return;
  }
  const bool canMove = board::HasLegalMove(c.position.board, s.MyColour);
  c.view.SetStatusText(QString::fromUtf8(!s.MyTurn ? kWaiting : canMove ? kYourTurn : kPassNow));
  c.view.PassAllowed(s.MyTurn);
}

}  // namespace game
