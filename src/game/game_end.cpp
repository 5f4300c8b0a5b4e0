// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/game_end.h"

namespace game {

namespace {

const char* const kGameOver = "対局終了";
const char* const kYourTurn = "あなたの番";
const char* const kWaiting = "相手は考え中";
// The player to move has no stone to play: パス is the move.
const char* const kPassNow = "パスの番です";

}  // namespace

QString GameEndNotice(board::StoneCounts counts, const QString& myKoma) {
  const bool white = myKoma == QString::fromStdString(board::kWhite);
  const int mine = white ? counts.white : counts.black;
  const int theirs = white ? counts.black : counts.white;
  const QString result = mine > theirs   ? QStringLiteral("あなたの勝ちです。")
                         : mine < theirs ? QStringLiteral("あなたの負けです。")
                                         : QStringLiteral("引き分けです。");
  return QStringLiteral("終局\u3000黒") + QString::number(counts.black) +
         QStringLiteral("\u3000白") + QString::number(counts.white) + u'\u3000' + result;
}

QString GameEndNotice(const board::Position& position, const QString& myKoma) {
  return GameEndNotice(board::CountStones(position), myKoma);
}

bool EndGameIfOver(GameContext& c) {
  if (!board::IsGameOver(c.position)) return false;
  c.view.SetMessageLine(GameEndNotice(c.position, c.state.MyKoma));
  EndGame(c);
  return true;
}

void EndGame(GameContext& c) {
  c.state.GameOver = true;
  c.view.StopClock();
  ShowTurn(c);
  if (c.gameEnded) c.gameEnded();
}

void BeginGame(GameContext& c) {
  ++c.state.Games;
  // With a shared peer a new game is agreed, and its identifier comes with it.
  if (!c.state.PeerShared) c.state.GameId = NewGameId();
  c.state.GameOver = false;
  if (c.state.Connected) c.view.EnableResign(true);
}

void ShowTurn(GameContext& c) {
  const GameState& s = c.state;
  // Against the computer another level may begin once the game is over.
  if (c.opponent != nullptr) c.view.EnableComputerLevels(s.GameOver);
  if (s.GameOver) {
    c.view.SetStatusText(QString::fromUtf8(kGameOver));
    c.view.EnablePass(false);
    c.view.EnableResign(false);
    return;
  }
  const bool canMove = board::HasLegalMove(c.position, s.MyKoma.toStdString());
  c.view.SetStatusText(QString::fromUtf8(!s.MyTurn ? kWaiting : canMove ? kYourTurn : kPassNow));
  c.view.EnablePass(s.MyTurn);
}

}  // namespace game
