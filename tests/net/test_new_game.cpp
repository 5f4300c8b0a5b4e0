// SPDX-License-Identifier: GPL-3.0-or-later
// A new game on two copies after the last one ended: either player may
// open it, whoever resigned too, and plays black; the titles count from the
// first move again and the clocks from zero. And a game with a person
// after one against the computer starts from the first move.
#include <QtTest>

#include "boards.h"
#include "game/game_parts.h"
#include "titles.h"
#include "two_copies.h"

namespace {

using nettest::AtStart;
using nettest::ExpectOneGame;
using nettest::kWait;
using nettest::LegalMove;
using nettest::Play;
using nettest::PlayMoves;
using nettest::ShownGame;
using nettest::Table;
using nettest::Title;

const QString kProgramTitle = QString::fromUtf8("ミョルト");

// Who chooses 初期化: with a shared peer the one who asks, the other
// answering yes; with the original program each board resets alone.
enum class Resets { Resigner, Other, Both };

// A copy between two games: nothing played yet, its move to make, the
// clocks at zero and stopped, the title the program opens with.
void ExpectReadyToOpen(ShownGame& c) {
  QVERIFY(AtStart(c));
  QVERIFY(!c.state.GameOver);
  QVERIFY(c.state.MyTurn);
  QVERIFY(c.view.pass);
  QCOMPARE(c.view.statusText, QString::fromUtf8("あなたの番"));
  QCOMPARE(c.state.ClockSecs, (std::array<int32_t, 2>{0, 0}));
  QVERIFY(!c.view.clockRunning);
  QCOMPARE(c.Title(), kProgramTitle);
  QCOMPARE(c.tray, QString("bl1"));
}

}  // namespace

Q_DECLARE_METATYPE(Resets)

class NewGameTest : public QObject {
  Q_OBJECT

 private slots:
  void resignerOpensTheNewGame_data() {
    QTest::addColumn<bool>("shared");
    QTest::addColumn<bool>("serverResigns");
    QTest::addColumn<Resets>("resets");
    QTest::newRow("shared, server resigns and asks") << true << true << Resets::Resigner;
    QTest::newRow("shared, server resigns, client asks") << true << true << Resets::Other;
    QTest::newRow("shared, client resigns and asks") << true << false << Resets::Resigner;
    QTest::newRow("shared, client resigns, server asks") << true << false << Resets::Other;
    QTest::newRow("original peer, server resigns, both reset") << false << true << Resets::Both;
    QTest::newRow("original peer, client resigns, both reset") << false << false << Resets::Both;
    QTest::newRow("original peer, server resigns and alone resets")
        << false << true << Resets::Resigner;
  }
  void resignerOpensTheNewGame() {
    QFETCH(bool, shared);
    QFETCH(bool, serverResigns);
    QFETCH(Resets, resets);
    Table t(shared);
    QVERIFY(t.Connect());
    QVERIFY(PlayMoves(t, 3));
    for (int i = 0; i < 4; ++i) {
      t.a->game.CountSecond();
      t.b->game.CountSecond();
    }
    ShownGame& resigner = serverResigns ? *t.a : *t.b;
    ShownGame& other = serverResigns ? *t.b : *t.a;
    resigner.game.Resign();
    QVERIFY(resigner.state.GameOver);
    QTRY_VERIFY_WITH_TIMEOUT(other.state.GameOver, kWait);

    if (shared) {
      ShownGame& asker = resets == Resets::Resigner ? resigner : other;
      asker.game.NewBoard();
      QTRY_VERIFY_WITH_TIMEOUT(AtStart(*t.a) && AtStart(*t.b) &&
                                   t.a->state.GameId == t.b->state.GameId,
                               kWait);
    } else {
      resigner.game.NewBoard();
      if (resets == Resets::Both) other.game.NewBoard();
    }
    ExpectReadyToOpen(resigner);
    if (resets != Resets::Resigner || shared) ExpectReadyToOpen(other);

    QVERIFY(Play(resigner, other));
    QCOMPARE(resigner.state.MyColour, board::Colour::Black);
    QCOMPARE(other.state.MyColour, board::Colour::White);
    QCOMPARE(resigner.Title(), Title("先手", 1));
    QCOMPARE(other.Title(), Title("後手", 1));
    for (ShownGame* c : {&resigner, &other}) {
      QVERIFY(c->view.clockRunning);
      QCOMPARE(c->state.ClockSecs, (std::array<int32_t, 2>{0, 0}));
    }
    ExpectOneGame(*t.a, *t.b);
    QVERIFY(PlayMoves(t, 1));
    QCOMPARE(other.Title(), Title("後手", 2));
  }

  // Nothing of a game against the computer, going on or over when it is
  // left, is a game with a person: the connection starts a fresh one.
  void personsGameAfterTheComputers_data() {
    QTest::addColumn<bool>("shared");
    QTest::addColumn<bool>("resigned");
    QTest::newRow("shared peer, left while going on") << true << false;
    QTest::newRow("shared peer, left after resigning") << true << true;
    QTest::newRow("original peer, left while going on") << false << false;
    QTest::newRow("original peer, left after resigning") << false << true;
  }
  void personsGameAfterTheComputers() {
    QFETCH(bool, shared);
    QFETCH(bool, resigned);
    Table t(shared);
    ShownGame& player = *t.a;
    player.game.PlayComputer(1, true);
    const auto cell = LegalMove(player.game.Ban().board, player.state.MyColour);
    QVERIFY(cell.has_value());
    QVERIFY(player.Drop(*cell));
    QTRY_VERIFY_WITH_TIMEOUT(player.state.TeCount == 2 && player.state.MyTurn, kWait);
    if (resigned) {
      player.game.Resign();
      QVERIFY(player.state.GameOver);
    }
    player.Close();
    QVERIFY(!player.game.PlayingComputer());

    QVERIFY(t.Connect());
    QVERIFY(AtStart(*t.a) && AtStart(*t.b));
    QVERIFY(!t.a->state.GameOver && t.a->state.MyTurn);
    QVERIFY(Play(*t.a, *t.b));
    QCOMPARE(t.a->state.TeCount, 1);
    QCOMPARE(t.a->state.MyColour, board::Colour::Black);
    QCOMPARE(t.a->Title(), Title("先手", 1));
    QCOMPARE(t.b->Title(), Title("後手", 1));
    ExpectOneGame(*t.a, *t.b);
  }
};

QTEST_MAIN(NewGameTest)
#include "test_new_game.moc"
