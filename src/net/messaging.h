#pragma once
// Sending and receiving messages on the peer connection, the dispatcher that
// acts on a received text, and the acknowledgement.

#include <QString>
#include <deque>

#include "net/game_context.h"
#include "net/message_framer.h"

namespace net {

class Connection;
class TurnExchange;

class Messaging {
 public:
  Messaging(NetContext& context, Connection& connection)
      : c_(context), connection_(connection) {}
  void SetTurnExchange(TurnExchange* turns) { turns_ = turns; }

  // Encodes OutMsg and sends it on the peer socket.
  void SendMsg();
  // Receives what has arrived and queues the complete messages.
  void RecvMsg();
  // Acts on one received text by its kind and sets AckPos.
  void MsgDispatch(QString text);
  // The read event: receive, then dispatch and acknowledge each queued message.
  void ReadHandler();
  // Forgets buffered bytes and queued messages (a new connection).
  void ResetBuffers();

 private:
  NetContext& c_;
  Connection& connection_;
  TurnExchange* turns_ = nullptr;
  MessageFramer framer_;
  std::deque<QString> queue_;
};

}  // namespace net
