// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One copy of the game without its window. It owns the position and its
// rule, the game state, the sockets and their events, the messages to and
// from the peer, the turns, the chat, the record file and the hint. The
// window shows it (GameView, GameHost), maps each of its controls to one of
// the commands below, reads what to draw through the queries and draws
// again when told that something changed; a test or the fuzzer puts fakes
// of the two in its place.

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/board.h"
#include "game/held_position.h"
#include "analysis/square_names.h"
#include "game/canned_texts.h"
#include "game/game_context.h"
#include "platform/player_files.h"

namespace game {

class Reach;

struct Parts;
struct Relays;
class BestMoveHint;

// Why the local player's stone may not go down now, or there.
enum class Refusal {
  None,          // it may
  GameOver,      // no stone until a new game
  NotYourTurn,   // the opponent is to move (a peer, or the computer thinking)
  Question,      // a question of the peer's is open: which game, or a new one
  SendLock,      // a chat text waits for its acknowledgement
  NoBoard,       // no board drawn yet
  OffBoard,      // the cell is outside the eight by eight
  Taken,         // a stone stands there
  TurnsNothing,  // no stone of the opponent's would turn
};

// The answer of a command that places a stone: done, or why not.
struct MoveCheck {
  Refusal refusal = Refusal::None;
  explicit operator bool() const { return refusal == Refusal::None; }
};

class Game : public QObject {
  Q_OBJECT

 public:
  // `readOnly` tells whether the program's directory cannot be written, and
  // so where the record file lies.
  Game(GameHost& host, GameView& view, const QString& programDir,
       const platform::ReadOnlyCheck& readOnly = platform::DirectoryReadOnly);
  // The view and the host may be gone by now: nothing here calls them.
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Start-up: the connection (false when it failed, which the message
  // line says), and the server list of the program's directory or the
  // player's own.
  bool Start();
  // How the copy is reached from outside its home and finds servers on its
  // LAN (reach.h); without one, only the own address and Shogi.txt's list.
  void SetReach(std::unique_ptr<Reach> reach);
  void ShowServerList(const QString& programDir,
                      const platform::ReadOnlyCheck& readOnly = platform::DirectoryReadOnly);
  // Shutdown, in two steps so that the window closes its sound between
  // them: the sockets, then the connection (when Start succeeded). Either
  // again does nothing.
  void CloseSockets();
  void Cleanup();

  // Makes `text` the position and has it drawn: the first paint, a step of
  // the playback viewer. A text that is no position leaves the board and
  // the picture as they were and says so in the message line; false then.
  bool ShowPosition(const std::string& text);
  // Whether the local player may take a stone now, anywhere: the turn
  // rule PlayStone holds to before it looks at the cell.
  MoveCheck MayMove() const;
  // The local player's stone dropped on `cell`: checked, turned, drawn,
  // shown, sent and heard (the host's StonePlaced, as for the opponent's);
  // refused with the reason, nothing changed and nothing sent.
  MoveCheck PlayStone(board::CellPoint cell);
  // One second of the clocks: the count of the side to move goes on, and
  // clocksChanged() tells it.
  void CountSecond();

  // The commands, one for each thing the player can do.
  void Serve();
  void Join(const QString& address);
  void Disconnect();
  // Nothing out of turn, while a question of the peer's is open or after
  // the end: a pass hands the turn over as a move does.
  void Pass();
  void Resign();
  void NewBoard();
  void SendChat(const QString& text);
  void SendCanned(CannedMenu menu, int index);
  void DeclareStrength(int level);
  void ClearMessageLine();
  void StartRecording();
  // Copies the record under `name` (".chs" added to a name without a dot);
  // an empty name copies nothing.
  void SaveRecordAs(const QString& name);
  // The computer at `level` (1 to 6) as the opponent, in place of a peer,
  // until Disconnect; the player moves first (black) or second (white).
  void PlayComputer(int level, bool playerFirst);
  // Against the computer: the player's last move and the computer's answer
  // taken back.
  void TakeBack();

  // What the window reads to draw and to decide what a press may do.
  const HeldPosition& Ban() const;
  const GameState& State() const;
  // The opponent is the computer, not a person.
  bool PlayingComputer() const;
  // The level (1 to 6) the computer plays at, or played at last.
  int ComputerLevel() const;
  // The computer is searching for its move: the player waits for it.
  bool ComputerThinking() const;
  // A person is connected, or a game against the computer goes on: what
  // would take the board from under it (the viewer) waits. A game against
  // the computer that has ended holds nothing up.
  bool Engaged() const;
  // A server socket waits for a peer: from Serve until one comes or the
  // connection is given up.
  bool Listening() const;
  // A peer's socket is open, whether or not the greeting has settled the
  // game yet (State().Connected says that).
  bool PeerSocketOpen() const;
  // Where the record, the server list and the file chooser are.
  const platform::PlayerFiles& Files() const;
  // The cells where the local player may put a stone now: none out of its
  // turn or before the board is drawn.
  std::vector<board::CellPoint> MovesToTake() const;
  // The last stone placed on the board drawn, by either side; a pass keeps
  // it, a takeback brings back the one before, a board put in place whole
  // has none.
  std::optional<board::CellPoint> LastMove() const;
  // 最善手 may be asked for: never while a person is the opponent or being
  // waited for, so that the engine never plays a network game for the player.
  bool MayAskHint() const;
  // The engine's best move for the local player, while `wanted`, the hint
  // may be asked for and the player has a stone to play: known once its
  // search has come back (changed() then), nothing until then. Anything
  // else cancels the search.
  std::optional<board::CellPoint> FollowHint(bool wanted);
  // The naming of the board's edges by the game's first black move, as its
  // record's export names them: read when the board is one move from the
  // start (or at the start, before any), and kept as the game goes on.
  analysis::Orientation SquareNames();

 signals:
  // The board, the side to move or the hint may show otherwise: after a
  // command of the player's that moves the turn or the board, and when the
  // hint comes. A move of the opponent's is shown by the host as it is read.
  void changed();
  // A second has been counted on the clocks (State().ClockSecs).
  void clocksChanged();

 private:
  // The parts are the game's own; tests reach them through game_parts.h.
  friend Parts& PartsOf(Game& game);

  std::unique_ptr<Relays> relays_;
  std::unique_ptr<Parts> parts_;
  std::unique_ptr<BestMoveHint> hint_;
  analysis::Orientation squareNames_ = 0;
};

}  // namespace game
