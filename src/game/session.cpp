// SPDX-License-Identifier: GPL-3.0-or-later
// Nothing here sets Connected before a peer is there, so the game's menus
// stay as they were while a copy waits or connects; a failed connect says
// why and leaves the copy "connecting" until 切断.
#include "game/session.h"

#include "game/game_end.h"

#include <algorithm>

#include "platform/host_address.h"
#include "platform/sjis_text.h"
#include "platform/socket_errors.h"

namespace game {

bool Session::Start() {
  if (link_.Startup()) return true;
  c_.view.SetMessageLine(QString::fromUtf8("初期化失敗"));
  return false;
}

void Session::Serve() {
  c_.view.ConnectAllowed(false);
  SetSERVER();
  turns_.StartNumbering();
}

void Session::SetSERVER() {
  const QString own = net::OwnAddress();
  c_.view.SetStatusText(own);
  link_.Listen(own);
}

void Session::NoListener() {
  c_.view.SetMessageLine(QString::fromUtf8("リスンソケット作成失敗"));
}

void Session::BindFailed(const platform::SocketFailure& why) {
  c_.host.MessageBox(platform::SocketErrorText(why));
  c_.view.SetMessageLine(QString::fromUtf8("BINDできません。"));
}

void Session::ListenFailed() { c_.view.SetMessageLine(QString::fromUtf8("リスン失敗")); }

void Session::Listening() { c_.view.SetMessageLine(QString::fromUtf8("クライアント待受")); }

void Session::Join(const QString& address) {
  c_.view.ConnectAllowed(false);
  link_.ConnectTo(address);
  turns_.StartNumbering();
}

void Session::Disconnect() {
  c_.view.ConnectAllowed(true);
  c_.view.SendAllowed(false);
  c_.view.PassAllowed(false);
  link_.CloseSockets();
  c_.view.SetStatusText(QString::fromUtf8("切断しました"));
  c_.view.ClearMessageLine();
  c_.state.Connected = false;
  c_.view.ClockStopped();
  shared_.Closed();
}

void Session::Accepted(const QHostAddress& peer) {
  c_.view.SetMessageLine(platform::PeerIPString(peer) +
                         QString::fromUtf8("が接続してきました。"));
  c_.state.Connected = true;
  c_.state.Served = true;
  ShowConnectedGame();
  shared_.Connected();
}

void Session::AcceptFailed(const platform::SocketFailure& why) {
  c_.host.MessageBox(platform::SocketErrorText(why));
}

void Session::Connected() {
  c_.view.SetMessageLine(QString::fromUtf8("サーバーと接続が完了しました。"));
  c_.state.Connected = true;
  c_.state.Served = false;
  ShowConnectedGame();
  shared_.Connected();
}

void Session::ConnectFailed(const platform::SocketFailure& why) {
  // Without a word the player could not tell a refused address from a slow one.
  c_.view.SetMessageLine(platform::SocketErrorText(why));
}

void Session::Closed() {
  c_.view.SetMessageLine(QStringLiteral("CLOSE"));
  c_.view.SendAllowed(false);
  c_.view.PassAllowed(false);
  c_.view.ConnectAllowed(true);
  c_.view.StrengthOpen();
  c_.view.ClockStopped();
  c_.state.SendLock = false;
  c_.state.Connected = false;
  shared_.Closed();
}

// Every new connection shows the game as it stands: whose turn it is, the
// pass for the player to move, the clocks of a game going on running again.
void Session::ShowConnectedGame() {
  c_.view.SendAllowed(true);
  c_.view.CannedTextsOpen();
  c_.view.ResignAllowed(!c_.state.GameOver);
  const int last = std::min<int>(c_.state.StrongCount, kStrengthItems - 1);
  for (int i = 0; i <= last; ++i) c_.view.StrengthOffered(i);
  c_.view.StrengthOpen();
  ShowTurn(c_);
  if (c_.state.TeCount > 0 && !c_.state.GameOver) c_.view.ClockStarted();
}

void Session::ShowServerList(const QString& programDir, const platform::ReadOnlyCheck& readOnly) {
  // A missing or empty list is an empty one, ready for an address to be typed.
  c_.view.SetServerList(
      platform::ReadItems(platform::LocatePlayerFiles(programDir, readOnly).serverList));
}

}  // namespace game
