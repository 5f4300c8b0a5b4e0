// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A thread of its own for the blocking calls to one router protocol: jobs
// run one at a time in the order they were posted, so a removal posted
// while a request is still out runs once that request has landed.
// Answers go back to the UI thread through a ReplyGate, which drops them
// once its receiver is gone.

#include <QObject>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace router {

class ReplyGate {
 public:
  explicit ReplyGate(QObject* receiver) : receiver_(receiver) {}
  // Calls `reply` on the receiver's thread, unless the gate is closed by then.
  void Post(std::function<void()> reply);
  // No reply is posted after this returns.
  void Close();

 private:
  std::mutex mutex_;
  QObject* receiver_;
};

class Worker {
 public:
  Worker();
  // Finish with a short bound.
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  void Post(std::function<void()> job);
  // Forgets the jobs not yet begun; the one running goes on.
  void DropPending();
  // Runs what is posted, then ends the thread; waits at most `bound` for
  // that, and past it leaves the thread to end by itself.
  void Finish(std::chrono::milliseconds bound);

 private:
  struct Queue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> jobs;
    bool finishing = false;
    bool done = false;
  };
  static void Run(std::shared_ptr<Queue> queue);

  std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
  std::thread thread_;
};

}  // namespace router
