// Not built yet: these handlers do nothing.
#include "net/turn_exchange.h"

namespace net {

void TurnExchange::SendBan() {}
bool TurnExchange::ReceivePosition(const QString&, const QString&) { return false; }
void TurnExchange::Command1_Click() {}
void TurnExchange::mnuToryou_Click() {}
void TurnExchange::mnuInit_Click() {}
QString TurnExchange::Title() const { return {}; }

}  // namespace net
