// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/game.h"

#include "analysis/record_positions.h"
#include "game/best_move_hint.h"
#include "game/clock_limit.h"
#include "game/game_parts.h"
#include "game/search_position.h"
#include "game/relays.h"

#include "board/position_text.h"
#include "board/rule.h"

namespace game {

// Wires the parts of one copy of the game together and passes the player's commands and the
// window's queries on to them. The parts share one state and one position through Context, so what
// one of them changes is what the queries here read next. A stone goes through the turn checks,
// then the rule, is drawn, and is handed to Turns before the window shows and sounds it. Start's
// result is remembered, so that Cleanup undoes only a start that succeeded.
Parts::Parts(GameHost& host, GameView& view, const QString& programDir,
             const platform::ReadOnlyCheck& readOnly)
    : Kifu(records::RecordsContext{State.KifuOn, [&view] { view.RecordingStarted(); }, programDir,
                                   [&host](const QString& t) { host.MessageBox(t); }},
           readOnly),
      Connection(static_cast<net::ConnectionEvents&>(Link)),
      Messaging(Connection, Received),
      Context{State, Ban, view, host, Messaging, Kifu, nullptr, {}},
      Turns(Context),
      Shared(Context, Turns),
      ChatSender(Context),
      Received(Context, Turns, Shared),
      Link(Context, Connection, Turns, Shared),
      Computer(Context, Turns) {}

Parts& PartsOf(Game& game) { return *game.parts_; }

struct Relays {
  Relays(GameHost& host, GameView& view) : host(host), view(view) {}
  HostRelay host;
  ViewRelay view;
};

// The relays are made first because the parts keep references to them in Context. Members are
// destroyed in reverse order, so the hint and the parts are gone before the relays they lean on.
Game::Game(GameHost& host, GameView& view, const QString& programDir,
           const platform::ReadOnlyCheck& readOnly)
    : relays_(std::make_unique<Relays>(host, view)),
      parts_(std::make_unique<Parts>(relays_->host, relays_->view, programDir, readOnly)),
      hint_(std::make_unique<BestMoveHint>([this] { emit changed(); })) {}

// Runs both shutdown steps again for a window that skipped them; Cleanup clears socketsStarted, so
// a second call finds nothing to do.
Game::~Game() {
  CloseSockets();
  Cleanup();
}

bool Game::Start() {
  parts_->socketsStarted = parts_->Link.Start();
  return parts_->socketsStarted;
}

void Game::SetReach(std::unique_ptr<Reach> reach) { parts_->Link.SetReach(std::move(reach)); }

void Game::ShowServerList(const QString& programDir, const platform::ReadOnlyCheck& readOnly) {
  parts_->Link.ShowServerList(programDir, readOnly);
}

void Game::CloseSockets() { parts_->Connection.CloseSockets(); }

void Game::Cleanup() {
  if (parts_->socketsStarted) {
    parts_->Connection.Cleanup();
    parts_->socketsStarted = false;
  }
}

bool Game::ShowPosition(const std::string& text) {
  if (!parts_->Ban.Read(text)) {
    // A foreign peer or a hand-edited record: nothing of it is drawn or stored.
    parts_->Context.view.SetMessageLine(QString::fromUtf8("局面を読み込めませんでした。"));
    return false;
  }
  // Drawing also sets BanReady: until a position has been drawn, MayMove answers NoBoard.
  DrawBoard(parts_->Context);
  return true;
}

namespace {

// What holds for a stone and a pass alike. Alone, with no peer and no
// computer, MyTurn stays as it is and every move is the player's.
Refusal TurnRefusal(const Parts& p) {
  // Asked first, so that a finished game answers GameOver whoever's turn it was.
  if (p.State.GameOver) return Refusal::GameOver;
  if (!p.State.MyTurn) return Refusal::NotYourTurn;
  if (p.Shared.Waiting() || p.Shared.Asked()) return Refusal::Question;
  return Refusal::None;
}

}  // namespace

MoveCheck Game::MayMove() const {
  const Parts& p = *parts_;
  if (const Refusal turn = TurnRefusal(p); turn != Refusal::None) return {turn};
  // This check and the next bind a stone only; Pass asks TurnRefusal alone.
  if (p.State.SendLock) return {Refusal::SendLock};
  if (!p.State.BanReady) return {Refusal::NoBoard};
  return {};
}

MoveCheck Game::PlayStone(board::CellPoint cell) {
  Parts& p = *parts_;
  if (const MoveCheck may = MayMove(); !may) return may;
  // The range comes before the board is read at the cell: 7 is the last valid index, and 8 or -1
  // is refused here.
  if (cell.x < 0 || cell.y < 0 || cell.x >= 8 || cell.y >= 8) return {Refusal::OffBoard};
  if (!p.Ban.board.IsEmpty(cell)) return {Refusal::Taken};
  // Empty when the stone would turn nothing; the board held is then written back unchanged.
  const std::optional<board::Board> played = board::Play(p.Ban.board, p.State.MyColour, cell);
  // Whatever the rule answers, the position is written back in digits and
  // the board drawn afresh: every drop the rule has looked at leaves the
  // text in this program's own form and a clean picture of the board.
  p.Ban.Read(board::WriteDigits(played.value_or(p.Ban.board)));
  DrawBoard(p.Context);
  // Refused only after the rewrite and the redraw, while OffBoard and Taken return before either.
  if (!played) return {Refusal::TurnsNothing};
  // Ban already holds the board with the stone played and turned.
  p.Turns.SendBan();
  // Seen first, then heard.
  p.Context.host.ShowBoard();
  p.Context.host.StonePlaced();
  // StonePlaced returns when the sound has finished, so listeners hear of the change only after
  // it.
  emit changed();
  return {};
}

void Game::CountSecond() {
  GameState& s = parts_->State;
  // Index 1 is the local player's clock, 0 the opponent's: with MyTurn false the second goes to
  // ClockSecs[0].
  int32_t& counting = s.ClockSecs[s.MyTurn ? 1 : 0];
  // At the limit the count stands still, though clocksChanged is still emitted.
  if (counting < kClockMaxSecs) ++counting;
  emit clocksChanged();
}

void Game::Serve() { parts_->Link.Serve(); }
void Game::Join(const QString& address) { parts_->Link.Join(address); }
void Game::Disconnect() {
  // The computer's game ends before the link is given up, so that no answer it is still thinking
  // about arrives afterwards.
  parts_->Computer.End();
  parts_->Link.Disconnect();
}
void Game::Pass() {
  if (TurnRefusal(*parts_) == Refusal::None) parts_->Turns.Pass();
  emit changed();
}
void Game::Resign() { parts_->Turns.Resign(); }
void Game::NewBoard() {
  // With a peer that shares the game, the reset waits for its player's yes.
  if (parts_->Shared.RequestNewGame()) return;
  // Reached only when RequestNewGame has not taken the matter over.
  parts_->Turns.NewBoard();
  parts_->Computer.NewGame();
}
void Game::SendChat(const QString& text) { parts_->ChatSender.SendChat(text); }
void Game::SendCanned(CannedMenu menu, int index) { parts_->ChatSender.SendCanned(menu, index); }
void Game::DeclareStrength(int level) { parts_->ChatSender.DeclareStrength(level); }
void Game::ClearMessageLine() { parts_->Context.view.ClearMessageLine(); }
void Game::StartRecording() { parts_->Kifu.StartRecording(); }
void Game::SaveRecordAs(const QString& name) { parts_->Kifu.SaveAs(name); }
void Game::PlayComputer(int level, bool playerFirst) {
  parts_->Computer.Play(level, playerFirst);
  emit changed();
}
void Game::TakeBack() {
  parts_->Computer.TakeBack();
  emit changed();
}

const HeldPosition& Game::Ban() const { return parts_->Ban; }
const GameState& Game::State() const { return parts_->State; }
bool Game::PlayingComputer() const { return parts_->Computer.Playing(); }
int Game::ComputerLevel() const { return parts_->Computer.Level(); }
bool Game::ComputerThinking() const { return parts_->Computer.Thinking(); }
// A game against the computer counts as connected, so its end has to be excluded. Against a peer
// Finished is false even after the end, and the copy stays engaged while connected.
bool Game::Engaged() const { return parts_->State.Connected && !parts_->Computer.Finished(); }
bool Game::Listening() const { return parts_->Connection.IsListening(); }
bool Game::PeerSocketOpen() const { return parts_->Connection.HasPeer(); }
const platform::PlayerFiles& Game::Files() const { return parts_->Kifu.Files(); }

std::vector<board::CellPoint> Game::MovesToTake() const {
  const GameState& s = parts_->State;
  if (!s.MyTurn || !s.BanReady) return {};
  return board::LegalMoves(parts_->Ban.board, s.MyColour);
}

std::optional<board::CellPoint> Game::LastMove() const { return relays_->host.LastMove(); }

// Serving or joining leads to a person; the computer's game does not.
bool Game::MayAskHint() const { return relays_->view.CanConnect() || PlayingComputer(); }

std::optional<board::CellPoint> Game::FollowHint(bool wanted) {
  const GameState& s = parts_->State;
  std::optional<engine::Position> board;
  // Connected is tested besides MayAskHint, so that a person as the opponent rules out a search. A
  // player who can only pass gets none either.
  if (wanted && MayAskHint() && (!s.Connected || PlayingComputer()) && s.MyTurn && s.BanReady &&
      !s.GameOver && board::HasLegalMove(parts_->Ban.board, s.MyColour)) {
    board = SearchPosition(parts_->Ban.board, s.MyColour);
  }
  // Called with an empty position too: that is what cancels a search no longer wanted.
  return hint_->Follow(board);
}

analysis::Orientation Game::SquareNames() {
  // The position held is read as a record of one line. When it gives no game from the start, or
  // one of more than two plies, the naming found earlier is returned.
  const analysis::RecordReading board = analysis::ReadGames({board::WriteDigits(parts_->Ban.board)});
  if (!board.games.empty() && board.games[0].fromStart && board.games[0].plies.size() <= 2) {
    squareNames_ = analysis::GameOrientation(board.games[0]);
  }
  return squareNames_;
}

}  // namespace game
