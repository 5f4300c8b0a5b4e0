// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sending and receiving messages on the peer connection, the dispatcher that
// acts on a received text, and the acknowledgement that answers every
// received message that is not itself one.

#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

#include "net/game_context.h"
#include "net/message_framer.h"
#include "platform/winsock.h"

namespace net {

class Connection;

// The wait for the rest of a held tail. The game uses a QTimer; a test puts
// in one it fires itself, so that nothing sleeps.
class HoldTimer {
 public:
  virtual ~HoldTimer() = default;
  // Calls `expired` once, `ms` from now, unless started anew or stopped first.
  virtual void Start(int ms, std::function<void()> expired) = 0;
  virtual void Stop() = 0;
};

class Messaging {
 public:
  // Takes field 1 and field 2 of a position message; false when refused.
  using PositionReceiver = std::function<bool(const QString& position, const QString& moveNumber)>;
  // How long a held tail waits for the rest of its message.
  static constexpr int kHoldMs = 200;

  Messaging(NetContext& context, Connection& connection);
  ~Messaging();
  // Where position messages go: the turn exchange's ReceivePosition.
  void SetPositionReceiver(PositionReceiver receiver) { receivePosition_ = std::move(receiver); }
  void SetHoldTimer(std::unique_ptr<HoldTimer> timer);

  // Encodes OutMsg and sends it on the peer socket; a text over 1000 units is
  // not sent.
  void SendMsg();
  // Empties InMsg, reads every byte the socket has and queues the messages
  // now complete; what may be incomplete waits for the hold timer.
  void RecvMsg();
  // Acts on one received text by its kind and sets AckPos.
  void MsgDispatch(QString text);
  // The read event: receive, then dispatch and acknowledge each queued
  // message in order.
  void ReadHandler();
  // Forgets buffered bytes and queued messages.
  void ResetBuffers();
  // Bytes the framer holds back until more come or the wait ends.
  int HeldBytes() const { return framer_.PendingBytes(); }

 private:
  void Drain();
  void OnHoldExpired();
  void OnPosition(const QStringList& fields);
  void OnAcknowledgement();
  void OnText(const QString& payload);
  void OnResignation(const QString& payload);
  void OnPass(const QString& payload);
  void Acknowledge(bool present = true);

  NetContext& c_;
  Connection& connection_;
  PositionReceiver receivePosition_;
  MessageFramer framer_;
  std::unique_ptr<HoldTimer> holdTimer_;
  std::unique_ptr<QTimer> resume_;  // the next slice of a long queue
  std::deque<QString> queue_;
  platform::SOCKET queueSocket_ = 0;  // the connection the buffers belong to
  bool passNoticeOpen_ = false;
  // Queued messages that came while the pass notice was open; a pass among
  // them is covered by that notice.
  size_t coveredAhead_ = 0;
  bool coveringPass_ = false;  // the pass being dispatched is covered
  bool readPending_ = false;  // a read event whose receive has not been done yet
};

}  // namespace net
