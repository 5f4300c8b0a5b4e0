// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A handler of received messages that hands every kind on to another (the
// game's own); a test's handler derives from it and overrides only the
// kinds it puts its hand on.

#include <QString>
#include <cstdint>

#include "net/messaging.h"

namespace fakes {

class ForwardingHandler : public net::MessageHandler {
 public:
  explicit ForwardingHandler(net::MessageHandler& inner) : inner_(inner) {}

  net::MessageHandler& Inner() { return inner_; }

  int64_t ExpectedMove() const override { return inner_.ExpectedMove(); }
  bool OnPosition(const QString& position, const QString& moveNumber) override {
    return inner_.OnPosition(position, moveNumber);
  }
  void OnAcknowledgement() override { inner_.OnAcknowledgement(); }
  bool OnExtension(const QString& payload) override { return inner_.OnExtension(payload); }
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
