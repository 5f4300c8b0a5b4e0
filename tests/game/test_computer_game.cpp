// SPDX-License-Identifier: GPL-3.0-or-later
// A game against the computer without its window: the computer's moves
// arrive as a peer's do (the sound, the clocks, the record, the end of the
// game), its pass as a peer's pass, and 取り消し takes back the player's
// move and the answer. Every wait for the computer is bounded and checked.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <optional>

#include "../board/board_picture.h"
#include "board/rule.h"
#include "fakes/computer_game.h"
#include "game/game.h"
#include "game/game_parts.h"

namespace {

constexpr int kWaitMs = fakes::kComputerWaitMs;

// A search the stop flag alone ends: the opening searched to the end.
engine::Limit Endless() {
  engine::Limit limit;
  limit.depth = 60;
  return limit;
}

// The level's own search where it has no clock, else a node budget, so
// that every run plays the same game.
engine::Limit Reproducible(int level) {
  engine::Limit limit = engine::LevelLimit(level);
  if (limit.seconds > 0) {
    limit.seconds = 0;
    limit.nodes = 20000;
    limit.exact_empties = 10;
  }
  return limit;
}

struct VsComputer : fakes::ComputerGame {
  explicit VsComputer(const engine::Limit& limit) : ComputerGame(limit) {}

  QStringList Record() const {
    QFile f(parts.Kifu.PathInRecordDir("ChessAll.chs"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
  }

  QString Line() const { return QString::fromStdString(board::WriteHexPairs(game.Ban().board, false)); }
};

board::Board Read(const std::string& text) { return *board::ReadPosition(text, board::Board()); }

// `after` is `before` with one legal move of `mover`.
bool OneMoveOf(const board::Board& before, const board::Board& after,
               const std::string& mover) {
  for (const board::CellPoint cell : board::LegalMoves(before, *board::ColourOfPiece(mover))) {
    board::Board played = before;
    if (board_test::Drop(played, cell, mover) && played == after) return true;
  }
  return false;
}

}  // namespace

class ComputerGameTest : public QObject {
  Q_OBJECT
 private slots:
  void playerFirstGetsTheComputersAnswer() {
    VsComputer s(Reproducible(1));
    s.game.StartRecording();
    s.game.PlayComputer(1, true);
    QVERIFY(s.game.PlayingComputer());
    QVERIFY(s.State().Connected);
    QVERIFY(!s.view.canConnect);  // サーバー, クライアント off, 切断 on
    QVERIFY(s.view.resignMenu && s.view.pass && !s.view.takeBack && !s.view.send);
    QCOMPARE(s.view.statusText, QString::fromUtf8("あなたの番"));
    QCOMPARE(s.view.messageLine, QString::fromUtf8("コンピュータ（レベル1）と対局します。"));
    QCOMPARE(s.State().MyColour, board::Colour::Black);
    QCOMPARE(s.host.titles.last(), QString::fromUtf8("通信将棋：あなた=先手:第 0手"));

    QVERIFY(s.game.PlayStone({5, 3}));
    const board::Board played = s.game.Ban().board;
    QVERIFY(!s.State().MyTurn);
    QCOMPARE(s.view.statusText, QString::fromUtf8("相手は考え中"));
    QVERIFY(s.WaitForTurn());
    QCOMPARE(s.State().TeCount, 2);
    QVERIFY(OneMoveOf(played, s.game.Ban().board, board::kWhite));
    QCOMPARE(s.host.sounds, 2);  // the drop's and the answer's
    QCOMPARE(s.host.flashes, 1);
    QVERIFY(s.host.presents > 0);
    QVERIFY(s.view.clockRunning);
    QCOMPARE(s.view.clockStarts, 1);
    QCOMPARE(s.view.statusText, QString::fromUtf8("あなたの番"));
    QCOMPARE(s.host.titles.last(), QString::fromUtf8("通信将棋：あなた=先手:第 2手"));
    QCOMPARE(s.Record(), (QStringList{QString::fromStdString(board::WriteHexPairs(played, false)), s.Line()}));
    QVERIFY(s.view.takeBack);
    QVERIFY(s.host.boxes.isEmpty());
  }

