// SPDX-License-Identifier: GPL-3.0-or-later
// The computer answers a position only once the player's send is over: the
// send reaches it in the middle of the player's move, before the turn has
// been handed over and shown, and a peer's answer could not come sooner.
// Its board is its own, read from what the player sends as a peer reads it,
// turned through 180 degrees; so what it sends back is the player's board
// as a peer's would be.
#include "game/computer_opponent.h"

#include <algorithm>
#include <variant>

#include "board/position_text.h"
#include "board/rule.h"
#include "game/game_end.h"
#include "game/search_position.h"
#include "net/messaging.h"

namespace game {

namespace {

const char* const kThinking = "考え中…";
const char* const kTakenBack = "取り消しました。";

}  // namespace

void ComputerOpponent::Play(int level, bool playerFirst) {
  // A game against the computer that is over holds nobody up: another
  // level starts a new one in its place.
  if (c_.state.Connected && !Finished()) return;
  level_ = std::clamp(level, engine::kLowestLevel, engine::kHighestLevel);
  playerFirst_ = playerFirst;
  c_.opponent = this;
  c_.state.Connected = true;
  c_.state.Served = false;
  c_.view.ConnectAllowed(false);
  c_.view.SetMessageLine(QString::fromUtf8("コンピュータ（レベル%1）と対局します。").arg(level_));
  turns_.NewBoard();
  NewGame();
}

void ComputerOpponent::End() {
  if (!Playing()) return;
  Forget();
  c_.opponent = nullptr;
}

void ComputerOpponent::NewGame() {
  if (!Playing()) return;
  Forget();
  board_ = board::Board::Initial();
  move_ = 0;
  GameState& s = c_.state;
  s.ComputerBoard = true;
  s.TeCount = 0;
  s.MyTurn = playerFirst_;
  const int32_t playersMove = playerFirst_ ? 1 : 2;
  if (s.MyColour != ColourOfMove(playersMove)) {
    s.MyColour = ColourOfMove(playersMove);
    c_.host.OwnStoneChanged(s.MyColour);
  }
  s.SideLabel = SideOfMove(playersMove);
  // The clocks start with the first move, as against a peer.
  s.ClockSecs = {0, 0};
  c_.view.ClockStopped();
  c_.host.SetWindowTitle(turns_.Title());
  ShowTurn(c_);
  if (!playerFirst_) Think();
  c_.host.ShowBoard();
}

bool ComputerOpponent::TakeBack() {
  if (!Playing() || history_.empty()) return false;
  search_.Cancel();
  inbox_.clear();
  const Before back = history_.back();
  history_.pop_back();
  board_ = back.board;
  move_ = back.move;

  GameState& s = c_.state;
  const bool wasOver = s.GameOver;
  c_.position.Read(board::WriteHexPairs(board_, true));
  s.TeCount = move_;
  s.MyTurn = true;
  s.GameOver = false;
  if (wasOver) c_.view.ResignAllowed(true);
  c_.host.SetWindowTitle(turns_.Title());
  DrawBoard(c_);
  // The record only grows: the position taken back to follows the one
  // taken back, as a move would.
  Record(c_, board::WriteHexPairs(c_.position.board, false));
  if (move_ == 0) {
    s.ClockSecs = {0, 0};
    c_.view.ClockStopped();
  } else {
    c_.view.ClockStarted();
  }
  c_.view.SetMessageLine(QString::fromUtf8(kTakenBack));
  ShowTurn(c_);
  c_.view.TakeBackAllowed(!history_.empty());
  c_.host.ShowBoard();
  return true;
}

void ComputerOpponent::Take(const net::Message& message) {
  inbox_.push_back(message);
  QMetaObject::invokeMethod(&mail_, [this] { ReadInbox(); }, Qt::QueuedConnection);
}

void ComputerOpponent::ReadInbox() {
  if (inbox_.empty()) return;
  const net::Message message = inbox_.front();
  inbox_.pop_front();
  Receive(message);
}

void ComputerOpponent::Receive(const net::Message& message) {
  if (std::holds_alternative<net::Resignation>(message)) {
    search_.Cancel();
    return;
  }
  // A pass comes after its position, which has been answered; chat and
  // canned texts have no one to read them.
  if (const auto* position = std::get_if<net::PositionMessage>(&message)) {
    ReceivePosition(*position);
  }
}

void ComputerOpponent::ReceivePosition(const net::PositionMessage& position) {
  if (position.move != move_ + 1) return;
  history_.push_back(Before{board_, move_});
  board_ = board::StoreCodes(board_, position.cells);
  move_ = position.move;
  c_.view.TakeBackAllowed(true);
  if (board::IsGameOver(board_)) return;
  Think();
}

void ComputerOpponent::Think() {
  const board::Colour mine = ColourOfMove(move_ + 1);
  if (!board::HasLegalMove(board_, mine)) {
    Answer(engine::kPass);
    return;
  }
  c_.view.SetStatusText(QString::fromUtf8(kThinking));
  search_.Start(SearchPosition(board_, mine),
                fixedLimit_ ? *fixedLimit_ : engine::LevelLimit(level_),
                [this](const engine::Result& result) {
                  // The player resigned while it thought: the resignation
                  // is on its way to it, and the game is over.
                  if (!c_.state.GameOver) Answer(result.move);
                });
}

void ComputerOpponent::Answer(int move) {
  const int32_t number = move_ + 1;
  const std::optional<board::CellPoint> cell = CellOfMove(move);
  if (cell) {
    if (const auto played = board::Play(board_, ColourOfMove(number), *cell)) board_ = *played;
  }
  move_ = number;
  Dispatch(PositionMessageOf(board_, number));
  // A peer's pass is its unchanged board under the next number, then the pass.
  if (!cell) Dispatch(net::PassMessage{});
}

// As a received message is handled: dispatched, then shown before the
// acknowledgement, which the computer does not need.
void ComputerOpponent::Dispatch(const net::Message& message) {
  c_.messaging.Dispatch(message);
  c_.messaging.Handler().ShowHandled();
}

void ComputerOpponent::Forget() {
  search_.Cancel();
  inbox_.clear();
  history_.clear();
  c_.view.TakeBackAllowed(false);
}

}  // namespace game
