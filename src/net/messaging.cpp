// SPDX-License-Identifier: GPL-3.0-or-later
// The message catalogue, by kind word, and the handler each goes to:
//   1  the extension between two copies of this program (OnExtension, and
//      again with its rest until whole); an acknowledgement of one has none
//      of the original effects
//   2  a position: field 1 the board, field 2 the move number (OnPosition,
//      only with a move number that reads as one)
//   3  the acknowledgement "SYOUGI_MSG3:SEND_OK" (OnAcknowledgement)
//   4  chat, 6 canned text or strength (OnText, and OnTextGrown for its rest)
//   5  resignation (OnResignation)
//   7  pass (OnPass, then ShowPassNotice unless an open notice covers it)
// The kind is the first of the seven words, tried in that order, found
// anywhere in the text; the payload is field 1 of the text split at ":".
// Every message whose payload does not contain "SEND_OK" is answered with one
// acknowledgement, also one that could not be acted on; so a malformed text
// is ignored without leaving its sender waiting.
//
// Each read event reads everything the socket has, so that a backlog is cut
// only where the network cut it; the framer takes the messages it is sure
// of and holds a tail that may be incomplete. The messages wait in one queue
// and are handled from its front, also by a read event handled inside the
// modal pass notice, so none overtakes another. A held tail's wait may run
// out only once the queue is empty and the socket has nothing more: until
// then its rest may be among the bytes not yet looked at, however long the
// queue took. Free text is shown as far as it has come; its rest, when it
// comes, completes the line it began and is not answered again.
#include "net/messaging.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <utility>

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

// Whether the peer answers `text` with an acknowledgement, by the rule it
// answers with: every message except one of kinds 3 to 7 whose payload
// holds "SEND_OK".
bool Answered(const QString& text) {
  const MessageKind kind = FindKind(text);
  if (kind == MessageKind::None || kind == MessageKind::Unused || kind == MessageKind::Position) {
    return true;
  }
  const QStringList fields = text.split(QLatin1Char(':'));
  return fields.size() < 2 || !fields[1].contains(QStringLiteral("SEND_OK"));
}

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
      resume_(std::make_unique<QTimer>()) {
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

void Messaging::SendMsg(const QString& text) {
  // Nothing the game sends is that long, and the peer would drop it.
  if (text.size() > kMaxMessageUnits) return;
  const QByteArray bytes = EncodeUtf16Le(text);
  if (connection_.HasPeer() && Answered(text)) {
    // A peer that never answers must not make the list grow without end.
    if (awaited_.size() >= kAwaitedLimit) awaited_.pop_front();
    awaited_.push_back(text);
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
    QByteArray buffer(kReadChunk, Qt::Uninitialized);
    while (receipt.size() < kReadEventLimit) {
      const qint64 n = connection_.Read(buffer.data(), kReadChunk);
      if (n <= 0) break;
      receipt.append(buffer.constData(), n);
    }
  }
  if (receipt.isEmpty()) return false;
  const int64_t expectedMove = handler_->ExpectedMove();
  Queue(framer_.Feed(receipt, expectedMove, clock_->NowMs()));
  return true;
}

void Messaging::Queue(const Framed& framed) {
  if (!framed.completed.isEmpty()) queue_.push_back({framed.completed, true});
  for (const QString& message : framed.messages) queue_.push_back({message, false});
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
  // The pass notice is modal: a read event handled while it is open takes
  // the messages behind the pass from this same queue, and the pass itself
  // is acknowledged once the notice is closed. Passes that come while it is
  // open, and those that waited behind it in the queue, are covered by it,
  // so a flood of them opens one box, not one after another.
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
    if (received.completes) {
      OnCompletion(received.text);
      continue;
    }
    extensionOpen_ = false;
    const bool waitedBehindNotice = coveredAhead_ > 0;
    if (waitedBehindNotice) --coveredAhead_;
    const bool covered =
        (passNoticeOpen_ || waitedBehindNotice) && FindKind(InMsg) == MessageKind::Pass;
    coveringPass_ = covered;
    MsgDispatch(InMsg);
    coveringPass_ = false;
    // A pass the open notice covers changes nothing on the board: no copy
    // of the picture for each one of a flood.
    if (AckPos == 0) Acknowledge(!covered);
  }
  // The peer closed while the notice was open, and has been shown as gone;
  // what it sent before must not act after that.
  if (queueSocket_ == source) ResetBuffers();
}

