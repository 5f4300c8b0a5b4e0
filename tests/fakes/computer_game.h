// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One copy of the game in fakes of its window, playing the computer on a
// search limit of the test's: the position read once as the first paint
// does, and the wait for the player's turn that every such test makes.

#include <QTemporaryDir>
#include <QtTest>

#include "engine/engine.h"
#include "fakes/fake_game_view.h"
#include "game/game.h"
#include "game/game_parts.h"

namespace fakes {

// Far above any level's time, even under the sanitizers.
constexpr int kComputerWaitMs = 60000;

struct ComputerGame {
  QTemporaryDir dir;
  FakeView view;
  FakeHost host;
  game::Game game{host, view, dir.path(), [](const QString&) { return false; }};
  game::Parts& parts = game::PartsOf(game);

  explicit ComputerGame(const engine::Limit& limit) {
    game.ShowPosition(game.Ban().text);
    parts.Computer.SetLimit(limit);
  }

  const game::GameState& State() const { return game.State(); }

  // The player's turn again, or the end of the game.
  bool WaitForTurn() {
    return QTest::qWaitFor(
        [&] { return State().GameOver || (State().MyTurn && !game.ComputerThinking()); },
        kComputerWaitMs);
  }
};

}  // namespace fakes
