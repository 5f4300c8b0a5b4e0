// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's own handler of received messages with a test's hand on the
// positions: each goes to `onPosition`, which may hand it on to the game's
// handler (`Inner()`); every other kind goes to that handler as it would.

#include <QString>
#include <cstdint>
#include <functional>
#include <utility>

#include "net/messaging.h"

namespace fakes {

class PositionTap : public net::MessageHandler {
 public:
  using Receiver = std::function<bool(const QString& position, const QString& moveNumber)>;

  PositionTap(net::MessageHandler& inner, Receiver receiver)
      : onPosition(std::move(receiver)), inner_(inner) {}

  Receiver onPosition;

  net::MessageHandler& Inner() { return inner_; }

  int64_t ExpectedMove() const override { return inner_.ExpectedMove(); }
  bool OnPosition(const QString& position, const QString& moveNumber) override {
    return onPosition(position, moveNumber);
  }
  void OnAcknowledgement() override { inner_.OnAcknowledgement(); }
  void OnText(const QString& payload) override { inner_.OnText(payload); }
  bool OnTextGrown(const QString& shown, const QString& whole) override {
    return inner_.OnTextGrown(shown, whole);
  }
  void OnResignation(const QString& payload) override { inner_.OnResignation(payload); }
  void OnPass(const QString& payload) override { inner_.OnPass(payload); }
  void ShowPassNotice(const QString& payload) override { inner_.ShowPassNotice(payload); }
  void ShowHandled() override { inner_.ShowHandled(); }

 private:
  net::MessageHandler& inner_;
};

}  // namespace fakes
