// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the game tells of itself as it changes, and what it allows the player
// now: the window decides which of its controls and menus carry each one.
// The game reads back only two things: the message line, so that the rest of
// a received text never replaces what the player typed since, and which
// strength has been declared.

#include <QString>
#include <QStringList>

namespace game {

// The strengths a player may declare, one for each level word, 0 to 5.
constexpr int kStrengthItems = 6;

class GameView {
 public:
  virtual ~GameView() = default;

  // The status box: own address, whose turn it is, the disconnect.
  virtual void SetStatusText(const QString& text) = 0;
  // The message line: connection texts, received chat, the result.
  virtual void SetMessageLine(const QString& text) = 0;
  // The received text shown last has grown to `whole`, of which it was the
  // start: the line stands once, whole, where its start was kept, and the
  // message line shows it while `inLine`.
  virtual void GrowMessageLine(const QString& whole, bool inLine) = 0;
  // Empties the message line as the player's own edit would (the disconnect,
  // a double click on it).
  virtual void ClearMessageLine() = 0;
  // A line the player sent, a chat, a canned text or a declaration of
  // strength, in the words that went out.
  virtual void NoteSent(const QString& text) = 0;
  // What the message line shows now.
  virtual QString MessageLine() const = 0;
  // The list of server addresses; its first item is also the one chosen.
  virtual void SetServerList(const QStringList& items) = 0;
  // The servers found on the LAN, listed after SetServerList's items in
  // place of those found before; the item chosen stays.
  virtual void SetFoundServers(const QStringList& items) = 0;
  // What the status box tells on a closer look; empty: nothing.
  virtual void SetStatusToolTip(const QString& text) = 0;

  // Whether the player may pass now: it is this copy's turn in a game going on.
  virtual void PassAllowed(bool allowed) = 0;
  // Whether a chat line may be sent: connected, and the last one answered.
  virtual void SendAllowed(bool allowed) = 0;
  // Whether a connection may be made, to a person or the computer, none
  // being held or waited for; while not, the one there may be closed.
  virtual void ConnectAllowed(bool canConnect) = 0;
  // Against the computer: whether another level may be begun, which it may
  // once the game is over.
  virtual void ComputerLevelAllowed(bool allowed) = 0;
  // A peer has connected: the canned texts may be sent from here on.
  virtual void CannedTextsOpen() = 0;
  // Whether the player may resign: connected, in a game going on.
  virtual void ResignAllowed(bool allowed) = 0;
  // The player's strength may be declared from here on.
  virtual void StrengthOpen() = 0;
  // Level `level` may be declared anew: nothing is declared of it yet.
  virtual void StrengthOffered(int level) = 0;
  // Whether level `level` has been declared since it was last offered.
  virtual bool HasDeclared(int level) const = 0;
  // The player has declared level `level`: no other may be declared until
  // they are offered again.
  virtual void StrengthDeclared(int level) = 0;
  // The game is recorded for the rest of the run, and cannot be stopped.
  virtual void RecordingStarted() = 0;

  // The clock of the side to move starts counting afresh, every second.
  virtual void ClockStarted() = 0;
  // The clocks stop; they show what they hold now, zero at a new game's start.
  virtual void ClockStopped() = 0;

  // Whether there is a move of the player's against the computer to take back.
  virtual void TakeBackAllowed(bool allowed) = 0;
};

}  // namespace game
