// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one TCP connection on port 8000, in the server or the client role: the
// server, client and disconnect commands and the accept, connect and close
// events, with the menus and texts each of them sets.

#include <QString>
#include <cstdint>

#include "net/game_context.h"
#include "platform/player_files.h"
#include "platform/winsock.h"

namespace net {

constexpr uint16_t kGamePort = 8000;

class Connection {
 public:
  explicit Connection(NetContext& context) : c_(context) {}

  // Socket layer start-up (version 1.1); false after "初期化失敗" was shown.
  bool Startup();
  // Closes both sockets; the layer itself is shut down by Cleanup.
  void CloseSockets();
  void Cleanup();

  void mnuServer_Click();
  void mnuClient_Click();
  void mnuClose_Click();
  void SetSERVER();
  void OnAccept();
  void OnConnect();
  // The connect event with an error: the reason is shown, and the copy stays
  // as the client command left it until 切断.
  void OnConnectFailed(int code);
  // The peer's close; also a reset and a send that found the connection gone.
  void OnClose();
  void EnableGameMenus();
  // Shows the server list of Shogi.txt in the program's directory, or of
  // the player's own one when the program's directory cannot be written.
  void ComboFile(const QString& programDir,
                 const platform::ReadOnlyCheck& readOnly = platform::DirectoryReadOnly);

  platform::SOCKET PeerSock = 0;    // 0: none
  platform::SOCKET ListenSock = 0;  // 0: none
  QString OwnAddressText;

 private:
  void ShowSocketError(int code);
  // Move numbers for the coming connection: from 1 on a fresh board, else on
  // from the game in progress.
  void StartNumbering();

  NetContext& c_;
};

}  // namespace net
