// Handlers of the network side that are still being built: they do nothing.
#include "net/chat.h"
#include "net/connection.h"
#include "net/messaging.h"
#include "net/turn_exchange.h"

namespace net {

bool Connection::Startup() { return c_.sockets.WSAStartup(0x0101) == 0; }
void Connection::CloseSockets() {}
// Winsock counts start-ups, so this should run once for each Startup that returned true.
void Connection::Cleanup() { c_.sockets.WSACleanup(); }
void Connection::mnuServer_Click() {}
void Connection::mnuClient_Click() {}
void Connection::mnuClose_Click() {}
void Connection::SetSERVER() {}
void Connection::OnAccept() {}
void Connection::OnConnect() {}
void Connection::OnClose() {}
void Connection::EnableGameMenus() {}
void Connection::ComboFile(const QString&) {}
void Messaging::SendMsg() {}
void Messaging::RecvMsg() {}
void Messaging::MsgDispatch(QString) {}
void Messaging::ReadHandler() {}
void Messaging::ResetBuffers() {}
void TurnExchange::SendBan() {}
// False reports the position as not taken over, and the board stays as it was.
bool TurnExchange::ReceivePosition(const QString&, const QString&) { return false; }
void TurnExchange::Command1_Click() {}
void TurnExchange::mnuToryou_Click() {}
void TurnExchange::mnuInit_Click() {}
QString TurnExchange::Title() const { return {}; }
void Chat::Command5_Click() {}
void Chat::SendCanned(CannedMenu, int) {}
void Chat::mnuSrtrong_Click(int) {}
void Chat::Text2_DblClick() {}
// The bytes are not kept, and the empty list gives a caller no message to dispatch.
QStringList MessageFramer::Feed(const QByteArray&) { return {}; }
void MessageFramer::Clear() {}

}  // namespace net