  void computerFirstPlaysBlack() {
    VsComputer s(Reproducible(2));
    s.game.PlayComputer(2, false);
    QVERIFY(!s.State().MyTurn);
    QCOMPARE(s.State().MyColour, board::Colour::White);
    QCOMPARE(s.State().SideLabel, QString::fromUtf8("後手"));
    QCOMPARE(s.view.statusText, QString::fromUtf8("考え中…"));
    const int games = s.State().Games;
    QVERIFY(s.WaitForTurn());
    QCOMPARE(s.State().TeCount, 1);
    QVERIFY(OneMoveOf(Read(board::kInitialPosition), s.game.Ban().board, board::kBlack));
    QCOMPARE(s.State().MyColour, board::Colour::White);
    QCOMPARE(s.view.clockStarts, 1);
    QCOMPARE(s.State().Games, games + 1);  // a first move from the start begins a game
    QCOMPARE(s.view.statusText, QString::fromUtf8("あなたの番"));
    QVERIFY(!s.view.takeBack);  // the player has made no move yet
  }

  // A whole game at each level, the player taking a legal move by a rule of
  // its own or passing: it ends with the result, and the record holds each
  // position one move (or a pass) from the one before.
  void wholeGameAtEachLevel_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("playerFirst");
    for (int level = engine::kLowestLevel; level <= engine::kHighestLevel; ++level) {
      QTest::addRow("level %d", level) << level << (level % 2 == 1);
    }
  }
  void wholeGameAtEachLevel() {
    QFETCH(int, level);
    QFETCH(bool, playerFirst);
    VsComputer s(Reproducible(level));
    s.game.StartRecording();
    s.game.PlayComputer(level, playerFirst);
    QVERIFY(s.WaitForTurn());
    for (int turn = 0; turn < 64 && !s.State().GameOver; ++turn) {
      const std::vector<board::CellPoint> moves =
          board::LegalMoves(s.game.Ban().board, s.State().MyColour);
      if (moves.empty()) {
        s.game.Pass();
      } else {
        QVERIFY(s.game.PlayStone(moves[static_cast<size_t>(turn * 7 + level) % moves.size()]));
      }
      QVERIFY(s.WaitForTurn());
    }
    QVERIFY(s.State().GameOver);
    QVERIFY(board::IsGameOver(s.game.Ban().board));
    QVERIFY(s.view.messageLine.startsWith(QString::fromUtf8("終局")));
    QCOMPARE(s.view.statusText, QString::fromUtf8("対局終了"));
    QVERIFY(!s.view.clockRunning && !s.view.resignMenu && !s.view.pass);
    QCOMPARE(s.host.questions, QStringList());  // no pass was asked about: none had a stone

    QStringList record = s.Record();
    QCOMPARE(record.size(), s.State().TeCount);
    record.prepend(QString::fromStdString(board::WriteHexPairs(Read(board::kInitialPosition), false)));
    for (int i = 1; i < record.size(); ++i) {
      const board::Board before = Read(record[i - 1].toStdString());
      const board::Board after = Read(record[i].toStdString());
      const std::string mover = i % 2 == 1 ? board::kBlack : board::kWhite;
      QVERIFY2(after == before ? !board::HasLegalMove(before, *board::ColourOfPiece(mover))
                                                 : OneMoveOf(before, after, mover),
               qPrintable(QString("move %1").arg(i)));
    }
  }

  void takeBackReturnsToThePlayersTurn() {
    VsComputer s(Reproducible(3));
    s.game.StartRecording();
    s.game.PlayComputer(3, true);
    QVERIFY(s.game.PlayStone({2, 4}));
    QVERIFY(s.WaitForTurn());
    const board::Board second = s.game.Ban().board;
    const QString secondLine = s.Line();
    const std::vector<board::CellPoint> moves = board::LegalMoves(second, board::Colour::Black);
    QVERIFY(!moves.empty());
    QVERIFY(s.game.PlayStone(moves.front()));
    QVERIFY(s.WaitForTurn());
    QCOMPARE(s.State().TeCount, 4);
    const int records = s.Record().size();

    s.view.statusText.clear();
    s.game.TakeBack();
    QCOMPARE(s.game.Ban().board, second);
    QCOMPARE(s.State().TeCount, 2);
    QVERIFY(s.State().MyTurn);
    QCOMPARE(s.view.statusText, QString::fromUtf8("あなたの番"));
    QCOMPARE(s.view.messageLine, QString::fromUtf8("取り消しました。"));
    QCOMPARE(s.host.titles.last(), QString::fromUtf8("通信将棋：あなた=先手:第 2手"));
    QVERIFY(s.view.clockRunning);
    QVERIFY(s.view.takeBack);  // the first move is still there
    QCOMPARE(s.Record().size(), records + 1);
    QCOMPARE(s.Record().last(), secondLine);

    s.game.TakeBack();
    QCOMPARE(s.game.Ban().board, Read(board::kInitialPosition));
    QCOMPARE(s.State().TeCount, 0);
    QVERIFY(!s.view.clockRunning);
    QCOMPARE(s.State().ClockSecs, (std::array<int32_t, 2>{0, 0}));
    QVERIFY(!s.view.takeBack);
    const int draws = s.host.draws;
    s.game.TakeBack();  // nothing left to take back
    QCOMPARE(s.host.draws, draws);
    QCOMPARE(s.Record().size(), records + 2);

    // The game goes on from there.
    QVERIFY(s.game.PlayStone({2, 4}));
    QVERIFY(s.WaitForTurn());
    QCOMPARE(s.State().TeCount, 2);
  }

