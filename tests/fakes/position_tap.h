// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's own handler of received messages with a test's hand on the
// positions: each goes to `onPosition`, which may hand it on to the game's
// handler (`Inner()`); every other kind goes to that handler as it would.

#include <QString>
#include <functional>
#include <utility>

#include "fakes/forwarding_handler.h"

namespace fakes {

class PositionTap : public ForwardingHandler {
 public:
  using Receiver = std::function<bool(const net::PositionMessage& position)>;

  PositionTap(net::MessageHandler& inner, Receiver receiver)
      : ForwardingHandler(inner), onPosition(std::move(receiver)) {}

  Receiver onPosition;

  bool OnPosition(const net::PositionMessage& position) override { return onPosition(position); }
};

}  // namespace fakes
