// SPDX-License-Identifier: GPL-3.0-or-later
// What the window asks the game to draw the board: the cells the player may
// take, the last move, the hint and when it may be asked for; and what the
// game tells it: that something changed, that a stone was placed.
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>

#include "../board/board_picture.h"
#include "fakes/computer_game.h"
#include "board/piece_names.h"
#include "board/position_text.h"
#include "game/game.h"

namespace {

constexpr int kWaitMs = fakes::kComputerWaitMs;

// A quick search, the same on every run.
engine::Limit Shallow() {
  engine::Limit limit;
  limit.depth = 2;
  return limit;
}

// A search the stop flag alone ends.
engine::Limit Endless() {
  engine::Limit limit;
  limit.depth = 60;
  return limit;
}

std::string Board(const QStringList& rows) { return board::WriteDigits(board_test::Drawn(rows)); }

bool Holds(const std::vector<board::CellPoint>& cells, board::CellPoint cell) {
  return std::any_of(cells.begin(), cells.end(),
                     [&](board::CellPoint c) { return c.x == cell.x && c.y == cell.y; });
}

// The one cell that was empty before and holds `koma` after.
std::optional<board::CellPoint> NewStone(const board::Board& before, const board::Board& after,
                                         const std::string& koma) {
  std::optional<board::CellPoint> found;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      if (board_test::NameAt(before, x, y) != board::kEmpty || board_test::NameAt(after, x, y) != koma)
        continue;
      if (found) return std::nullopt;
      found = board::CellPoint{x, y};
    }
  return found;
}

// A cell as its column and row, "none" for no cell: what the checks compare.
QString Name(const std::optional<board::CellPoint>& cell) {
  return cell ? QStringLiteral("%1%2").arg(cell->x).arg(cell->y) : QStringLiteral("none");
}

const QStringList kOneMove{"BW......", "........", "........", "........",
                           "........", "........", "........", "........"};
const QStringList kBlackCannotMove{"WB......", "BB......", "........", "........",
                                   "........", "........", "........", "........"};

}  // namespace

class GameQueriesTest : public QObject {
  Q_OBJECT

