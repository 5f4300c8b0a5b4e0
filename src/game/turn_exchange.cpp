// SPDX-License-Identifier: GPL-3.0-or-later
// Turns are not refereed: each copy clears its own MyTurn when it sends a
// position and sets it when one arrives. The receiver takes the position over
// unchecked and reads it in normal order, so the sender's reversed board
// appears turned through 180 degrees.
//
// Colours follow the move number, not who happened to move first in the run:
// odd numbers are black's, even ones white's. A copy that sends move n plays
// the colour of n, one that receives it the other colour. So a second game
// after 初期化, begun by either player, and a game taken up again on a new
// connection, give each player one colour and the two players different ones.
//
// Both players may drop their first stone at once, so that two positions
// with the same number cross on the wire. The server's move stands: it
// ignores the client's (the acknowledgement still goes back), and the client
// takes the server's as any other, which leaves both boards the same.
#include "game/turn_exchange.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/move_between.h"
#include "board/position_text.h"
#include "board/rule.h"
#include "game/game_end.h"
#include "net/message_kinds.h"
#include "platform/program_title.h"

namespace game {

namespace {

const char* const kFirst = "先手";
const char* const kSecond = "後手";
const char* const kResignedHere = "あなたの負けです。";
const char* const kPassQuestion = "打てる所があります。パスしますか？";
const char* const kResignQuestion = "投了しますか？";

// The codes of a received position in hex-pair form, in the order they
// came: for a position this program sent, its text as it came.
std::string HexPairsOf(const std::vector<int>& codes) {
  net::PositionMessage position;
  position.cells = codes;
  return net::BoardText(position);
}

bool AtInitialPosition(const board::Board& board) { return board == board::Board::Initial(); }

// The board one move of the first mover's colour makes from the initial
// position: a new game's first move, whatever its number says.
bool OneMoveFromTheStart(const board::Board& board) {
  return board::MoveBetween(board::Board::Initial(), board, board::Colour::Black).has_value();
}

}  // namespace

board::Colour ColourOfMove(int32_t move) {
  return move % 2 != 0 ? board::Colour::Black : board::Colour::White;
}


QString SideOfMove(int32_t move) { return QString::fromUtf8(move % 2 != 0 ? kFirst : kSecond); }

std::vector<int> CellCodes(const board::Board& board, bool reversed) {
  constexpr int kCells = 64;
  std::vector<int> codes(kCells);
  for (int e = 0; e < kCells; ++e) {
    const int b = reversed ? kCells - 1 - e : e;
    const std::optional<board::Colour> stone = board.ColourAt(board::CellOf(b));
    codes[e] = !stone ? 2 : *stone == board::Colour::Black ? 0 : 1;
  }
  return codes;
}

net::PositionMessage PositionMessageOf(const board::Board& board, int32_t move) {
  net::PositionMessage message;
  message.cells = CellCodes(board, true);
  message.move = move;
  return message;
}

QString TurnExchange::Title() const {
  // Set on every move: the fixed parts are not decoded again each time.
  return QStringLiteral(u"通信将棋：あなた=") + c_.state.SideLabel + QStringLiteral(u":第 ") +
         QString::number(c_.state.TeCount) + QStringLiteral(u"手");
}

void TurnExchange::StartClocks() {
  c_.state.ClockSecs = {0, 0};
  c_.view.ClockStarted();
}

void TurnExchange::TakeSideOf(int32_t move) {
  GameState& s = c_.state;
  s.SideLabel = SideOfMove(move);
  const board::Colour colour = ColourOfMove(move);
  if (s.MyColour == colour) return;
  s.MyColour = colour;
  c_.host.OwnStoneChanged(s.MyColour);
}

void TurnExchange::SendBan() {
  GameState& s = c_.state;
  s.TeCount += 1;
  s.LastPositionMsg = PositionMessageOf(c_.position.board, s.TeCount);
  SendIfConnected(c_, *s.LastPositionMsg);
  if (s.Connected) ++s.PositionsSent;
  if (s.Connected) {
    if (s.TeCount == 1) StartClocks();
    s.MyTurn = false;
    ShowTurn(c_);
    TakeSideOf(s.TeCount);
  } else {
    // Moves tried alone are counted, but no peer has been told a colour.
    s.SendLock = false;
    if (s.TeCount == 1) s.SideLabel = QString::fromUtf8(kFirst);
  }
  c_.host.SetWindowTitle(Title());
  if (s.KifuOn) Record(c_, board::WriteHexPairs(c_.position.board, false));
  EndGameIfOver(c_);
}

bool TurnExchange::ReceivePosition(const net::PositionMessage& position) {
  GameState& s = c_.state;
  if (s.Served && !s.MyTurn && position.move == s.TeCount) return false;
  s.TeCount = position.move;
  // The next move is this copy's: the number after the one received.
  TakeSideOf(s.TeCount % 2 != 0 ? 2 : 1);
  c_.host.SetWindowTitle(Title());
  // Kept in the form it came in, as the board's text that every later
  // drawing reads again.
  c_.position.board = board::StoreCodes(c_.position.board, position.cells);
  c_.position.text = net::BoardText(position);
  if (OneMoveFromTheStart(c_.position.board)) BeginGame(c_);
  DrawBoard(c_);
  c_.host.StonePlaced();
  if (s.TeCount == 1) StartClocks();
  c_.host.Alert();
  s.MyTurn = true;
  // Recorded as the codes it was read as, not as the peer's text: the
  // record then holds only what this program writes, and nothing a peer
  // sends can fail the file's encoding and open a box.
  if (s.KifuOn) Record(c_, HexPairsOf(position.cells));
  ShowTurn(c_);
  EndGameIfOver(c_);
  return true;
}

void TurnExchange::Pass() {
  if (!c_.state.Connected || c_.state.GameOver) return;
  // A pass with a stone still to drop is more often a slip than meant.
  if (board::HasLegalMove(c_.position.board, c_.state.MyColour) &&
      !c_.host.AskYesNo(QString::fromUtf8(kPassQuestion))) {
    return;
  }
  SendBan();
  Send(c_, net::PassMessage{});
}

void TurnExchange::Resign() {
  if (c_.state.GameOver || !c_.host.AskYesNo(QString::fromUtf8(kResignQuestion))) return;
  Send(c_, net::Resignation{});
  c_.view.SetMessageLine(QString::fromUtf8(kResignedHere));
  EndGame(c_);
}

void TurnExchange::NewBoard() {
  GameState& s = c_.state;
  c_.position.Read(board::kInitialPosition);
  c_.host.BoardChanged(c_.position.board);
  // The new game's first move is black's, whichever player makes it, and
  // either may make it: the one who lost or resigned the last game too.
  s.MyColour = ColourOfMove(1);
  c_.host.OwnStoneChanged(s.MyColour);
  s.BanReady = true;
  c_.host.RedrawAll();
  s.SendLock = false;
  s.TeCount = 0;
  s.MyTurn = true;
  s.ComputerBoard = false;
  // The clocks start again with the first move; until then both show zero,
  // not the last game's times.
  s.ClockSecs = {0, 0};
  c_.view.ClockStopped();
  // No side is taken before the first move: the title the program opens with.
  c_.host.SetWindowTitle(QString::fromUtf8(platform::kProgramTitle));
  BeginGame(c_);
  if (s.Connected) ShowTurn(c_);
}

void TurnExchange::StartNumbering() {
  // A game against the computer is no game with a person, ended or not:
  // the person's game begins on a fresh board.
  if (c_.state.ComputerBoard) NewBoard();
  // A game cut off by a dropped connection goes on where it stopped, with
  // its numbers and so its colours; only a fresh board starts a new game.
  if (!AtInitialPosition(c_.position.board)) return;
  c_.state.TeCount = 0;
  if (c_.state.MyColour != board::Colour::Black) {
    c_.state.MyColour = board::Colour::Black;
    c_.host.OwnStoneChanged(c_.state.MyColour);
  }
}

}  // namespace game
