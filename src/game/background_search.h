// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One search of the engine at a time, on a thread of its own, so that the
// window never waits for it. A new request, Cancel and the destructor raise
// the stop flag of the search running and join its thread; the result comes
// back on the thread that asked, through its event loop, and only while its
// request is still the current one.

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "engine/engine.h"

namespace game {

class BackgroundSearch {
 public:
  using Done = std::function<void(const engine::Result& result)>;

  // 2^tableBits entries in each of the searcher's tables, which are made at
  // the first search: a game that never asks costs no memory.
  explicit BackgroundSearch(int tableBits = 20) : tableBits_(tableBits) {}
  ~BackgroundSearch();
  BackgroundSearch(const BackgroundSearch&) = delete;
  BackgroundSearch& operator=(const BackgroundSearch&) = delete;

  // Cancels the search running, if any, and starts this one; `done` is
  // called from the event loop with its result.
  void Start(const engine::Position& position, const engine::Limit& limit, Done done);
  // Nothing of the search running is delivered any more.
  void Cancel();
  // Started and neither delivered nor cancelled yet.
  bool Running() const { return done_ != nullptr; }

 private:
  void Deliver(uint64_t request, const engine::Result& result);

  int tableBits_;
  std::unique_ptr<engine::Searcher> searcher_;  // used by the worker alone while it runs
  std::atomic<bool> stop_{false};
  std::thread worker_;
  uint64_t request_ = 0;  // the current request's number; read on the asking thread only
  Done done_;
  // The results' way back: its posted calls go with it.
  QObject receiver_;
};

}  // namespace game
