// The message catalogue, by kind word:
//   1  unused; nothing happens
//   2  a position: field 1 the board, field 2 the move number (turn exchange)
//   3  the acknowledgement "SYOUGI_MSG3:SEND_OK": the chat lock is released
//   4  chat, 6 canned text or strength: shown in the message line
//   5  resignation: shown, and the clocks stop
//   7  pass: shown, and a modal notice "PASSです。"
// The kind is the first of the seven words, tried in that order, found
// anywhere in the text; the payload is field 1 of the text split at ":".
// Every message whose payload does not contain "SEND_OK" is answered with one
// acknowledgement, also one that could not be acted on; so a malformed text
// is ignored without leaving its sender waiting.
#include "net/messaging.h"

#include "net/connection.h"
#include "net/turn_exchange.h"

namespace net {

namespace {

constexpr int kReceiveLimit = 1999;
constexpr int kBufferSize = 2001;

int MessageKind(const QString& text) {
  for (int kind = 1; kind <= 7; ++kind) {
    if (text.contains(KindWord(kind))) return kind;
  }
  return 0;
}

}  // namespace

void Messaging::SetTurnExchange(TurnExchange* turns) {
  if (turns == nullptr) {
    receivePosition_ = nullptr;
    return;
  }
  receivePosition_ = [turns](const QString& position, const QString& moveNumber) {
    return turns->ReceivePosition(position, moveNumber);
  };
}

void Messaging::SendMsg() {
  const QString& text = c_.state.OutMsg;
  // Nothing the game sends is that long, and the peer would drop it.
  if (text.size() > kMaxMessageUnits) return;
  const QByteArray bytes = EncodeUtf16Le(text);
  // Not examined: a connection found gone is reported by the layer as a
  // close with an error code, which ends the connection.
  c_.sockets.send(connection_.PeerSock, bytes.constData(), static_cast<int>(bytes.size()), 0);
}

void Messaging::RecvMsg() {
  c_.state.InMsg.clear();
  char buffer[kBufferSize] = {};
  const int n = c_.sockets.recv(connection_.PeerSock, buffer, kReceiveLimit, 0);
  if (n <= 0) return;
  for (const QString& message : framer_.Feed(QByteArray(buffer, n))) queue_.push_back(message);
}

void Messaging::ReadHandler() {
  if (connection_.PeerSock != queueSocket_) {
    ResetBuffers();
    queueSocket_ = connection_.PeerSock;
  }
  const platform::SOCKET source = queueSocket_;
  readPending_ = true;
  // The pass notice is modal: a read event handled while it is open takes
  // the messages behind the pass from this same queue, so none overtakes
  // another, and the pass itself is acknowledged once the notice is closed.
  // A further pass waits at the front until then, and its bytes and all
  // behind them stay in the socket, where TCP holds the peer back: a peer
  // sending passes without pause opens one notice after another, piling up
  // neither notices on the stack nor bytes in memory. The handler that
  // opened the notice reads on once it closes.
  while (connection_.PeerSock == source) {
    if (queue_.empty()) {
      if (!readPending_) return;
      readPending_ = false;
      RecvMsg();
      continue;
    }
    if (passNoticeOpen_ && MessageKind(queue_.front()) == 7) return;
    c_.state.InMsg = queue_.front();
    queue_.pop_front();
    MsgDispatch(c_.state.InMsg);
    if (c_.state.AckPos == 0) Acknowledge();
  }
  // The peer closed while the notice was open, and has been shown as gone;
  // what it sent before must not act after that.
  ResetBuffers();
}

void Messaging::ResetBuffers() {
  framer_.Clear();
  queue_.clear();
}

void Messaging::Acknowledge() {
  c_.host.PresentBackSurface();
  c_.state.OutMsg = QString::fromUtf16(kAckMessage);
  SendMsg();
}

void Messaging::MsgDispatch(QString text) {
  const int kind = MessageKind(text);
  int32_t ackPos = 0;
  if (kind == 2) {
    OnPosition(text.split(QLatin1Char(':')));
  } else if (kind >= 3) {
    const QStringList fields = text.split(QLatin1Char(':'));
    if (fields.size() >= 2) {
      const QString& payload = fields[1];
      switch (kind) {
        case 3:
          OnAcknowledgement();
          break;
        case 5:
          OnResignation(payload);
          break;
        case 7:
          OnPass(payload);
          break;
        default:
          OnText(payload);
          break;
      }
      ackPos = static_cast<int32_t>(payload.indexOf(QStringLiteral("SEND_OK")) + 1);
    }
  }
  // Set after the action: a read event handled while the pass notice is open
  // dispatches too, and the pass must not be answered by its AckPos.
  c_.state.AckPos = ackPos;
}

void Messaging::OnPosition(const QStringList& fields) {
  if (fields.size() < 3 || !ReadMoveNumber(fields[2]) || !receivePosition_) return;
  receivePosition_(fields[1], fields[2]);
}

void Messaging::OnAcknowledgement() {
  c_.state.SendLock = kFalse;
  c_.controls.Command5->setEnabled(true);
}

void Messaging::OnText(const QString& payload) { c_.controls.Text2->setText(payload); }

void Messaging::OnResignation(const QString& payload) {
  c_.controls.Text2->setText(payload);
  SetTimerInterval(c_.controls.Timer1, 0);
}

void Messaging::OnPass(const QString& payload) {
  c_.controls.Text2->setText(payload);
  const bool wasOpen = passNoticeOpen_;
  passNoticeOpen_ = true;
  c_.host.MessageBox(payload + QString::fromUtf8("です。"));
  passNoticeOpen_ = wasOpen;
}

}  // namespace net
