// SPDX-License-Identifier: GPL-3.0-or-later
// The message catalogue, by kind word, and the handler each goes to:
//   1  the extension between two copies of this program (OnExtension, once
//      whole); an acknowledgement of one has none of the original effects
//   2  a position (OnPosition, only one whose board and move number read)
//   3  the acknowledgement "SYOUGI_MSG3:SEND_OK" (OnAcknowledgement)
//   4  chat, 6 canned text or strength (OnChat, OnCanned, and OnTextGrown
//      for its rest)
//   5  resignation (OnResignation)
//   7  pass (OnPass)
// What each text holds is the codec's to read (message_codec.cpp).
// Every message whose payload does not contain "SEND_OK" is answered with one
// acknowledgement, also one that could not be acted on; so a malformed text
// is ignored without leaving its sender waiting.
//
// Each read event reads everything the socket has, so that a backlog is cut
// only where the network cut it; the framer takes the messages it is sure
// of and holds a tail that may be incomplete. The messages wait in one queue
// and are handled from its front, also by a read event handled inside a
// modal box the handler opens, so none overtakes another. A held tail's wait
// may run out only once the queue is empty and the socket has nothing more:
// until then its rest may be among the bytes not yet looked at, however long
// the queue took. Free text is handed on as far as it has come; its rest,
// when it comes, goes to the handler as the text grown and is not answered
// again.
#include "net/messaging.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <utility>
#include <variant>

#include "net/connection.h"

namespace net {

namespace {

constexpr int kReadChunk = 64 * 1024;
// A long queue gives the event loop its turn after at least this many
// messages and this much time; a game never has more than a few queued.
constexpr int kSliceMessages = 64;
constexpr int kSliceMs = 20;
// A peer that sends faster than it can be read still lets the window run;
// what is left is read at the next read event, which comes at once.
constexpr int kReadEventLimit = 4 << 20;
// Far more than a game ever leaves unanswered.
constexpr size_t kAwaitedLimit = 256;

class QtReceiveClock : public ReceiveClock {
 public:
  QtReceiveClock() {
    clock_.start();
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (expired_) expired_();
    });
  }
  int64_t NowMs() const override { return clock_.elapsed(); }
  void Start(int64_t ms, std::function<void()> expired) override {
    expired_ = std::move(expired);
    timer_.start(static_cast<int>(std::clamp<int64_t>(ms, 0, std::numeric_limits<int>::max())));
  }
  void Stop() override { timer_.stop(); }

 private:
  QElapsedTimer clock_;
  QTimer timer_;
  std::function<void()> expired_;
};

}  // namespace

Messaging::Messaging(Connection& connection, MessageHandler& handler)
    : connection_(connection),
      handler_(&handler),
      clock_(std::make_unique<QtReceiveClock>()),
      resume_(std::make_unique<QTimer>()),
      ackBytes_(EncodeUtf16Le(FixedMessage(MessageKind::Ack))) {
  connection_.SetReader([this] { ReadHandler(); });
  resume_->setSingleShot(true);
  resume_->setInterval(0);
  QObject::connect(resume_.get(), &QTimer::timeout, [this] {
    if (connection_.PeerId() == queueSocket_) Drain();
  });
}

Messaging::~Messaging() = default;

void Messaging::SetClock(std::unique_ptr<ReceiveClock> clock) {
  clock_->Stop();
  clock_ = std::move(clock);
}

void Messaging::SendMsg(const QString& text) { Transmit(text, DecodeMessage(text)); }

void Messaging::Send(const Message& message) { Transmit(Encode(message), message); }

void Messaging::Transmit(const QString& text, std::optional<Message> value) {
  // Nothing the game sends is that long, and the peer would drop it.
  if (text.size() > kMaxMessageUnits) return;
  const QByteArray bytes = EncodeUtf16Le(text);
  if (connection_.HasPeer() && SendOkPosition(text) == 0) {
    // A peer that never answers must not make the list grow without end.
    if (awaited_.size() >= kAwaitedLimit) awaited_.pop_front();
    awaited_.push_back({FindKind(text), std::move(value)});
  }
  // Not examined: a connection found gone is reported by the connection as
  // a close, which ends it.
  connection_.Send(bytes);
}

void Messaging::RecvMsg() {
  InMsg.clear();
  ReadAvailable();
}

bool Messaging::ReadAvailable() {
  QByteArray receipt = std::exchange(injected_, QByteArray());
  // Without a socket (none yet, or bytes handed in) there is nothing to read.
  if (connection_.HasPeer()) {
    // Made once: every received move comes through here.
    if (readBuffer_.isEmpty()) readBuffer_ = QByteArray(kReadChunk, Qt::Uninitialized);
    while (receipt.size() < kReadEventLimit) {
      const qint64 n = connection_.Read(readBuffer_.data(), kReadChunk);
      if (n <= 0) break;
      receipt.append(readBuffer_.constData(), n);
    }
  }
  if (receipt.isEmpty()) return false;
  const int64_t expectedMove = handler_->ExpectedMove();
  Queue(framer_.Feed(receipt, expectedMove, clock_->NowMs()));
  return true;
}

void Messaging::Queue(const Framed& framed) {
  if (!framed.completed.isEmpty()) queue_.push_back({framed.completed, true, ++lastQueued_});
  for (const QString& message : framed.messages) {
    queue_.push_back({message, false, ++lastQueued_});
  }
}

void Messaging::ReadHandler() {
  if (connection_.PeerId() != queueSocket_) {
    // What the last connection left goes; bytes handed in just now belong
    // to this one.
    QByteArray handedIn = std::exchange(injected_, QByteArray());
    ResetBuffers();
    injected_ = std::move(handedIn);
    queueSocket_ = connection_.PeerId();
  }
  readPending_ = true;
  Drain();
}

