// SPDX-License-Identifier: GPL-3.0-or-later
// The server decides what both copies hold: when two standings differ, its
// word ("state") is what the client takes. The one exception is a move that
// one copy made and the other never got: the copy that is one move further
// sends that move again, and the other takes it as any move.
//
// A new game is agreed in three steps (ask, answer, reset), so that both
// boards reset on the same word or neither does: an answer that comes after
// the asker has stopped waiting resets nothing.
#include "game/shared_game.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "board/move_between.h"
#include "board/position_text.h"
#include "game/clock_limit.h"
#include "game/game_end.h"
#include "net/message_kinds.h"
#include "net/messaging.h"

namespace game {

namespace {

constexpr int kAnswerMs = 60 * 1000;
// Asks a peer repeats while its question is open, answered with it; those
// beyond are refused at once.
constexpr size_t kAsksHeld = 16;

const char* const kTakenOver = "相手の対局を引き継ぎました。";
const char* const kDisagree = "盤面が食い違っています。";
const char* const kChooseQuestion = "相手とは別の対局です。相手の対局を続けますか？";
const char* const kNewGameQuestion = "新しい対局を始めますか？";
const char* const kAsked = "新しい対局を申し込みました。";
const char* const kRefused = "新しい対局は断られました。";
const char* const kNoAnswer = "新しい対局の返事がありません。";

// A clock's seconds from the peer, no more than the clock can show.
int32_t ClockOf(int64_t seconds) {
  return static_cast<int32_t>(std::min<int64_t>(seconds, kClockMaxSecs));
}

std::vector<int> InitialCells() { return CellCodes(board::Board::Initial(), false); }

// No move made yet: this copy has nothing to lose.
bool Fresh(const Standing& s) { return s.move == 0 && s.cells == InitialCells(); }

// `after` is `before` with one legal stone of `koma`, or unchanged (a pass).
bool Follows(const board::Board& before, const board::Board& after, board::Colour colour) {
  return board::IsPass(before, after) || board::MoveBetween(before, after, colour).has_value();
}

net::ExtensionMessage Word(net::ExtensionVerb verb, int32_t request) {
  net::ExtensionMessage word;
  word.verb = verb;
  word.request = request;
  return word;
}

net::ExtensionMessage Answer(int32_t request, bool yes) {
  net::ExtensionMessage answer = Word(net::ExtensionVerb::Answer, request);
  answer.yes = yes;
  return answer;
}

}  // namespace

SharedGame::SharedGame(GameContext& context, TurnExchange& turns)
    : c_(context),
      turns_(turns),
      newGameQuestion_(context.host, PeerQuestion::NewGame),
      chooseQuestion_(context.host, PeerQuestion::ChooseGame) {
  answerTimer_.setSingleShot(true);
  answerTimer_.setInterval(kAnswerMs);
  QObject::connect(&answerTimer_, &QTimer::timeout, [this] {
    pending_ = 0;
    Say(kNoAnswer);
  });
}

void SharedGame::Say(const char* text) { c_.view.SetMessageLine(QString::fromUtf8(text)); }

std::vector<int> SharedGame::LocalCells() const { return CellCodes(c_.position.board, false); }

Standing SharedGame::Own() const {
  const GameState& s = c_.state;
  Standing own;
  own.id = s.GameId;
  own.move = s.TeCount;
  own.cells = CellCodes(c_.position.board, true);
  own.toMove = s.MyTurn;
  own.clocks = {s.ClockSecs[1], s.ClockSecs[0]};
  own.over = s.GameOver;
  for (const net::AwaitedMessage& sent : c_.messaging.Awaited()) {
    if (sent.kind != net::MessageKind::Position) continue;
    const auto* position =
        sent.message ? std::get_if<net::PositionMessage>(&*sent.message) : nullptr;
    own.unacknowledged = position != nullptr ? position->move : 0;
  }
  return own;
}

void SharedGame::SendExtension(const net::ExtensionMessage& message) {
  c_.messaging.Send(message);
}

void SharedGame::SendStanding(net::ExtensionVerb verb, const QString& reason) {
  if (verb == net::ExtensionVerb::State) settled_ = true;
  net::ExtensionMessage message = StandingMessage(verb);
  message.reason = reason;
  SendExtension(message);
}

net::ExtensionMessage SharedGame::StandingMessage(net::ExtensionVerb verb) const {
  net::ExtensionMessage message;
  message.verb = verb;
  message.standing = Own();
  message.heard = heard_;
  return message;
}

void SharedGame::Connected() {
  ForgetConnection();
  // The greeting tells what the last connection left unanswered; nothing
  // sent before it awaits an answer on this one.
  const net::ExtensionMessage hello = StandingMessage(net::ExtensionVerb::Hello);
  c_.messaging.ForgetAwaited();
  if (spoken_) SendExtension(hello);
}

void SharedGame::Closed() { ForgetConnection(); }

// Nothing of the last connection's talk carries over: an answer or a timer
// from it finds another connection number.
void SharedGame::ForgetConnection() {
  ++connection_;
  c_.state.PeerShared = false;
  c_.state.PositionsSent = 0;
  heard_ = 0;
  settled_ = false;
  waiting_ = false;
  pending_ = 0;
  answered_ = 0;
  answerTimer_.stop();
  // Nobody waits for these answers any more.
  asks_.clear();
  newGameQuestion_.Close();
  chooseQuestion_.Close();
}

void SharedGame::Receive(const net::ExtensionMessage& m) {
  if (!spoken_) return;
  if (m.verb == net::ExtensionVerb::Hello) {
    OnHello(m.standing);
  } else if (!c_.state.PeerShared) {
    // Nothing but a greeting opens the shared game.
  } else if (m.verb == net::ExtensionVerb::State) {
    // A word spoken before the server had our last move is out of date.
    if (m.heard >= c_.state.PositionsSent) {
      OnState(m.standing, m.reason);
    } else {
      settled_ = !c_.state.Served;
    }
  } else if (m.verb == net::ExtensionVerb::Ask) {
    OnAsk(m.request);
  } else if (m.verb == net::ExtensionVerb::Answer) {
    OnAnswer(m.request, m.yes);
  } else if (m.verb == net::ExtensionVerb::Reset) {
    OnReset(m.request, m.gameId);
  } else if (m.verb == net::ExtensionVerb::Differ) {
    Say(kDisagree);
  }
}

void SharedGame::OnHello(const Standing& peer) {
  c_.state.PeerShared = true;
  peer_ = peer;
  ResendIfFurther(peer);
  const Standing own = Own();
  if (c_.state.Served) {
    Resolve(peer);
  } else if (own.id != peer.id && !Fresh(own) && !Fresh(peer)) {
    waiting_ = true;
  }
}

void SharedGame::ResendIfFurther(const Standing& peer) {
  GameState& s = c_.state;
  if (peer.id == s.GameId && s.TeCount == peer.move + 1 && !s.MyTurn && s.LastPositionMsg &&
      s.LastPositionMsg->move == s.TeCount) {
    c_.messaging.Send(*s.LastPositionMsg);
    ++c_.state.PositionsSent;
  }
}

void SharedGame::Resolve(const Standing& client) {
  if (chooseQuestion_.IsOpen()) return;
  const Standing own = Own();
  const bool ownFresh = Fresh(own);
  const bool clientFresh = Fresh(client);
  if (clientFresh) {
    SendStanding(net::ExtensionVerb::State, ownFresh ? QStringLiteral("a") : QStringLiteral("t"));
    return;
  }
  if (ownFresh) {
    Say(kTakenOver);
    Adopt(client);
    SendStanding(net::ExtensionVerb::State, QStringLiteral("a"));
    return;
  }
  if (own.id != client.id) {
    // No move on either side until the player has chosen. Greetings that
    // come meanwhile only change the game the open question is about:
    // the one word its answer sends answers them all.
    waiting_ = true;
    Choose();
    return;
  }
  // The client is one move further and sends that move again; this word
  // then comes before it arrives, and the client passes over it.
  // One move apart only where the further copy made that move last.
  const bool same = own.move == client.move && LocalCells() == client.cells;
  const bool serverFurther = own.move == client.move + 1 && !own.toMove;
  const bool clientFurther = client.move == own.move + 1 && !client.toMove;
  if (same || serverFurther || clientFurther) {
    if (same && client.over && !c_.state.GameOver) EndGame(c_);
    SendStanding(net::ExtensionVerb::State, QStringLiteral("a"));
    return;
  }
  Say(kDisagree);
  SendStanding(net::ExtensionVerb::State, QStringLiteral("d"));
}

void SharedGame::Choose() {
  // Unanswered in time, this copy's own game goes on, as the client is
  // told then.
  chooseQuestion_.Open(QString::fromUtf8(kChooseQuestion), answerTimer_.interval(),
                       [this](bool theirs) { Chosen(theirs); });
}

void SharedGame::Chosen(bool theirs) {
  waiting_ = false;
  if (theirs) {
    Say(kTakenOver);
    Adopt(peer_);
  }
  SendStanding(net::ExtensionVerb::State, QStringLiteral("c"));
}

void SharedGame::OnState(const Standing& server, const QString& reason) {
  if (c_.state.Served) return;
  waiting_ = false;
  settled_ = true;
  GameState& s = c_.state;
  if (reason == QLatin1String("a")) {
    s.GameId = server.id;
    // A move made since the server spoke is newer than its word.
    if (server.move != s.TeCount || server.cells != LocalCells()) return;
    s.ClockSecs = {ClockOf(server.clocks[0]), ClockOf(server.clocks[1])};
    if (server.over && !s.GameOver) EndGame(c_);
    return;
  }
  const bool sameGame = server.id == s.GameId;
  if (reason == QLatin1String("d")) Say(kDisagree);
  if (sameGame && server.move == s.TeCount && server.cells == LocalCells() &&
      server.over == s.GameOver) {
    return;
  }
  if (!sameGame) Say(kTakenOver);
  Adopt(server);
}

void SharedGame::Adopt(const Standing& peer) {
  GameState& s = c_.state;
  // The game given up stays in the record, its last position before the new one.
  if (s.GameId != peer.id && s.TeCount > 0) Record(c_, board::WriteHexPairs(c_.position.board, false));
  s.GameId = peer.id;
  s.TeCount = peer.move;
  // A move of the game given up is never to be sent again.
  s.LastPositionMsg.reset();
  s.MyTurn = peer.move == 0 || !peer.toMove;
  s.ClockSecs = {ClockOf(peer.clocks[0]), ClockOf(peer.clocks[1])};
  c_.position.board = board::StoreCodes(c_.position.board, peer.cells);
  c_.position.text = board::WriteDigits(c_.position.board);
  // The colour of this copy's next move, or of the last it made.
  const int32_t mine = s.MyTurn ? peer.move + 1 : peer.move;
  s.MyColour = ColourOfMove(mine);
  if (peer.move > 0) s.SideLabel = SideOfMove(mine);
  c_.host.OwnStoneChanged(s.MyColour);
  DrawBoard(c_);
  c_.host.RedrawAll();
  if (peer.move > 0) c_.host.SetWindowTitle(turns_.Title());
  Record(c_, board::WriteHexPairs(c_.position.board, false));
  // A board on which neither colour can move has ended, whatever the peer
  // says of it, as it would have here.
  if (EndGameIfOver(c_)) return;
  if (peer.over) {
    EndGame(c_);
    return;
  }
  s.GameOver = false;
  c_.view.ResignAllowed(s.Connected);
  ShowTurn(c_);
  if (s.Connected && peer.move > 0) c_.view.ClockStarted();
}

bool SharedGame::CheckPosition(const net::PositionMessage& position) {
  const int32_t number = position.move;
  ++heard_;
  const GameState& s = c_.state;
  // Two moves of one number crossed: the server drops the client's, and the
  // client's board holds its own, which the server's replaces.
  if (!s.MyTurn && number == s.TeCount) return true;
  // A first move from the initial position begins a new game with a peer
  // that cannot agree one; with one that can, it is a move like any other.
  // A text short of a whole board follows no board.
  const std::optional<board::Board> received =
      position.cells.size() == 64 ? std::optional(board::StoreCodes(board::Board(), position.cells))
                                  : std::nullopt;
  if ((received && Follows(c_.position.board, *received, ColourOfMove(number))) ||
      (received && !s.PeerShared &&
       Follows(board::Board::Initial(), *received, board::Colour::Black))) {
    return true;
  }
  Say(kDisagree);
  if (!s.PeerShared) return true;
  if (!s.Served) {
    SendExtension(Word(net::ExtensionVerb::Differ, 0));
    return true;
  }
  SendStanding(net::ExtensionVerb::State, QStringLiteral("d"));
  return false;
}

bool SharedGame::RequestNewGame() {
  if (!c_.state.PeerShared || !c_.state.Connected) return false;
  if (pending_ != 0) return true;
  pending_ = ++requests_;
  answerTimer_.start();
  Say(kAsked);
  SendExtension(Word(net::ExtensionVerb::Ask, pending_));
  return true;
}

void SharedGame::OnAsk(int32_t request) {
  if (pending_ != 0) {
    // Both asked at once: the server's question stands, the client's is
    // answered by it.
    if (c_.state.Served) return;
    pending_ = 0;
    answerTimer_.stop();
    answered_ = request;
    SendExtension(Answer(request, true));
    return;
  }
  // Asked again while the question is open: the player's one answer is
  // the answer to each, up to a few; beyond them, no at once.
  if (newGameQuestion_.IsOpen()) {
    if (asks_.size() < kAsksHeld) {
      asks_.push_back(request);
    } else {
      SendExtension(Answer(request, false));
    }
    return;
  }
  // The peer's messages go on being read and answered while it is open;
  // unanswered when the asker stops waiting, it is a no.
  asks_ = {request};
  newGameQuestion_.Open(QString::fromUtf8(kNewGameQuestion), answerTimer_.interval(),
                        [this](bool yes) { AnswerAsks(yes); });
}

void SharedGame::AnswerAsks(bool yes) {
  // The asker waits on its last request only; a reset names that one.
  answered_ = yes && !asks_.empty() ? asks_.back() : 0;
  for (const int32_t request : std::exchange(asks_, {})) {
    SendExtension(Answer(request, yes));
  }
}

void SharedGame::OnAnswer(int32_t request, bool yes) {
  if (request == 0 || request != pending_) return;
  pending_ = 0;
  answerTimer_.stop();
  if (!yes) {
    Say(kRefused);
    return;
  }
  StartNewGame();
  c_.state.GameId = NewGameId();
  net::ExtensionMessage reset = Word(net::ExtensionVerb::Reset, request);
  reset.gameId = c_.state.GameId;
  SendExtension(reset);
}

void SharedGame::OnReset(int32_t request, const QString& id) {
  if (request == 0 || request != answered_) return;
  answered_ = 0;
  StartNewGame();
  c_.state.GameId = id;
}

void SharedGame::StartNewGame() { turns_.NewBoard(); }

}  // namespace game
