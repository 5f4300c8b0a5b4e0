// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/background_search.h"

#include <utility>

namespace game {

BackgroundSearch::~BackgroundSearch() { Cancel(); }

void BackgroundSearch::Start(const engine::Position& position, const engine::Limit& limit,
                             Done done) {
  Cancel();
  if (!searcher_) searcher_ = std::make_unique<engine::Searcher>(tableBits_);
  stop_ = false;
  done_ = std::move(done);
  const uint64_t request = request_;
  // The worker has its own copies of the position and the limit; the
  // searcher and the flag outlive it, since every way out joins it first.
  worker_ = std::thread([this, position, limit, request] {
    const engine::Result result = searcher_->Think(position, limit, &stop_);
    QMetaObject::invokeMethod(
        &receiver_, [this, request, result] { Deliver(request, result); }, Qt::QueuedConnection);
  });
}

void BackgroundSearch::Cancel() {
  stop_ = true;
  if (worker_.joinable()) worker_.join();
  // A result already on its way belongs to a request no longer current.
  ++request_;
  done_ = nullptr;
}

void BackgroundSearch::Deliver(uint64_t request, const engine::Result& result) {
  if (request != request_ || !done_) return;
  // The worker has posted its last word and is ending.
  if (worker_.joinable()) worker_.join();
  ++request_;
  Done done = std::exchange(done_, nullptr);
  done(result);
}

}  // namespace game