  // Taken back after the game has ended, the game is on again.
  void takeBackAfterTheEnd() {
    VsComputer s(Reproducible(1));
    s.game.PlayComputer(1, true);
    for (int turn = 0; turn < 64 && !s.State().GameOver; ++turn) {
      const auto moves = board::LegalMoves(s.game.Ban().board, board::Colour::Black);
      if (moves.empty()) {
        s.game.Pass();
      } else {
        QVERIFY(s.game.PlayStone(moves.back()));
      }
      QVERIFY(s.WaitForTurn());
    }
    QVERIFY(s.State().GameOver);
    s.game.TakeBack();
    QVERIFY(!s.State().GameOver);
    QVERIFY(s.State().MyTurn);
    QVERIFY(!board::IsGameOver(s.game.Ban().board));
    QVERIFY(s.view.resignMenu);
    QVERIFY(s.view.clockRunning);
    QVERIFY(s.view.statusText != QString::fromUtf8("対局終了"));
  }

  // The computer with no stone to play passes as a peer does: its board
  // unchanged under the next number, then the pass and its notice.
  void computersPassIsAPeersPass() {
    VsComputer s(Reproducible(1));
    s.game.PlayComputer(1, true);
    // Black's drop at the top leaves white with no move and black with one.
    board_test::Draw(s.parts.Ban.board, {"BW......", "........", "BW......", "........",
                                   "........", "........", "........", "........"});
    QVERIFY(s.game.PlayStone({2, 0}));
    const board::Board played = s.game.Ban().board;
    QVERIFY(QTest::qWaitFor([&] { return !s.host.boxes.isEmpty(); }, kWaitMs));
    QCOMPARE(s.host.boxes, QStringList{QString::fromUtf8("PASSです。@%1").arg(s.host.presents - 1)});
    QCOMPARE(s.view.messageLine, QString("PASS"));
    QCOMPARE(s.game.Ban().board, played);
    QCOMPARE(s.State().TeCount, 2);
    QVERIFY(s.State().MyTurn);
    QCOMPARE(s.view.statusText, QString::fromUtf8("あなたの番"));
    // The pass goes with the move it answered: back to the board the
    // computer last left the player, the opening.
    s.game.TakeBack();
    QCOMPARE(s.State().TeCount, 0);
    QCOMPARE(s.game.Ban().board, Read(board::kInitialPosition));
  }

  // The player's pass reaches the computer as a peer's does: the position
  // under the next number, then the pass; the computer answers it, and its
  // answer ends the game here.
  void playersPassIsAnsweredAndEndsTheGame() {
    VsComputer s(Reproducible(1));
    s.game.PlayComputer(1, true);
    board_test::Draw(s.parts.Ban.board, {"WB......", "........", "........", "........",
                                   "........", "........", "........", "........"});
    s.game.Pass();
    QCOMPARE(s.host.questions, QStringList());  // black has no stone to play
    QCOMPARE(s.State().OutMsg, QString("SYOUGI_MSG7:PASS"));
    QVERIFY(s.WaitForTurn());
    QCOMPARE(board_test::Picture(s.parts.Ban.board).first(), QString("WWW....."));
    QCOMPARE(s.State().TeCount, 2);
    QVERIFY(s.State().GameOver);
    QCOMPARE(s.view.messageLine,
             QString::fromUtf8("終局　黒0　白3　あなたの負けです。"));
    QCOMPARE(s.view.statusText, QString::fromUtf8("対局終了"));
    QVERIFY(s.host.boxes.isEmpty());
  }