void Messaging::ResetBuffers() {
  framer_.Clear();
  queue_.clear();
  injected_.clear();
  textShown_.reset();
  extensionOpen_ = false;
  coveredAhead_ = 0;
  clock_->Stop();
  resume_->stop();
}

void Messaging::Acknowledge(bool present) {
  if (present) handler_->ShowHandled();
  SendMsg(FixedMessage(MessageKind::Ack));
  ++acknowledgements_;
}

void Messaging::MsgDispatch(QString text) {
  const MessageKind kind = FindKind(text);
  int32_t ackPos = 0;
  textShown_.reset();
  if (kind == MessageKind::Position) {
    OnPosition(text.split(QLatin1Char(':')));
  } else if (kind == MessageKind::Unused) {
    OnExtension(text);
  } else if (kind != MessageKind::None && kind != MessageKind::Unused) {
    const QStringList fields = text.split(QLatin1Char(':'));
    if (fields.size() >= 2) {
      const QString& payload = fields[1];
      switch (kind) {
        case MessageKind::Ack:
          OnAcknowledgement();
          break;
        case MessageKind::Resign:
          OnResignation(payload);
          break;
        case MessageKind::Pass:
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
  AckPos = ackPos;
}

void Messaging::OnPosition(const QStringList& fields) {
  if (fields.size() < 3 || !ReadMoveNumber(fields[2])) return;
  handler_->OnPosition(fields[1], fields[2]);
}

// An acknowledgement nothing awaits (a peer's text that holds the kind word)
// still has the original effects.
void Messaging::OnAcknowledgement() {
  const bool extension =
      !awaited_.empty() && FindKind(awaited_.front()) == MessageKind::Unused;
  if (!awaited_.empty()) awaited_.pop_front();
  if (!extension) handler_->OnAcknowledgement();
}

void Messaging::OnExtension(const QString& text) {
  const QString word = KindPrefix(MessageKind::Unused);
  const qsizetype at = text.indexOf(word);
  // The kind word without its colon is no extension of ours.
  if (at < 0) return;
  extensionOpen_ = !handler_->OnExtension(text.mid(at + word.size()));
}

void Messaging::OnText(const QString& payload) {
  handler_->OnText(payload);
  textShown_ = payload;
}

// The text was acted on and answered when its start came; its rest only
// shows it whole, and only while the line still shows that start.
void Messaging::OnCompletion(const QString& text) {
  const MessageKind kind = FindKind(text);
  if (extensionOpen_ && kind == MessageKind::Unused) {
    OnExtension(text);
    return;
  }
  if (!textShown_ || (kind != MessageKind::Chat && kind != MessageKind::Canned)) return;
  const QString payload = text.section(QLatin1Char(':'), 1, 1);
  if (payload == *textShown_) return;
  if (handler_->OnTextGrown(*textShown_, payload)) textShown_ = payload;
}

void Messaging::OnResignation(const QString& payload) { handler_->OnResignation(payload); }

void Messaging::OnPass(const QString& payload) {
  handler_->OnPass(payload);
  // A real peer never sends two passes without a position between; more
  // that arrive while the notice is open are shown by it, and answered.
  if (passNoticeOpen_ || coveringPass_) return;
  passNoticeOpen_ = true;
  // What came behind the pass is handled while the notice is open, as the
  // read events that would have brought it one by one are.
  if (!queue_.empty()) resume_->start();
  handler_->ShowPassNotice(payload);
  passNoticeOpen_ = false;
  // Whatever waits in the queue came while the notice was open.
  coveredAhead_ = queue_.size();
}

}  // namespace net
