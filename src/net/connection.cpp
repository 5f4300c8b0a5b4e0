// Not built yet: these handlers do nothing.
#include "net/connection.h"

namespace net {

bool Connection::Startup() { return c_.sockets.WSAStartup(0x0101) == 0; }
void Connection::CloseSockets() {}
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

}  // namespace net
