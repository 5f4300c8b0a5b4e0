// SPDX-License-Identifier: GPL-3.0-or-later
#include "router/worker.h"

#include <QMetaObject>

namespace router {

// Holding the mutex while queuing means that once Close returns, no further reply can be queued to
// the receiver; later replies are dropped.
void ReplyGate::Post(std::function<void()> reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (receiver_) QMetaObject::invokeMethod(receiver_, std::move(reply), Qt::QueuedConnection);
}

void ReplyGate::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  receiver_ = nullptr;
}

Worker::Worker() : thread_(Run, queue_) {}

Worker::~Worker() { Finish(std::chrono::seconds(1)); }

void Worker::Post(std::function<void()> job) {
  std::lock_guard<std::mutex> lock(queue_->mutex);
  // Jobs posted after Finish has begun are discarded, so a removal must be posted before it.
  if (queue_->finishing) return;
  queue_->jobs.push_back(std::move(job));
  queue_->changed.notify_all();
}

void Worker::DropPending() {
  std::lock_guard<std::mutex> lock(queue_->mutex);
  queue_->jobs.clear();
}

void Worker::Finish(std::chrono::milliseconds bound) {
  // Makes a second call harmless, as when the destructor follows an explicit Finish.
  if (!thread_.joinable()) return;
  std::unique_lock<std::mutex> lock(queue_->mutex);
  queue_->finishing = true;
  queue_->changed.notify_all();
  const bool ended = queue_->changed.wait_for(lock, bound, [this] { return queue_->done; });
  lock.unlock();
  // A router that stopped answering in the middle of a call holds the
  // thread until the library's own timeout; the program does not wait for it.
  if (ended) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

// Shares ownership of the queue, so a detached thread can go on using it after the Worker is gone.
void Worker::Run(std::shared_ptr<Queue> queue) {
  std::unique_lock<std::mutex> lock(queue->mutex);
  for (;;) {
    queue->changed.wait(lock, [&] { return queue->finishing || !queue->jobs.empty(); });
    // Jobs still queued when finishing is set run first.
    if (queue->jobs.empty()) break;
    auto job = std::move(queue->jobs.front());
    queue->jobs.pop_front();
    lock.unlock();
    job();
    // Destroys the job's captures while unlocked, since releasing a last protocol reference may
    // call the router.
    job = nullptr;
    lock.lock();
  }
  queue->done = true;
  queue->changed.notify_all();
}

}  // namespace router