 private slots:
  // Every cell offered takes the stone; every other is refused.
  void movesToTakeAreTheCellsAStoneMayGo_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("start") << QStringList();
    QTest::newRow("one move") << kOneMove;
    QTest::newRow("none") << kBlackCannotMove;
  }
  void movesToTakeAreTheCellsAStoneMayGo() {
    QFETCH(QStringList, rows);
    const std::string text = rows.isEmpty() ? std::string(board::kInitialPosition) : Board(rows);
    fakes::ComputerGame shown(Shallow());
    QVERIFY(shown.game.ShowPosition(text));
    const std::vector<board::CellPoint> offered = shown.game.MovesToTake();
    QCOMPARE(offered.empty(), rows == kBlackCannotMove);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        fakes::ComputerGame g(Shallow());
        QVERIFY(g.game.ShowPosition(text));
        QCOMPARE(static_cast<bool>(g.game.PlayStone({x, y})), Holds(offered, {x, y}));
      }
  }

  // The computer to move: nothing for the player, until its answer.
  void noCellIsOfferedOutOfTurn() {
    fakes::ComputerGame g(Shallow());
    g.game.PlayComputer(1, false);
    QVERIFY(!g.State().MyTurn);
    QVERIFY(g.game.MovesToTake().empty());
    QVERIFY(g.WaitForTurn());
    QVERIFY(!g.game.MovesToTake().empty());
  }

  // The last move is either side's stone, comes back with a takeback and
  // goes with a new board.
  void lastMoveFollowsTheGame() {
    fakes::ComputerGame g(Shallow());
    g.game.PlayComputer(1, true);
    QVERIFY(!g.game.LastMove());
    QVERIFY(g.game.PlayStone({5, 3}));
    QCOMPARE(Name(g.game.LastMove()), QStringLiteral("53"));
    const board::Board played = g.game.Ban().board;
    QVERIFY(g.WaitForTurn());
    const std::optional<board::CellPoint> answer = NewStone(played, g.game.Ban().board, board::kWhite);
    QVERIFY(answer);
    QCOMPARE(Name(g.game.LastMove()), Name(answer));

    const std::vector<board::CellPoint> mine = g.game.MovesToTake();
    QVERIFY(!mine.empty());
    QVERIFY(g.game.PlayStone(mine.front()));
    QVERIFY(g.WaitForTurn());
    g.game.TakeBack();
    QCOMPARE(Name(g.game.LastMove()), Name(answer));
    g.game.TakeBack();
    QVERIFY(!g.game.LastMove());  // back at the start

    QVERIFY(g.game.PlayStone({5, 3}));
    g.game.NewBoard();
    QVERIFY(!g.game.LastMove());
  }

  // The local stone is shown, then heard, once; a refused one neither.
  void placedStoneIsShownThenHeard() {
    fakes::ComputerGame g(Shallow());
    const int shown = g.host.presents;
    QVERIFY(!g.game.PlayStone({0, 0}));
    QCOMPARE(g.host.sounds, 0);
    QCOMPARE(g.host.presents, shown);
    QVERIFY(g.game.PlayStone({5, 3}));
    QCOMPARE(g.host.sounds, 1);
    QVERIFY(g.host.presentsAtSounds.first() > shown);
  }

  // Each of the player's commands that moves the board or the turn says so.
  void commandsTellTheyChanged_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("stone") << "stone";
    QTest::newRow("pass") << "pass";
    QTest::newRow("computer") << "computer";
    QTest::newRow("take back") << "take back";
  }
  void commandsTellTheyChanged() {
    QFETCH(QString, command);
    fakes::ComputerGame g(Shallow());
    if (command == "take back") {
      g.game.PlayComputer(1, true);
      QVERIFY(g.game.PlayStone({5, 3}));
      QVERIFY(g.WaitForTurn());
    }
    QSignalSpy changed(&g.game, &game::Game::changed);
    if (command == "stone") QVERIFY(g.game.PlayStone({5, 3}));
    if (command == "pass") g.game.Pass();
    if (command == "computer") g.game.PlayComputer(1, true);
    if (command == "take back") g.game.TakeBack();
    QCOMPARE(changed.count(), 1);
  }

  // The squares are named by the game's first black move, which stands on
  // f5 whatever comes after; a new game is named anew.
  void squareNamesFollowTheFirstBlackMove_data() {
    QTest::addColumn<int>("first");  // which of the opening moves
    for (int i = 0; i < 4; ++i) QTest::newRow(qPrintable(QString::number(i))) << i;
  }
  void squareNamesFollowTheFirstBlackMove() {
    QFETCH(int, first);
    fakes::ComputerGame g(Shallow());
    g.game.PlayComputer(1, true);
    const analysis::Orientation atStart = g.game.SquareNames();
    const std::vector<board::CellPoint> openings = g.game.MovesToTake();
    QCOMPARE(openings.size(), size_t(4));
    const board::CellPoint cell = openings[static_cast<size_t>(first)];
    const int square = cell.x + 8 * cell.y;
    QVERIFY(g.game.PlayStone(cell));
    QCOMPARE(QString::fromStdString(analysis::StandardName(g.game.SquareNames(), square)),
             QStringLiteral("F5"));
    for (int i = 0; i < 3; ++i) {
      QVERIFY(g.WaitForTurn());
      const std::vector<board::CellPoint> moves = g.game.MovesToTake();
      QVERIFY(!moves.empty());
      QVERIFY(g.game.PlayStone(moves.front()));
      QCOMPARE(QString::fromStdString(analysis::StandardName(g.game.SquareNames(), square)),
               QStringLiteral("F5"));
    }
    g.game.NewBoard();
    QCOMPARE(g.game.SquareNames(), atStart);
  }

  // Each second counted is told; the clock of the side to move goes on.
  void secondsAreTold() {
    fakes::ComputerGame g(Shallow());
    g.game.PlayComputer(1, true);
    QVERIFY(g.game.PlayStone({5, 3}));  // the first move starts the clocks at zero
    QSignalSpy told(&g.game, &game::Game::clocksChanged);
    g.game.CountSecond();  // the computer's: its answer comes through the events
    QVERIFY(g.WaitForTurn());
    g.game.CountSecond();
    g.game.CountSecond();
    QCOMPARE(told.count(), 3);
    QCOMPARE(g.State().ClockSecs, (std::array<int32_t, 2>{1, 2}));
  }

  // The hint is the engine's move, told once it has come: here the one
  // move there is.
  void hintIsTheEnginesMove() {
    fakes::ComputerGame g(Shallow());
    QVERIFY(g.game.ShowPosition(Board(kOneMove)));
    QVERIFY(g.game.MayAskHint());
    QSignalSpy changed(&g.game, &game::Game::changed);
    QVERIFY(!g.game.FollowHint(true));
    QVERIFY(changed.wait(kWaitMs));
    const std::vector<board::CellPoint> offered = g.game.MovesToTake();
    QCOMPARE(offered.size(), size_t(1));
    QCOMPARE(Name(g.game.FollowHint(true)), Name(offered.front()));
    QVERIFY(!g.game.FollowHint(false));
  }

  // The computer's game allows the hint, for the player's turn alone.
  void hintAgainstTheComputer() {
    fakes::ComputerGame g(Endless());
    g.game.PlayComputer(1, false);
    QVERIFY(g.game.MayAskHint());
    QVERIFY(!g.State().MyTurn);
    QVERIFY(!g.game.FollowHint(true));
    g.game.Disconnect();
    QVERIFY(g.game.MayAskHint());
  }

  // No stone to play, or the game over: no hint; a new board brings it.
  void noHintWithoutAMove_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("no stone to play") << "none";
    QTest::newRow("resigned") << "resigned";
  }
  void noHintWithoutAMove() {
    QFETCH(QString, how);
    fakes::ComputerGame g(Shallow());
    if (how == "none") QVERIFY(g.game.ShowPosition(Board(kBlackCannotMove)));
    if (how == "resigned") {
      g.game.PlayComputer(1, true);
      g.game.Resign();
      QVERIFY(g.State().GameOver);
    }
    QVERIFY(g.game.MayAskHint());
    QVERIFY(!g.game.FollowHint(true));
    g.game.NewBoard();
    QVERIFY(g.WaitForTurn());
    QSignalSpy changed(&g.game, &game::Game::changed);
    QVERIFY(!g.game.FollowHint(true));
    QVERIFY(changed.wait(kWaitMs));
    const std::optional<board::CellPoint> hint = g.game.FollowHint(true);
    QVERIFY(hint);
    QVERIFY(Holds(g.game.MovesToTake(), *hint));
  }
};

QTEST_GUILESS_MAIN(GameQueriesTest)
#include "test_game_queries.moc"
