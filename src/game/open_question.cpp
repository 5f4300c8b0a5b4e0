// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/open_question.h"

#include <utility>

namespace game {

// Holds one question at a time and settles it in Finish, reached from the window's answer or the
// timer, whichever comes first. The stored callback marks the question as open; a counter raised
// at every opening and ending tells late answers apart.
OpenQuestion::OpenQuestion(GameHost& host, PeerQuestion kind) : host_(host), kind_(kind) {
  unanswered_.setSingleShot(true);
  QObject::connect(&unanswered_, &QTimer::timeout, [this] {
    host_.CloseQuestion(kind_);
    Finish(false);
  });
}

void OpenQuestion::Open(const QString& question, int ms, std::function<void(bool yes)> answered) {
  if (IsOpen()) return;
  answered_ = std::move(answered);
  const int opening = ++*opening_;
  unanswered_.start(ms);
  // Opened as 1 and since closed, the counter stands at 2, so a late answer is dropped.
  host_.Ask(kind_, question, [this, alive = std::weak_ptr<int>(opening_), opening](bool yes) {
    const std::shared_ptr<int> now = alive.lock();
    if (now && *now == opening) Finish(yes);
  });
}

void OpenQuestion::Close() {
  if (!IsOpen()) return;
  ++*opening_;
  answered_ = nullptr;
  unanswered_.stop();
  host_.CloseQuestion(kind_);
}

void OpenQuestion::Finish(bool yes) {
  if (!IsOpen()) return;
  ++*opening_;
  unanswered_.stop();
  // Taken first: the answer may open the next question.
  const std::function<void(bool yes)> answered = std::exchange(answered_, nullptr);
  answered(yes);
}

}  // namespace game
