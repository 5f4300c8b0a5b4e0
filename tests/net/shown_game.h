// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One copy of the game in fakes of its window, set up as the main window
// sets it up: the server list read, the socket layer started and, as at the
// first paint, the initial position drawn with the black stone on the tray.
// The fakes draw nothing; they keep what the window would show, and the
// commands go to the game as the window's buttons and menus send them.

#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "board/position.h"
#include "fakes/fake_game_view.h"
#include "game/game.h"
#include "net/chat.h"
#include "net/connection.h"
#include "net/turn_exchange.h"
#include "records/kifu_file.h"

namespace nettest {

struct ShownGame {
  QTemporaryDir dir;
  fakes::FakeView view;
  fakes::FakeHost host;
  fakes::NotifyWindow window;
  game::Game game{host, view, window, dir.path()};
  net::GameState& state = game.State;
  QString tray;       // the stone the tray was last drawn with
  QStringList boxes;  // each box's text, with the message line while it is open

  // `serverList`: the contents of Shogi.txt; none, no file at all.
  explicit ShownGame(const std::optional<QByteArray>& serverList = std::nullopt) {
    if (serverList) {
      QFile f(dir.filePath("Shogi.txt"));
      if (f.open(QIODevice::WriteOnly)) f.write(*serverList);
    }
    window.onNotify = [this](uintptr_t w, intptr_t l) { game.OnSockNotify(w, l); };
    // As the window's KomaHaiti and BanStart: an unreadable position leaves
    // the board as it was and says so.
    host.komaHaiti = [this] {
      const auto codes = board::ReadPositionCodes(game.Ban.BanString);
      if (!codes) {
        view.SetMessageLine(QString::fromUtf8("局面を読み込めませんでした。"));
        return false;
      }
      game.Ban.StoreCodes(*codes);
      return true;
    };
    host.banStart = [this] {
      const bool ok = host.komaHaiti();
      if (ok) state.BanReady = true;
      return ok;
    };
    host.drawTrayKoma = [this] { tray = state.MyKoma; };
    host.appendKifu = [this](const QString& line) {
      game.Kifu->AppendKifu(QStringLiteral("ChessAll.chs"), line);
    };
    host.whileBoxOpen = [this] {
      const QString box = host.boxes.last();
      boxes << box.left(box.lastIndexOf(QLatin1Char('@'))) + "|" + view.messageLine;
    };
    // The window's start-up, then its first paint.
    state.MyKoma = QString::fromStdString(board::kBlack);
    game.Ban.BanString = board::kInitialPosition;
    game.Start();
    view.EnableSend(false);
    view.EnablePass(false);
    game.Connection->ComboFile(dir.path());
    state.MyTurn = true;
    host.BanStart();
    host.DrawTrayKoma();
  }

  net::Connection& link() { return *game.Connection; }
  QString Title() const { return host.titles.value(host.titles.size() - 1); }

  // The buttons and menu items, which do nothing while they are off.
  void ClickPass() {
    if (view.pass) game.Turns->Command1_Click();
  }
  void ClickSend() {
    if (view.send) game.ChatSender->Command5_Click();
  }
  void Serve() {
    if (view.canConnect) game.Connection->mnuServer_Click();
  }
  void Join() {
    if (view.canConnect) game.Connection->mnuClient_Click();
  }
  void Close() {
    if (!view.canConnect) game.Connection->mnuClose_Click();
  }
  void ChooseStrength(int index) {
    if (view.strengthEnabled.at(static_cast<size_t>(index))) {
      game.ChatSender->mnuSrtrong_Click(index);
    }
  }

  // What the window does with a stone dropped on `cell`, by drag, click or
  // keyboard: only the player to move, with the board drawn and no chat
  // waiting, may drop, and only on an empty cell where the stone turns some.
  bool Drop(board::CellPoint cell) {
    if (state.MyKoma.isEmpty() || !state.MyTurn || state.SendLock || !state.BanReady) return false;
    if (cell.x >= 8 || cell.y >= 8 || game.Ban.At(cell.x, cell.y) != board::kEmpty) return false;
    if (!game.CheckMove(cell, state.MyKoma)) return false;
    game.Turns->SendBan();
    host.PlayMoveSound();
    return true;
  }
};

}  // namespace nettest
