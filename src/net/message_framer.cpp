// Not built yet: these handlers do nothing.
#include "net/message_framer.h"

namespace net {

QStringList MessageFramer::Feed(const QByteArray&) { return {}; }
void MessageFramer::Clear() {}

}  // namespace net
