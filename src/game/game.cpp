// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/game.h"

#include "net/chat.h"
#include "net/connection.h"
#include "net/messaging.h"
#include "net/turn_exchange.h"
#include "records/kifu_file.h"

namespace game {

Game::Game(net::GameHost& host, net::GameView& view, QObject& window, const QString& programDir,
           const platform::ReadOnlyCheck& readOnly)
    : Rule(Ban, [&host] { host.BanStart(); }),
      context_(new net::NetContext{State, view, host, Ban, Sockets, window}),
      Connection(std::make_unique<net::Connection>(*context_)),
      Messaging(std::make_unique<net::Messaging>(*context_, *Connection)),
      Turns(std::make_unique<net::TurnExchange>(*context_, *Messaging)),
      ChatSender(std::make_unique<net::Chat>(*context_, *Messaging)),
      Kifu(std::make_unique<records::KifuFile>(
          records::RecordsContext{State.KifuOn, [&view] { view.ShowRecordingOn(); }, programDir,
                                  [&host](const QString& t) { host.MessageBox(t); },
                                  [&host](const QString& p) { return host.InputBox(p); }},
          readOnly)) {
  Messaging->SetPositionReceiver(
      [turns = Turns.get()](const QString& position, const QString& moveNumber) {
        return turns->ReceivePosition(position, moveNumber);
      });
}

// The view and the host may be gone by now: nothing here calls them.
Game::~Game() {
  Connection->CloseSockets();
  Cleanup();
}

bool Game::Start() {
  socketsStarted_ = Connection->Startup();
  return socketsStarted_;
}

void Game::Cleanup() {
  if (socketsStarted_) {
    Connection->Cleanup();
    socketsStarted_ = false;
  }
}

bool Game::CheckMove(board::CellPoint target, const QString& mover) {
  return Rule.CheckMove(target, mover.toStdString());
}

void Game::OnSockNotify(uintptr_t wParam, intptr_t lParam) {
  const auto sock = static_cast<platform::SOCKET>(wParam);
  const auto event = static_cast<uint32_t>(lParam);
  // A notification is only for the socket that raised it; one posted before
  // that socket was closed finds it gone.
  const bool forPeer = sock != 0 && sock == Connection->PeerSock;
  const bool forListener = sock != 0 && sock == Connection->ListenSock;
  switch (event) {
    case platform::FD_READ:
      if (forPeer) Messaging->ReadHandler();
      return;
    case platform::FD_ACCEPT:
      if (forListener) Connection->OnAccept();
      return;
    case platform::FD_CONNECT:
      if (forPeer) Connection->OnConnect();
      return;
    case platform::FD_CLOSE:
      if (forPeer) Connection->OnClose();
      return;
    default:
      break;
  }
  // A connection reset by the peer, or found gone by a send, is the peer's
  // close too: otherwise the copy would stay "connected" and lose every move.
  if ((event & 0xFFFF) == platform::FD_CLOSE && forPeer) Connection->OnClose();
  if ((event & 0xFFFF) == platform::FD_CONNECT && forPeer) {
    Connection->OnConnectFailed(static_cast<int>(platform::WSAGETSELECTERROR(event)));
  }
}

}  // namespace game