void Messaging::InjectReceipt(const QByteArray& bytes) {
  injected_.append(bytes);
  ReadHandler();
}

void Messaging::OnHoldExpired() {
  if (connection_.PeerId() != queueSocket_) {
    ResetBuffers();
    return;
  }
  // Drain decides: the queue may not be empty yet, or the rest may have come.
  Drain();
}

bool Messaging::TakeExpired() {
  const std::optional<int64_t> until = framer_.HoldUntil();
  if (!until) {
    clock_->Stop();
    return false;
  }
  const int64_t now = clock_->NowMs();
  if (now < *until) {
    clock_->Start(*until - now, [this] { OnHoldExpired(); });
    return false;
  }
  // Bytes that came while the queue was handled, whose read event has not
  // been delivered yet, may be the rest: they are read first.
  if (ReadAvailable()) return true;
  Queue(framer_.Expire(now));
  return true;
}

void Messaging::Drain() {
  const uint64_t source = queueSocket_;
  // A modal box the handler opens (the pass notice) takes the messages
  // behind its own from this same queue, through KeepHandling and the read
  // events handled while it is open; its own message is acknowledged once
  // the box is closed.
  //
  // A flood is taken in slices, with the event loop going round between
  // them, so that the window stays usable; until the queue is empty nothing
  // more is read, so the peer is held back by TCP.
  int handled = 0;
  const int64_t sliceFrom = clock_->NowMs();
  while (connection_.PeerId() == source) {
    if (!queue_.empty() && ++handled > kSliceMessages &&
        clock_->NowMs() - sliceFrom >= kSliceMs) {
      resume_->start();
      return;
    }
    if (queue_.empty()) {
      if (readPending_) {
        readPending_ = false;
        RecvMsg();
        continue;
      }
      if (TakeExpired()) continue;
      return;
    }
    const Received received = std::move(queue_.front());
    queue_.pop_front();
    InMsg = received.text;
    current_ = received.number;
    if (received.completes) {
      OnCompletion(received.text);
      current_ = 0;
      continue;
    }
    extensionOpen_ = false;
    MsgDispatch(InMsg);
    // Its own number again, after whatever a modal box handled meanwhile.
    current_ = received.number;
    if (AckPos == 0) Acknowledge();
    current_ = 0;
  }
  // The peer closed while a modal box was open, and has been shown as gone;
  // what it sent before must not act after that.
  if (queueSocket_ == source) ResetBuffers();
}

void Messaging::ResetBuffers() {
  framer_.Clear();
  queue_.clear();
  injected_.clear();
  textOpen_ = false;
  extensionOpen_ = false;
  clock_->Stop();
  resume_->stop();
}

void Messaging::Acknowledge() {
  handler_->ShowHandled();
  // Its bytes never change, and no answer is awaited for it: what SendMsg
  // would make of it every time is made once.
  connection_.Send(ackBytes_);
  ++acknowledgements_;
}

void Messaging::KeepHandling() {
  if (!queue_.empty()) resume_->start();
}

void Messaging::MsgDispatch(QString text) {
  textOpen_ = false;
  const Decoded decoded = Decode(text);
  if (decoded) {
    if (const Message* message = std::get_if<Message>(&*decoded)) {
      Dispatch(*message);
    } else {
      extensionOpen_ = true;
    }
  }
  // Set after the action: a read event handled while a modal box is open
  // dispatches too, and the message that opened it must not be answered by
  // its AckPos.
  AckPos = SendOkPosition(text);
}

void Messaging::Dispatch(const Message& message) {
  textOpen_ = false;
  if (const auto* position = std::get_if<PositionMessage>(&message)) {
    handler_->OnPosition(*position);
  } else if (std::holds_alternative<Acknowledgement>(message)) {
    OnAcknowledgement();
  } else if (const auto* chat = std::get_if<ChatMessage>(&message)) {
    handler_->OnChat(*chat);
    textOpen_ = true;
  } else if (const auto* canned = std::get_if<CannedMessage>(&message)) {
    handler_->OnCanned(*canned);
    textOpen_ = true;
  } else if (const auto* resignation = std::get_if<Resignation>(&message)) {
    handler_->OnResignation(*resignation);
  } else if (const auto* pass = std::get_if<PassMessage>(&message)) {
    handler_->OnPass(*pass);
  } else if (const auto* extension = std::get_if<ExtensionMessage>(&message)) {
    handler_->OnExtension(*extension);
  }
}

// An acknowledgement nothing awaits (a peer's text that holds the kind word)
// still has the original effects.
void Messaging::OnAcknowledgement() {
  const bool extension = !awaited_.empty() && awaited_.front().kind == MessageKind::Unused;
  if (!awaited_.empty()) awaited_.pop_front();
  if (!extension) handler_->OnAcknowledgement();
}

// The message was acted on and answered when its start came; its rest only
// completes it: an extension is acted on once whole, a text is shown grown.
void Messaging::OnCompletion(const QString& text) {
  const Decoded decoded = Decode(text);
  const Message* message = decoded ? std::get_if<Message>(&*decoded) : nullptr;
  if (extensionOpen_ && FindKind(text) == MessageKind::Unused) {
    extensionOpen_ = decoded && message == nullptr;
    if (message != nullptr) {
      if (const auto* extension = std::get_if<ExtensionMessage>(message)) {
        handler_->OnExtension(*extension);
      }
    }
    return;
  }
  if (!textOpen_ || message == nullptr) return;
  if (const auto* chat = std::get_if<ChatMessage>(message)) {
    handler_->OnTextGrown(chat->text);
  } else if (const auto* canned = std::get_if<CannedMessage>(message)) {
    handler_->OnTextGrown(canned->text);
  }
}

}  // namespace net
