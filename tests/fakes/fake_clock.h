// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A clock for the receive path whose time the test moves itself, so that
// waits of a second and more cost nothing and come out the same every run.

#include <QObject>
#include <cstdint>
#include <functional>
#include <utility>

#include "net/messaging.h"

namespace fakes {

class FakeClock : public net::ReceiveClock {
 public:
  int64_t NowMs() const override { return now_; }
  void Start(int64_t ms, std::function<void()> expired) override {
    deadline_ = now_ + ms;
    expired_ = std::move(expired);
  }
  void Stop() override { expired_ = nullptr; }

  bool Running() const { return static_cast<bool>(expired_); }
  int64_t Deadline() const { return deadline_; }

  // Time goes on between events: a timer that has run out fires now.
  void Advance(int64_t ms) {
    now_ += ms;
    if (expired_ && now_ >= deadline_) std::exchange(expired_, nullptr)();
  }
  // Time goes on while the game is busy: a timer that has run out fires
  // when the event loop next turns, as a real one would.
  void PassWhileBusy(int64_t ms) {
    now_ += ms;
    if (!expired_ || now_ < deadline_ || firePosted_) return;
    firePosted_ = true;
    QMetaObject::invokeMethod(
        &context_,
        [this] {
          firePosted_ = false;
          if (expired_ && now_ >= deadline_) std::exchange(expired_, nullptr)();
        },
        Qt::QueuedConnection);
  }

 private:
  int64_t now_ = 0;
  int64_t deadline_ = 0;
  std::function<void()> expired_;
  QObject context_;
  bool firePosted_ = false;
};

}  // namespace fakes
