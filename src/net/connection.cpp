// SPDX-License-Identifier: GPL-3.0-or-later
// One connection at a time. The server listens on the one address it shows,
// and closes its listening socket as soon as a client is accepted, so a
// second client is refused. Every socket reports to the main window as
// SOCK_NOTIFY; the window hands accept, connect and close here and the read
// event to the messages. A reset, or a send that finds the connection gone,
// is taken as the peer's close.
#include "net/connection.h"

#include <QDir>

#include <algorithm>

#include <arpa/inet.h>

#include "platform/host_address.h"
#include "platform/sjis_text.h"
#include "platform/wsa_errors.h"

namespace net {

namespace {

sockaddr_in GameAddress(uint32_t address) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(kGamePort);
  a.sin_addr.s_addr = address;
  return a;
}

platform::SOCKET NoneIfInvalid(platform::SOCKET s) { return s == platform::INVALID_SOCKET ? 0 : s; }

bool AtInitialPosition(const board::Position& position) {
  board::Position initial;
  initial.StoreCodes(*board::ReadPositionCodes(board::kInitialPosition));
  return position.BanCells == initial.BanCells;
}

}  // namespace

bool Connection::Startup() {
  if (c_.sockets.WSAStartup(0x0101) == 0) return true;
  c_.view.SetMessageLine(QString::fromUtf8("初期化失敗"));
  return false;
}

void Connection::CloseSockets() {
  if (ListenSock != 0) {
    c_.sockets.closesocket(ListenSock);
    ListenSock = 0;
  }
  if (PeerSock != 0) {
    c_.sockets.closesocket(PeerSock);
    PeerSock = 0;
  }
}

void Connection::Cleanup() { c_.sockets.WSACleanup(); }

void Connection::ShowSocketError(int code) { c_.host.MessageBox(platform::WsaErrorText(code)); }

void Connection::mnuServer_Click() {
  c_.view.SetConnectionMenus(false);
  SetSERVER();
  StartNumbering();
}

void Connection::StartNumbering() {
  // A game cut off by a dropped connection goes on where it stopped, with
  // its numbers and so its colours; only a fresh board starts a new game.
  if (!AtInitialPosition(c_.position)) return;
  c_.state.TeCount = 0;
  if (c_.state.MyKoma != QString::fromStdString(board::kBlack)) {
    c_.state.MyKoma = QString::fromStdString(board::kBlack);
    c_.host.DrawTrayKoma();
  }
}

void Connection::SetSERVER() {
  OwnAddressText = platform::GetMyLocalIPString(platform::GetMyLocalIPAddress(QString()));
  c_.view.SetStatusText(OwnAddressText);

  ListenSock = NoneIfInvalid(c_.sockets.socket(AF_INET, SOCK_STREAM, 0));
  if (ListenSock == 0) {
    c_.view.SetMessageLine(QString::fromUtf8("リスンソケット作成失敗"));
    return;
  }
  c_.sockets.WSAAsyncSelect(ListenSock, &c_.window, platform::SOCK_NOTIFY, platform::FD_ACCEPT);
  const sockaddr_in address = GameAddress(platform::ResolveHost(OwnAddressText));
  if (c_.sockets.bind(ListenSock, address) == platform::SOCKET_ERROR) {
    ShowSocketError(c_.sockets.WSAGetLastError());
    c_.view.SetMessageLine(QString::fromUtf8("BINDできません。"));
    c_.sockets.closesocket(ListenSock);
    ListenSock = 0;
    return;
  }
  if (c_.sockets.listen(ListenSock, 0) == platform::SOCKET_ERROR) {
    c_.view.SetMessageLine(QString::fromUtf8("リスン失敗"));
    c_.sockets.closesocket(ListenSock);
    ListenSock = 0;
    return;
  }
  c_.view.SetMessageLine(QString::fromUtf8("クライアント待受"));
}

void Connection::mnuClient_Click() {
  c_.view.SetConnectionMenus(false);
  const QString addressText = c_.view.ServerAddress();
  // A failure to connect is shown when its connect event comes; the copy
  // stays "connecting" until 切断.
  PeerSock = NoneIfInvalid(c_.sockets.socket(AF_INET, SOCK_STREAM, 0));
  c_.sockets.WSAAsyncSelect(PeerSock, &c_.window, platform::SOCK_NOTIFY,
                            platform::FD_READ | platform::FD_CONNECT | platform::FD_CLOSE);
  c_.sockets.connect(PeerSock, GameAddress(platform::ResolveHost(addressText)));
  StartNumbering();
}

void Connection::mnuClose_Click() {
  c_.view.SetConnectionMenus(true);
  c_.view.EnableSend(false);
  c_.view.EnablePass(false);
  CloseSockets();
  c_.view.SetStatusText(QString::fromUtf8("切断しました"));
  c_.view.ClearMessageLine();
  c_.state.Connected = false;
  c_.view.StopClock();
}

void Connection::OnAccept() {
  sockaddr_in peer{};
  PeerSock = NoneIfInvalid(c_.sockets.accept(ListenSock, &peer));
  if (PeerSock == 0) {
    const int code = c_.sockets.WSAGetLastError();
    // Forgotten before the box: its nested events must not accept again on
    // a listener that keeps failing.
    const platform::SOCKET listener = ListenSock;
    ListenSock = 0;
    ShowSocketError(code);
    c_.sockets.closesocket(listener);
    return;
  }
  c_.view.SetMessageLine(platform::PeerIPString(peer.sin_addr.s_addr) +
                         QString::fromUtf8("が接続してきました。"));
  c_.view.EnablePass(true);
  c_.sockets.closesocket(ListenSock);
  ListenSock = 0;
  c_.sockets.WSAAsyncSelect(PeerSock, &c_.window, platform::SOCK_NOTIFY,
                            platform::FD_READ | platform::FD_CLOSE);
  c_.state.Connected = true;
  c_.state.Served = true;
  EnableGameMenus();
}

void Connection::OnConnect() {
  c_.view.SetMessageLine(QString::fromUtf8("サーバーと接続が完了しました。"));
  c_.view.EnablePass(true);
  c_.state.Connected = true;
  c_.state.Served = false;
  EnableGameMenus();
}

void Connection::OnConnectFailed(int code) {
  // Without a word the player could not tell a refused address from a slow one.
  c_.view.SetMessageLine(platform::WsaErrorText(code));
}

void Connection::OnClose() {
  c_.view.SetMessageLine(QStringLiteral("CLOSE"));
  c_.sockets.shutdown(PeerSock, platform::SD_BOTH);
  c_.sockets.closesocket(PeerSock);
  PeerSock = 0;
  c_.view.EnableSend(false);
  c_.view.EnablePass(false);
  c_.view.SetConnectionMenus(true);
  c_.view.EnableStrengthMenu();
  c_.view.StopClock();
  c_.state.SendLock = false;
  c_.state.Connected = false;
}

void Connection::EnableGameMenus() {
  c_.view.EnableSend(true);
  c_.view.EnableMessageMenu();
  c_.view.EnableResignMenu();
  const int last = std::min<int>(c_.state.StrongCount, kStrengthItems - 1);
  for (int i = 0; i <= last; ++i) c_.view.ResetStrengthItem(i);
  c_.view.EnableStrengthMenu();
}

void Connection::ComboFile(const QString& programDir, const platform::ReadOnlyCheck& readOnly) {
  // A missing or empty list is an empty one, ready for an address to be typed.
  const QStringList items =
      platform::ReadItems(platform::LocatePlayerFiles(programDir, readOnly).serverList);
  c_.view.SetServerList(items);
}

}  // namespace net
