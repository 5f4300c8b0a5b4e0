// SPDX-License-Identifier: GPL-3.0-or-later
// Nothing here sets Connected before a peer is there, so the game's menus
// stay as they were while a copy waits or connects; a failed connect says
// why and leaves the copy "connecting" until 切断.
#include "game/session.h"

#include "game/game_end.h"

#include <algorithm>

#include "platform/host_address.h"
#include "platform/ipv6_address.h"
#include "platform/sjis_text.h"
#include "platform/socket_errors.h"

namespace game {

namespace {

std::optional<QHostAddress> OwnGlobalIPv6() {
  std::optional<QHostAddress> own = platform::ChooseOwnIPv6(platform::LocalInterfaceIPv6Addresses());
  if (own && platform::ScopeOf(*own) != platform::IPv6Scope::kGlobal) return std::nullopt;
  return own;
}

}  // namespace

Session::~Session() {
  c_.gameEnded = nullptr;
  // The router and the LAN let go before the connection they speak of goes.
  reach_.reset();
}

void Session::SetReach(std::unique_ptr<Reach> reach) {
  reach_ = std::move(reach);
  if (!reach_) return;
  reach_->mapped = [this](const QString& external) { Mapped(external); };
  reach_->serversChanged = [this](const QList<lan::FoundServer>& s) { FoundServers(s); };
  Browse(!c_.state.Connected);
}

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
  QString addresses = own;
  const std::optional<QHostAddress> v6 = OwnGlobalIPv6();
  if (v6 && v6->toString() != own) addresses += QString::fromUtf8("、") + v6->toString();
  c_.view.SetStatusToolTip(QString::fromUtf8("この機械のアドレス：") + addresses);
  link_.ListenOnAll();
}

// The friend outside the home reaches the router, not this machine; once a
// client is here the address has done its work and the box moves on.
void Session::Mapped(const QString& external) {
  if (link_.IsListening() && !c_.state.Connected) c_.view.SetStatusText(external);
}

void Session::GameEnded() {
  if (reach_ && c_.state.Connected && c_.state.Served) reach_->Unmap();
}

void Session::NoListener() {
  c_.view.SetMessageLine(QString::fromUtf8("リスンソケット作成失敗"));
}

void Session::BindFailed(const platform::SocketFailure& why) {
  c_.host.MessageBox(platform::SocketErrorText(why));
  c_.view.SetMessageLine(QString::fromUtf8("BINDできません。"));
}

void Session::ListenFailed() { c_.view.SetMessageLine(QString::fromUtf8("リスン失敗")); }

void Session::Listening() {
  c_.view.SetMessageLine(QString::fromUtf8("クライアント待受"));
  if (!reach_) return;
  reach_->Map(net::kGamePort, OwnGlobalIPv6());
  reach_->Announce(net::kGamePort);
}

void Session::Join(const QString& address) {
  c_.view.ConnectAllowed(false);
  QString target = address;
  for (const lan::FoundServer& server : found_) {
    if (server.DisplayName() == address) target = server.Address();
  }
  link_.ConnectTo(target);
  turns_.StartNumbering();
}

void Session::Disconnect() {
  c_.view.ConnectAllowed(true);
  c_.view.SendAllowed(false);
  c_.view.PassAllowed(false);
  link_.CloseSockets();
  if (reach_) {
    reach_->Unmap();
    reach_->Withdraw();
  }
  c_.view.SetStatusToolTip(QString());
  c_.view.SetStatusText(QString::fromUtf8("切断しました"));
  c_.view.ClearMessageLine();
  c_.state.Connected = false;
  c_.view.ClockStopped();
  shared_.Closed();
  Browse(true);
}

void Session::Accepted(const QHostAddress& peer) {
  c_.view.SetMessageLine(platform::PeerIPString(peer) +
                         QString::fromUtf8("が接続してきました。"));
  c_.state.Connected = true;
  c_.state.Served = true;
  Browse(false);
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
  Browse(false);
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
  Browse(true);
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
  listed_ = platform::ReadItems(platform::LocatePlayerFiles(programDir, readOnly).serverList);
  c_.view.SetServerList(listed_);
  ShowServers();
}

void Session::FoundServers(const QList<lan::FoundServer>& servers) {
  found_ = servers;
  ShowServers();
}

void Session::ShowServers() {
  QStringList names;
  for (const lan::FoundServer& server : found_) {
    if (!listed_.contains(server.DisplayName())) names << server.DisplayName();
  }
  c_.view.SetFoundServers(names);
}

void Session::Browse(bool on) {
  if (reach_) reach_->Browse(on);
}

}  // namespace game
