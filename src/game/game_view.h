// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the game wants shown, said as intents: the window decides which of
// its controls and menus carry each one. The game reads back only two
// things: the message line, so that the rest of a received text never
// replaces what the player typed since, and the strength items' marks.

#include <QString>
#include <QStringList>

namespace game {

// The strength menu has one item for each level word, 0 to 5.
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
  virtual void SetFoundServers(const QStringList& items) { (void)items; }
  // What the status box tells on a closer look; empty: nothing.
  virtual void SetStatusToolTip(const QString& text) { (void)text; }

  virtual void EnablePass(bool on) = 0;
  virtual void EnableSend(bool on) = 0;
  // サーバー and クライアント while `canConnect`, 切断 otherwise.
  virtual void SetConnectionMenus(bool canConnect) = 0;
  // The computer's levels while connected to it: open once its game is over.
  virtual void EnableComputerLevels(bool on) = 0;
  virtual void EnableMessageMenu() = 0;
  virtual void EnableResign(bool on) = 0;
  virtual void EnableStrengthMenu() = 0;
  // The item of level `index` unmarked and enabled, for a new declaration.
  virtual void ResetStrengthItem(int index) = 0;
  virtual bool StrengthChosen(int index) const = 0;
  // The item of level `index` marked, every other one disabled.
  virtual void ChooseStrength(int index) = 0;
  // Recording is on for the rest of the run: its menu item is marked and off.
  virtual void ShowRecordingOn() = 0;

  // The one-second clock tick: started afresh, and stopped.
  virtual void StartClock() = 0;
  virtual void StopClock() = 0;

  // 取り消し: whether there is a move of the player's against the computer
  // to take back.
  virtual void EnableTakeBack(bool on) = 0;
};

}  // namespace game
