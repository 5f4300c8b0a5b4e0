// Not built yet: these handlers do nothing.
#include "net/chat.h"

namespace net {

void Chat::Command5_Click() {}
void Chat::SendCanned(CannedMenu, int) {}
void Chat::mnuSrtrong_Click(int) {}
void Chat::Text2_DblClick() {}

}  // namespace net
