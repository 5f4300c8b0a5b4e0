// Not built yet: these handlers do nothing.
#include "net/messaging.h"

namespace net {

void Messaging::SendMsg() {}
void Messaging::RecvMsg() {}
void Messaging::MsgDispatch(QString) {}
void Messaging::ReadHandler() {}
void Messaging::ResetBuffers() {}

}  // namespace net
