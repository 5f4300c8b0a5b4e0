// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One copy of the game in fakes of its window, set up as the main window
// sets it up: the server list read, the connection started and, as at the
// first paint, the initial position drawn with the black stone on the tray.
// The fakes draw nothing; they keep what the window would show, and the
// commands go to the game as the window's buttons and menus send them.

#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "board/piece_names.h"
#include "board/position_text.h"
#include "fakes/fake_game_view.h"
#include "game/game.h"
#include "game/game_parts.h"

namespace nettest {

struct ShownGame {
  QTemporaryDir dir;
  fakes::FakeView view;
  fakes::FakeHost host;
  game::Game game{host, view, dir.path()};
  game::Parts& parts = game::PartsOf(game);
  game::GameState& state = parts.State;
  QString tray;       // the stone the tray was last drawn with
  QStringList boxes;  // each box's text, with the message line while it is open

  // `serverList`: the contents of Shogi.txt; none, no file at all.
  explicit ShownGame(const std::optional<QByteArray>& serverList = std::nullopt) {
    if (serverList) {
      QFile f(dir.filePath("Shogi.txt"));
      if (f.open(QIODevice::WriteOnly)) f.write(*serverList);
    }
    host.drawTrayKoma = [this](board::Colour mine) { tray = QString::fromStdString(board::PieceName(mine)); };
    host.whileBoxOpen = [this] {
      const QString box = host.boxes.last();
      boxes << box.left(box.lastIndexOf(QLatin1Char('@'))) + "|" + view.messageLine;
    };
    // The window's start-up, then its first paint.
    game.Start();
    view.SendAllowed(false);
    view.PassAllowed(false);
    game.ShowServerList(dir.path());
    game.ShowPosition(game.Ban().text);
    host.OwnStoneChanged(state.MyColour);
  }

  net::Connection& link() { return parts.Connection; }
  QString Title() const { return host.titles.value(host.titles.size() - 1); }

  // The buttons and menu items, which do nothing while they are off.
  void ClickPass() {
    if (view.pass) game.Pass();
  }
  void ClickSend() {
    if (view.send) game.SendChat(view.messageLine);
  }
  void Serve() {
    if (view.canConnect) game.Serve();
  }
  void Join() {
    if (view.canConnect) game.Join(view.serverAddress);
  }
  void Close() {
    if (!view.canConnect) game.Disconnect();
  }
  void ChooseStrength(int index) {
    if (view.strengthEnabled.at(static_cast<size_t>(index))) game.DeclareStrength(index);
  }

  // What the window does with a stone dropped on `cell`, by drag, click or
  // keyboard: only the player to move, with the board drawn and no chat
  // waiting, may drop, and only on an empty cell where the stone turns some.
  bool Drop(board::CellPoint cell) {
    if (!state.MyTurn || state.SendLock || !state.BanReady) return false;
    return static_cast<bool>(game.PlayStone(cell));
  }
};

}  // namespace nettest
