// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sending and receiving messages on the peer connection, the dispatcher that
// hands each received message, decoded, to its kind's handler, and the
// acknowledgement that answers every received message that is not itself
// one. What a message means here is its handler's (MessageHandler), also
// what a modal box it opens covers and how a grown text is shown: this file
// only frames, queues, decodes, chooses and answers.

#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "net/message_codec.h"
#include "net/message_framer.h"

namespace net {

class Connection;

// The clock of the receive path: when a receipt came, how long a slice of a
// long queue has run, and the one timer, for the wait for the rest of what
// the framer holds. The game's reads the monotonic clock and uses a QTimer;
// a test puts in one whose time it moves itself, so that nothing sleeps.
class ReceiveClock {
 public:
  virtual ~ReceiveClock() = default;
  virtual int64_t NowMs() const = 0;
  // Calls `expired` once from the event loop, `ms` from now, unless started
  // anew or stopped first.
  virtual void Start(int64_t ms, std::function<void()> expired) = 0;
  virtual void Stop() = 0;
};

// What each kind of received message does, told by the one who reads them.
// Each gets the message's value, decoded once here; what it means, and how
// a pass notice or a grown text is shown, is the handler's.
class MessageHandler {
 public:
  virtual ~MessageHandler() = default;
  // The move number the next position is expected to carry.
  virtual int64_t ExpectedMove() const = 0;
  // False when refused.
  virtual bool OnPosition(const PositionMessage& position) = 0;
  // An acknowledgement of one of the original messages; one that answers
  // an extension message (kind 1) is not passed on.
  virtual void OnAcknowledgement() = 0;
  // A whole kind-1 message; one the network cut comes once its rest has.
  virtual void OnExtension(const ExtensionMessage& message) = 0;
  // Chat or a canned text, as far as it has come.
  virtual void OnChat(const ChatMessage& message) = 0;
  virtual void OnCanned(const CannedMessage& message) = 0;
  // The text last given to OnChat or OnCanned has come further: `whole` is
  // its payload as far as it has come now.
  virtual void OnTextGrown(const QString& whole) = 0;
  virtual void OnResignation(const Resignation& message) = 0;
  // A modal notice opened here goes on with the queue (Messaging::KeepHandling).
  virtual void OnPass(const PassMessage& message) = 0;
  // A message has been acted on and its acknowledgement is about to go:
  // what it changed is shown first.
  virtual void ShowHandled() = 0;
};

// One message sent and not yet answered: its kind, and its value where it
// is one this program reads.
struct AwaitedMessage {
  MessageKind kind = MessageKind::None;
  std::optional<Message> message;
};

class Messaging {
 public:
  // Reads the peer socket whenever `connection` has bytes there. `handler`
  // is used only once a message comes, so it may be made after this.
  Messaging(Connection& connection, MessageHandler& handler);
  ~Messaging();
  // Where received messages go from now on; a test puts a recorder in front
  // of the game's own handler.
  void SetHandler(MessageHandler& handler) { handler_ = &handler; }
  MessageHandler& Handler() const { return *handler_; }
  void SetClock(std::unique_ptr<ReceiveClock> clock);

  // Encodes `text` and sends it on the peer socket; a text over 1000 units
  // is not sent.
  void SendMsg(const QString& text);
  // Sends the text of `message`.
  void Send(const Message& message);
  // Messages sent and not yet acknowledged, oldest first: those the peer
  // answers, as it answers every message whose payload lacks "SEND_OK".
  const std::deque<AwaitedMessage>& Awaited() const { return awaited_; }
  // A new connection: nothing sent on it awaits an acknowledgement yet.
  void ForgetAwaited() { awaited_.clear(); }
  // Empties InMsg, reads every byte the socket has and queues the messages
  // now complete; what may be incomplete waits for its rest.
  void RecvMsg();
  // Decodes one received text, hands it to its kind's handler and sets AckPos.
  void MsgDispatch(QString text);
  // Hands `message` to its kind's handler, as a received one is.
  void Dispatch(const Message& message);
  // The handler is about to open a modal box: what waits in the queue is
  // handled meanwhile, from the box's own event loop, as the read events
  // that brought it one by one would have been.
  void KeepHandling();
  // Every text queued is numbered, from 1 on, never again the same one:
  // the number of the one being handled (0 outside the queue, as for a
  // message handed to Dispatch), and of the last one queued.
  uint64_t Current() const { return current_; }
  uint64_t LastQueued() const { return lastQueued_; }
  // The read event: receive, then dispatch and acknowledge each queued
  // message in order.
  void ReadHandler();
  // Bytes as if the socket had them at a read event, for a fuzzer and for
  // tables of cut streams that run without a socket; they are read before
  // what the socket has.
  void InjectReceipt(const QByteArray& bytes);
  // Forgets buffered bytes and queued messages.
  void ResetBuffers();
  // Bytes the framer keeps until more come or the wait ends.
  int HeldBytes() const { return framer_.PendingBytes(); }
  // Whether something that was received waits for its rest.
  bool Holding() const { return framer_.HoldUntil().has_value(); }
  // Acknowledgements sent since the start, whether or not a peer took them.
  int Acknowledgements() const { return acknowledgements_; }

  // The text taken last from the queue.
  QString InMsg;
  // Where "SEND_OK" stands in the payload of the message dispatched last,
  // counted from 1; 0 when it is not there, and the message is answered.
  int32_t AckPos = 0;

 private:
  // One text from the queue: a message, or the rest of the free text
  // dispatched last.
  struct Received {
    QString text;
    bool completes = false;
    uint64_t number = 0;
  };

  // Reads what the socket has into the framer; false when nothing came.
  bool ReadAvailable();
  void Queue(const Framed& framed);
  void Drain();
  // Once every byte received has been handled: takes what was held when its
  // wait is over, or sets the timer for it; false when nothing more came.
  bool TakeExpired();
  void OnHoldExpired();
  void Transmit(const QString& text, std::optional<Message> value);
  void OnCompletion(const QString& text);
  void OnAcknowledgement();
  void Acknowledge();

  Connection& connection_;
  MessageHandler* handler_;
  MessageFramer framer_;
  std::unique_ptr<ReceiveClock> clock_;
  std::unique_ptr<QTimer> resume_;  // the next slice of a long queue
  std::deque<Received> queue_;
  QByteArray injected_;  // bytes handed in as if the socket had them
  QByteArray readBuffer_;  // what one read of the socket takes
  const QByteArray ackBytes_;  // the acknowledgement as it goes on the wire
  // The message dispatched last was chat or a canned text, whose rest may
  // still come.
  bool textOpen_ = false;
  uint64_t queueSocket_ = 0;  // the peer socket the buffers belong to
  uint64_t lastQueued_ = 0;
  uint64_t current_ = 0;
  // Sent and not yet answered, in order: acknowledgements carry no
  // reference, so each one answers the oldest here.
  std::deque<AwaitedMessage> awaited_;
  // A kind-1 message taken before its end came: its rest goes to the
  // handler, which acts on it once whole.
  bool extensionOpen_ = false;
  bool readPending_ = false;  // a read event whose receive has not been done yet
  int acknowledgements_ = 0;
};

}  // namespace net
