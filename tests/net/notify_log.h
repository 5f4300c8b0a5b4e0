// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every socket notification that reaches a copy's game, in order, for the
// tests that join two copies over port 8000.

#include <QEvent>
#include <QObject>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/winsock.h"

namespace nettest {

class NotifyLog : public QObject {
 public:
  std::vector<uint32_t> lParams;
  bool Has(uint32_t event, bool withError) const {
    return std::any_of(lParams.begin(), lParams.end(), [&](uint32_t l) {
      return platform::WSAGETSELECTEVENT(l) == event &&
             (platform::WSAGETSELECTERROR(l) != 0) == withError;
    });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == platform::SockNotifyEvent::type()) {
      lParams.push_back(static_cast<platform::SockNotifyEvent*>(e)->lParam());
    }
    return QObject::eventFilter(watched, e);
  }
};

}  // namespace nettest
