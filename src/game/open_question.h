// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One question the peer raised, open in the window while the game goes on:
// answered once, by the player or, when its time is up, as "no"; or closed
// unanswered when the connection it belongs to has gone.

#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

#include "game/game_host.h"

namespace game {

class OpenQuestion {
 public:
  OpenQuestion(GameHost& host, PeerQuestion kind);
  // The host may be gone by now: nothing is closed in it.
  ~OpenQuestion() = default;
  OpenQuestion(const OpenQuestion&) = delete;
  OpenQuestion& operator=(const OpenQuestion&) = delete;

  bool IsOpen() const { return static_cast<bool>(answered_); }
  // Shows `question`; `answered` gets the answer, "no" after `ms` unanswered.
  // Nothing while one is open: the game answers a second one itself.
  void Open(const QString& question, int ms, std::function<void(bool yes)> answered);
  // Gone without an answer.
  void Close();

 private:
  void Finish(bool yes);

  GameHost& host_;
  PeerQuestion kind_;
  std::function<void(bool yes)> answered_;
  QTimer unanswered_;
  // Which opening an answer from the window belongs to: one that comes for
  // a question already closed, or after the game has gone, finds it changed.
  std::shared_ptr<int> opening_ = std::make_shared<int>(0);
};

}  // namespace game
