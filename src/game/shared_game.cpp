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

#include <QHash>
#include <algorithm>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "board/move_between.h"
#include "board/piece_names.h"
#include "board/position_text.h"
#include "game/clock_limit.h"
#include "game/game_end.h"
#include "net/message_kinds.h"
#include "net/messaging.h"

namespace game {

namespace {

const char* const kTag = "my1";
const char* const kEnd = ".";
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

struct Parsed {
  QString verb;
  QHash<QString, QString> fields;
};

std::optional<Parsed> Parse(const QString& payload) {
  QStringList parts = payload.split(QLatin1Char(';'));
  if (parts.size() < 3 || parts.front() != QLatin1String(kTag) ||
      parts.back() != QLatin1String(kEnd)) {
    return std::nullopt;
  }
  Parsed parsed;
  parsed.verb = parts[1];
  for (qsizetype i = 2; i + 1 < parts.size(); ++i) {
    const qsizetype eq = parts[i].indexOf(QLatin1Char('='));
    if (eq > 0) parsed.fields.insert(parts[i].left(eq), parts[i].mid(eq + 1));
  }
  return parsed;
}

// A count of the peer's: digits only, below the largest 32-bit number so
// that one more still fits; nullopt for anything else.
std::optional<int32_t> Count(const Parsed& p, const char* key) {
  const QString text = p.fields.value(QString::fromLatin1(key));
  if (text.isEmpty() || text.front() == QLatin1Char(' ')) return std::nullopt;
  return net::ReadMoveNumber(text);
}

int32_t Number(const Parsed& p, const char* key) { return Count(p, key).value_or(0); }

// A clock's seconds, no more than the clock can show.
int32_t Seconds(const QString& text) {
  bool ok = false;
  const qlonglong seconds = text.toLongLong(&ok);
  if (!ok || seconds < 0) return 0;
  return static_cast<int32_t>(std::min<qlonglong>(seconds, kClockMaxSecs));
}

// 64 cell codes as digits.
std::optional<std::string> Digits(const std::string& positionText) {
  const std::optional<std::vector<int>> codes = board::ReadPositionCodes(positionText);
  if (!codes || codes->size() != 64) return std::nullopt;
  std::string digits;
  for (const int code : *codes) digits += static_cast<char>('0' + code);
  return digits;
}

// What this program makes as a game identifier, and nothing else, is
// taken: it goes back to the peer in later greetings.
bool IsGameId(const QString& id) {
  if (id.isEmpty() || id.size() > 16) return false;
  return std::all_of(id.begin(), id.end(), [](QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
  });
}

std::optional<Standing> StandingOf(const Parsed& p) {
  Standing s;
  s.id = p.fields.value(QStringLiteral("g"));
  const std::optional<int32_t> move = Count(p, "n");
  if (!IsGameId(s.id) || !move) return std::nullopt;
  s.move = *move;
  const std::string board = p.fields.value(QStringLiteral("b")).toStdString();
  if (board.size() != 64 || board.find_first_not_of("012") != std::string::npos) {
    return std::nullopt;
  }
  s.board = board;
  s.toMove = Number(p, "t") != 0;
  const QStringList clocks = p.fields.value(QStringLiteral("c")).split(QLatin1Char('-'));
  if (clocks.size() == 2) s.clocks = {Seconds(clocks[0]), Seconds(clocks[1])};
  s.over = Number(p, "o") != 0;
  s.unacknowledged = Number(p, "u");
  return s;
}

// The digit form with commas that the position reader takes.
std::string PositionText(const std::string& digits) {
  std::string text;
  for (const char d : digits) {
    if (!text.empty()) text += ',';
    text += d;
  }
  return text;
}

std::string InitialDigits() { return *Digits(board::WriteHexPairs(board::Board::Initial(), false)); }

// No move made yet: this copy has nothing to lose.
bool Fresh(const Standing& s) { return s.move == 0 && s.board == InitialDigits(); }

// `after` is `before` with one legal stone of `koma`, or unchanged (a pass).
bool Follows(const board::Board& before, const board::Board& after, board::Colour colour) {
  return board::IsPass(before, after) || board::MoveBetween(before, after, colour).has_value();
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

std::string SharedGame::LocalDigits() const {
  return Digits(board::WriteHexPairs(c_.position.board, false)).value_or(InitialDigits());
}

Standing SharedGame::Own() const {
  const GameState& s = c_.state;
  Standing own;
  own.id = s.GameId;
  own.move = s.TeCount;
  own.board = Digits(board::WriteHexPairs(c_.position.board, true)).value_or(InitialDigits());
  own.toMove = s.MyTurn;
  own.clocks = {s.ClockSecs[1], s.ClockSecs[0]};
  own.over = s.GameOver;
  for (const QString& message : c_.messaging.Awaited()) {
    if (net::FindKind(message) != net::MessageKind::Position) continue;
    own.unacknowledged = net::ReadMoveNumber(message.section(QLatin1Char(':'), 2)).value_or(0);
  }
  return own;
}

void SharedGame::SendExtension(const QString& verb, const QString& fields) {
  c_.messaging.SendMsg(net::KindPrefix(net::MessageKind::Unused) + QLatin1String(kTag) +
                       QLatin1Char(';') + verb + fields + QLatin1Char(';') +
                       QLatin1String(kEnd));
}

void SharedGame::SendStanding(const QString& verb, const QString& extra) {
  if (verb == QLatin1String("state")) settled_ = true;
  SendExtension(verb, StandingFields(extra));
}

QString SharedGame::StandingFields(const QString& extra) const {
  const Standing s = Own();
  return QStringLiteral(";g=%1;n=%2;b=%3;t=%4;c=%5-%6;o=%7;u=%8")
                          .arg(s.id)
                          .arg(s.move)
                          .arg(QString::fromStdString(s.board))
                          .arg(s.toMove ? 1 : 0)
                          .arg(s.clocks[0])
                          .arg(s.clocks[1])
                          .arg(s.over ? 1 : 0)
                          .arg(s.unacknowledged) +
                          extra + QStringLiteral(";h=%1").arg(heard_);
}

void SharedGame::Connected() {
  ForgetConnection();
  // The greeting tells what the last connection left unanswered; nothing
  // sent before it awaits an answer on this one.
  const QString standing = StandingFields(QString());
  c_.messaging.ForgetAwaited();
  if (spoken_) SendExtension(QStringLiteral("hello"), standing);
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

bool SharedGame::Receive(const QString& payload) {
  const QString tag = QLatin1String(kTag) + QLatin1Char(';');
  const QString end = QLatin1Char(';') + QLatin1String(kEnd);
  // Not ours (a foreign text that holds the kind word): nothing to wait for.
  if (!spoken_ || !(payload.startsWith(tag) || tag.startsWith(payload))) return true;
  if (!payload.endsWith(end)) return false;
  const std::optional<Parsed> p = Parse(payload);
  if (!p) return true;
  if (p->verb == QLatin1String("hello")) {
    if (const std::optional<Standing> s = StandingOf(*p)) OnHello(*s);
  } else if (!c_.state.PeerShared) {
    // Nothing but a greeting opens the shared game.
  } else if (p->verb == QLatin1String("state")) {
    if (const std::optional<Standing> s = StandingOf(*p)) {
      // A word spoken before the server had our last move is out of date.
      if (Number(*p, "h") >= c_.state.PositionsSent) {
        OnState(*s, p->fields.value(QStringLiteral("r")));
      } else {
        settled_ = !c_.state.Served;
      }
    }
  } else if (p->verb == QLatin1String("ask")) {
    OnAsk(Number(*p, "q"));
  } else if (p->verb == QLatin1String("answer")) {
    OnAnswer(Number(*p, "q"), Number(*p, "a") != 0);
  } else if (p->verb == QLatin1String("reset")) {
    OnReset(Number(*p, "q"), p->fields.value(QStringLiteral("g")));
  } else if (p->verb == QLatin1String("differ")) {
    Say(kDisagree);
  }
  return true;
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
  const QString tail = QStringLiteral(": ") + QString::number(s.TeCount);
  if (peer.id == s.GameId && s.TeCount == peer.move + 1 && !s.MyTurn &&
      s.LastPositionMsg.endsWith(tail)) {
    c_.messaging.SendMsg(s.LastPositionMsg);
    ++c_.state.PositionsSent;
  }
}

void SharedGame::Resolve(const Standing& client) {
  if (chooseQuestion_.IsOpen()) return;
  const Standing own = Own();
  const bool ownFresh = Fresh(own);
  const bool clientFresh = Fresh(client);
  if (clientFresh) {
    SendStanding(QStringLiteral("state"), ownFresh ? QStringLiteral(";r=a") : QStringLiteral(";r=t"));
    return;
  }
  if (ownFresh) {
    Say(kTakenOver);
    Adopt(client);
    SendStanding(QStringLiteral("state"), QStringLiteral(";r=a"));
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
  const bool same = own.move == client.move && LocalDigits() == client.board;
  const bool serverFurther = own.move == client.move + 1 && !own.toMove;
  const bool clientFurther = client.move == own.move + 1 && !client.toMove;
  if (same || serverFurther || clientFurther) {
    if (same && client.over && !c_.state.GameOver) EndGame(c_);
    SendStanding(QStringLiteral("state"), QStringLiteral(";r=a"));
    return;
  }
  Say(kDisagree);
  SendStanding(QStringLiteral("state"), QStringLiteral(";r=d"));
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
  SendStanding(QStringLiteral("state"), QStringLiteral(";r=c"));
}

void SharedGame::OnState(const Standing& server, const QString& reason) {
  if (c_.state.Served) return;
  waiting_ = false;
  settled_ = true;
  GameState& s = c_.state;
  if (reason == QLatin1String("a")) {
    s.GameId = server.id;
    // A move made since the server spoke is newer than its word.
    if (server.move != s.TeCount || server.board != LocalDigits()) return;
    s.ClockSecs = {server.clocks[0], server.clocks[1]};
    if (server.over && !s.GameOver) EndGame(c_);
    return;
  }
  const bool sameGame = server.id == s.GameId;
  if (reason == QLatin1String("d")) Say(kDisagree);
  if (sameGame && server.move == s.TeCount && server.board == LocalDigits() &&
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
  s.LastPositionMsg.clear();
  s.MyTurn = peer.move == 0 || !peer.toMove;
  s.ClockSecs = {peer.clocks[0], peer.clocks[1]};
  c_.position.Read(PositionText(peer.board));
  // The colour of this copy's next move, or of the last it made.
  const int32_t mine = s.MyTurn ? peer.move + 1 : peer.move;
  s.MyKoma = KomaOfMove(mine);
  if (peer.move > 0) s.SideLabel = SideOfMove(mine);
  c_.host.DrawTrayKoma(s.MyKoma);
  DrawBoard(c_);
  c_.host.InvalidateClient();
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
  c_.view.EnableResign(s.Connected);
  ShowTurn(c_);
  if (s.Connected && peer.move > 0) c_.view.StartClock();
}

bool SharedGame::CheckPosition(const QString& position, const QString& moveNumber) {
  const std::optional<int32_t> number = net::ReadMoveNumber(moveNumber);
  // What cannot be read, or the client's half of a crossing, the turn
  // exchange refuses itself.
  const std::optional<std::vector<int>> codes =
      number ? board::ReadPositionCodes(position.toStdString()) : std::nullopt;
  if (!codes) return true;
  ++heard_;
  const GameState& s = c_.state;
  // Two moves of one number crossed: the server drops the client's, and the
  // client's board holds its own, which the server's replaces.
  if (!s.MyTurn && *number == s.TeCount) return true;
  // A first move from the initial position begins a new game with a peer
  // that cannot agree one; with one that can, it is a move like any other.
  // A text short of a whole board follows no board.
  const std::optional<board::Board> received =
      codes->size() == 64 ? std::optional(board::StoreCodes(board::Board(), *codes)) : std::nullopt;
  const std::optional<board::Colour> colour = board::ColourOfPiece(KomaOfMove(*number).toStdString());
  if ((received && colour && Follows(c_.position.board, *received, *colour)) ||
      (received && !s.PeerShared && Follows(board::Board::Initial(), *received, board::Colour::Black))) {
    return true;
  }
  Say(kDisagree);
  if (!s.PeerShared) return true;
  if (!s.Served) {
    SendExtension(QStringLiteral("differ"));
    return true;
  }
  SendStanding(QStringLiteral("state"), QStringLiteral(";r=d"));
  return false;
}

bool SharedGame::RequestNewGame() {
  if (!c_.state.PeerShared || !c_.state.Connected) return false;
  if (pending_ != 0) return true;
  pending_ = ++requests_;
  answerTimer_.start();
  Say(kAsked);
  SendExtension(QStringLiteral("ask"), QStringLiteral(";q=%1").arg(pending_));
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
    SendExtension(QStringLiteral("answer"), QStringLiteral(";q=%1;a=1").arg(request));
    return;
  }
  // Asked again while the question is open: the player's one answer is
  // the answer to each, up to a few; beyond them, no at once.
  if (newGameQuestion_.IsOpen()) {
    if (asks_.size() < kAsksHeld) {
      asks_.push_back(request);
    } else {
      SendExtension(QStringLiteral("answer"), QStringLiteral(";q=%1;a=0").arg(request));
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
    SendExtension(QStringLiteral("answer"),
                  QStringLiteral(";q=%1;a=%2").arg(request).arg(yes ? 1 : 0));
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
  SendExtension(QStringLiteral("reset"),
                QStringLiteral(";q=%1;g=%2").arg(request).arg(c_.state.GameId));
}

void SharedGame::OnReset(int32_t request, const QString& id) {
  if (request == 0 || request != answered_ || !IsGameId(id)) return;
  answered_ = 0;
  StartNewGame();
  c_.state.GameId = id;
}

void SharedGame::StartNewGame() { turns_.NewBoard(); }

}  // namespace game
