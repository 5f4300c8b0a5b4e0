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
  bool OnPosition(const net::PositionMessage& position) override {
    return inner_.OnPosition(position);
  }
  void OnAcknowledgement() override { inner_.OnAcknowledgement(); }
  void OnExtension(const net::ExtensionMessage& message) override { inner_.OnExtension(message); }
  void OnChat(const net::ChatMessage& message) override { inner_.OnChat(message); }
  void OnCanned(const net::CannedMessage& message) override { inner_.OnCanned(message); }
  void OnTextGrown(const QString& whole) override { inner_.OnTextGrown(whole); }
  void OnResignation(const net::Resignation& message) override { inner_.OnResignation(message); }
  void OnPass(const net::PassMessage& message) override { inner_.OnPass(message); }
  void ShowHandled() override { inner_.ShowHandled(); }

 private:
  net::MessageHandler& inner_;
};

}  // namespace fakes