  // Whatever ends the computer's thinking, nothing of it arrives after.
  void thinkingIsCancelled_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("take back") << "take back";
    QTest::newRow("new board") << "new board";
    QTest::newRow("disconnect") << "disconnect";
    QTest::newRow("resign") << "resign";
    QTest::newRow("game destroyed") << "destroyed";
  }
  void thinkingIsCancelled() {
    QFETCH(QString, how);
    auto s = std::make_unique<VsComputer>(Endless());
    s->game.PlayComputer(6, true);
    QVERIFY(s->game.PlayStone({5, 3}));
    QVERIFY(QTest::qWaitFor([&] { return s->game.ComputerThinking(); }, kWaitMs));
    QCOMPARE(s->view.statusText, QString::fromUtf8("考え中…"));
    if (how == "destroyed") {
      s.reset();  // joins the worker: a leak or a hang fails the run
      return;
    }
    if (how == "take back") s->game.TakeBack();
    if (how == "new board") s->game.NewBoard();
    if (how == "disconnect") s->game.Disconnect();
    if (how == "resign") s->game.Resign();
    QVERIFY(QTest::qWaitFor([&] { return !s->game.ComputerThinking(); }, kWaitMs));
    QCoreApplication::processEvents();
    QCOMPARE(s->host.sounds, 1);  // the drop's alone
    // The board taken back or made new; or left as it stood.
    const bool fresh = how == "take back" || how == "new board";
    QCOMPARE(s->State().TeCount, fresh ? 0 : 1);
    QCOMPARE(s->game.PlayingComputer(), how != "disconnect");
    QCOMPARE(s->view.canConnect, how == "disconnect");
    QCOMPARE(s->State().Connected, how != "disconnect");
  }

  // 初期化 against the computer moving first: it opens the new game.
  void newBoardLetsTheComputerOpenAgain() {
    VsComputer s(Reproducible(2));
    s.game.PlayComputer(2, false);
    QVERIFY(s.WaitForTurn());
    const auto moves = board::LegalMoves(s.game.Ban().board, board::Colour::White);
    QVERIFY(s.game.PlayStone(moves.front()));
    QVERIFY(s.WaitForTurn());
    QCOMPARE(s.State().TeCount, 3);
    s.game.NewBoard();
    QVERIFY(!s.view.takeBack);
    QVERIFY(s.WaitForTurn());
    QCOMPARE(s.State().TeCount, 1);
    QCOMPARE(s.State().MyColour, board::Colour::White);
    QVERIFY(OneMoveOf(Read(board::kInitialPosition), s.game.Ban().board, board::kBlack));
  }

  // Once the game is over the computer holds nothing up: its levels open
  // and one starts a new game; going on, or taken back from its end, it
  // keeps them closed and a level changes nothing.
  void levelsOpenOnceTheGameIsOver_data() {
    QTest::addColumn<bool>("resign");
    QTest::addColumn<bool>("takeBack");
    QTest::newRow("going on") << false << false;
    QTest::newRow("resigned") << true << false;
    QTest::newRow("resigned, then taken back") << true << true;
  }
  void levelsOpenOnceTheGameIsOver() {
    QFETCH(bool, resign);
    QFETCH(bool, takeBack);
    VsComputer s(Reproducible(1));
    s.game.PlayComputer(1, true);
    QVERIFY(!s.view.computerLevels && s.game.Engaged());
    QVERIFY(s.game.PlayStone({5, 3}));
    QVERIFY(s.WaitForTurn());
    if (resign) s.game.Resign();
    if (takeBack) s.game.TakeBack();
    const bool over = resign && !takeBack;
    QCOMPARE(s.State().GameOver, over);
    QCOMPARE(s.view.computerLevels, over);
    QCOMPARE(s.game.Engaged(), !over);
    const int32_t move = s.State().TeCount;

    s.game.PlayComputer(4, false);

    QCOMPARE(s.game.ComputerLevel(), over ? 4 : 1);
    QCOMPARE(s.State().MyColour, over ? board::Colour::White : board::Colour::Black);
    QVERIFY(s.game.PlayingComputer() && s.game.Engaged() && !s.view.computerLevels);
    if (!over) {
      QCOMPARE(s.State().TeCount, move);
      return;
    }
    QVERIFY(s.WaitForTurn());
    QCOMPARE(s.State().TeCount, 1);
    QVERIFY(OneMoveOf(Read(board::kInitialPosition), s.game.Ban().board, board::kBlack));
  }

  // Nothing while a person is connected.
  void noComputerAgainstAPeer() {
    VsComputer s(Reproducible(1));
    s.parts.State.Connected = true;
    s.game.PlayComputer(1, false);
    QVERIFY(!s.game.PlayingComputer());
    QCoreApplication::processEvents();
    QVERIFY(!s.game.ComputerThinking());
    QCOMPARE(s.State().TeCount, 0);
  }
};

QTEST_GUILESS_MAIN(ComputerGameTest)
#include "test_computer_game.moc"
