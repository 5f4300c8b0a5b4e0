// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Routers that answer as a test says, when it says: each call can be held
// until the test lets it go, and each records what the router holds now.
// The calls run on the port mapping's worker threads, the test's checks on
// its own, so everything here is behind one lock.

#include <QEvent>
#include <QObject>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "router/protocol.h"

namespace fakes {

using std::chrono::seconds;

// A held call gives up after this, so that a broken test ends instead of hanging.
constexpr std::chrono::seconds kHoldLimit{20};

struct RouterScript {
  std::mutex mutex;
  std::condition_variable released;
  // What the router answers.
  std::optional<QString> external;
  std::optional<seconds> granted = seconds(3600);
  bool renewals = true;  // whether it grants a second asking
  // Calls wait while these are set.
  bool holdDiscover = false;
  bool holdMap = false;
  // What happened.
  int discoveries = 0;
  int maps = 0;
  bool holds = false;  // a forwarding or opening is in place

  template <typename F>
  auto With(F f) {
    std::lock_guard<std::mutex> lock(mutex);
    return f();
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex);
    holdDiscover = holdMap = false;
    released.notify_all();
  }
  int Maps() { return With([&] { return maps; }); }
  bool Holds() { return With([&] { return holds; }); }
  int Discoveries() { return With([&] { return discoveries; }); }

  void Wait(std::unique_lock<std::mutex>& lock, const bool& held) {
    released.wait_for(lock, kHoldLimit, [&] { return !held; });
  }
};

class FakeProtocol : public router::Protocol {
 public:
  explicit FakeProtocol(std::shared_ptr<RouterScript> script) : s_(std::move(script)) {}
  std::optional<QString> Discover(std::chrono::milliseconds) override {
    std::unique_lock<std::mutex> lock(s_->mutex);
    s_->Wait(lock, s_->holdDiscover);
    ++s_->discoveries;
    return s_->external;
  }
  std::optional<seconds> Map(quint16, const QHostAddress&, seconds) override {
    std::unique_lock<std::mutex> lock(s_->mutex);
    s_->Wait(lock, s_->holdMap);
    const bool refuse = s_->maps > 0 && !s_->renewals;
    ++s_->maps;
    if (!s_->granted || refuse) return std::nullopt;
    s_->holds = true;
    return s_->granted;
  }
  void Unmap() override { s_->With([&] { s_->holds = false; }); }

 private:
  std::shared_ptr<RouterScript> s_;
};

class FakeFirewall : public router::Firewall {
 public:
  explicit FakeFirewall(std::shared_ptr<RouterScript> script) : s_(std::move(script)) {}
  bool Discover(std::chrono::milliseconds) override {
    std::unique_lock<std::mutex> lock(s_->mutex);
    s_->Wait(lock, s_->holdDiscover);
    ++s_->discoveries;
    return s_->external.has_value();
  }
  std::optional<seconds> Open(const QHostAddress&, quint16, seconds) override {
    std::unique_lock<std::mutex> lock(s_->mutex);
    s_->Wait(lock, s_->holdMap);
    ++s_->maps;
    if (!s_->granted) return std::nullopt;
    s_->holds = true;
    return s_->granted;
  }
  bool Renew(seconds) override {
    return s_->With([&] { return s_->holds && ++s_->maps && s_->renewals; });
  }
  void Close() override { s_->With([&] { s_->holds = false; }); }

 private:
  std::shared_ptr<RouterScript> s_;
};

// Counts the answers the worker threads post to an object, once each has
// been handled: a test that waits for them knows that nothing it expects
// not to happen is still on its way.
class AnswerCount : public QObject {
 public:
  explicit AnswerCount(QObject* target) { target->installEventFilter(this); }
  int handled = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Counted as it arrives: handling it follows at once, on this thread.
    if (event->type() == QEvent::MetaCall) ++handled;
    return false;
  }
};

}  // namespace fakes
