// SPDX-License-Identifier: GPL-3.0-or-later
// The two clocks: the time text, which counter a tick advances, and where
// the texts land in the back surface.
#include <QTemporaryDir>
#include <QtTest>

#include "game/clock_limit.h"
#include "game/game_parts.h"
#include "mainwindow/form1.h"
#include "mainwindow/window_parts.h"
#include "mainwindow/timer_interval.h"

using window_parts::Of;

using mainwindow::Form1;

namespace {

// Options for a Form1 that can run unattended: the empty message-box callback returns at once, so
// no dialog can hold up a test.
mainwindow::Form1Options Quiet(const QString& dir) {
  mainwindow::Form1Options o;
  o.programDir = dir;
  o.messageBox = [](const QString&) {};
  return o;
}

// Drops the alpha byte, so colours compare by RGB alone and opaque black is exactly 0.
QRgb Pixel(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

// Tells whether text was drawn in an area. QRect's right() and bottom() are the last pixels inside
// it, hence <= in both loops.
bool HasBlack(const QImage& img, const QRect& r) {
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (Pixel(img, x, y) == 0) return true;
  return false;
}

}  // namespace

class ClocksTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;

 private slots:
  // Minutes and seconds are padded to two digits, hours are not: 3661 = 1*3600 + 1*60 + 1 gives
  // "1h01m01s".
  void jikan_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << "0h00m00s";
    QTest::newRow("65 s") << 65 << "0h01m05s";
    QTest::newRow("hour less a second") << 3599 << "0h59m59s";
    QTest::newRow("one hour") << 3600 << "1h00m00s";
    QTest::newRow("1:01:01") << 3661 << "1h01m01s";
    QTest::newRow("ten hours") << 36000 << "10h00m00s";
  }
  void jikan() {
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(mainwindow::Jikan(seconds), text);
  }

  // A clock counts no further than its text shows whole beside the board:
  // 99h59m59s ends inside the window, where a hundred hours would not.
  void clockStopsAtTheWidestTextShown_data() {
    QTest::addColumn<bool>("myTurn");
    QTest::newRow("own clock") << true;
    QTest::newRow("opponent's clock") << false;
  }
  void clockStopsAtTheWidestTextShown() {
    QFETCH(bool, myTurn);
    Form1 form(Quiet(dir_.path()));
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(form.Board().View().Painted(), 5000);
    const auto& m = form.Board().View().Renderer().Metrics;
    const int width = form.Board().View().ClientRect().width();
    const QFontMetrics font(platform::DefaultSurfaceFont());
    const int left = m.BanW + 105;
    QVERIFY(left + font.horizontalAdvance(mainwindow::Jikan(game::kClockMaxSecs)) <= width);
    QVERIFY(left + font.horizontalAdvance(mainwindow::Jikan(game::kClockMaxSecs + 1)) > width);
    game::GameState& s = game::PartsOf(form.game()).State;
    s.MyTurn = myTurn;
    s.ClockSecs = {game::kClockMaxSecs - 1, game::kClockMaxSecs - 1};
    for (int i = 0; i < 3; ++i) window_parts::Tick(form);
    const int counting = myTurn ? 1 : 0;
    QCOMPARE(s.ClockSecs[counting], game::kClockMaxSecs);
    QCOMPARE(s.ClockSecs[1 - counting], game::kClockMaxSecs - 1);
  }

  void tickAdvancesTheCounterOfWhoeverIsToMove_data() {
    QTest::addColumn<int>("myTurn");
    QTest::addColumn<int>("opponent");
    QTest::addColumn<int>("own");
    QTest::newRow("opponent to move") << 0 << 3 << 0;
    QTest::newRow("local player to move") << -1 << 0 << 3;
  }
  // Alone every move is the player's; the computer moving first thinks
  // through the ticks, which its answer, coming through the events, does
  // not interrupt.
  void tickAdvancesTheCounterOfWhoeverIsToMove() {
    QFETCH(int, myTurn);
    Form1 form(Quiet(dir_.path()));
    if (myTurn == 0) form.game().PlayComputer(1, false);
    QCOMPARE(form.game().State().MyTurn, myTurn != 0);
    for (int i = 0; i < 3; ++i) window_parts::Tick(form);
    QTEST(form.game().State().ClockSecs[0], "opponent");
    QTEST(form.game().State().ClockSecs[1], "own");
  }

  void textsLandRightOfTheBoard() {
    Form1 form(Quiet(dir_.path()));
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(form.Board().View().Painted(), 5000);
    const auto& m = form.Board().View().Renderer().Metrics;
    const QRgb menu = platform::ToQRgb(platform::MenuColor()) & 0xFFFFFF;
    const QImage before = form.Board().View().Back().Image().copy();
    QCOMPARE(Pixel(before, m.BanW + 105, m.BanH - 91), menu);  // nothing before the first tick
    window_parts::Tick(form);
    const QImage& img = form.Board().View().Back().Image();
    for (int row : {m.BanH - 91, m.BanH - 59}) {
      // Labels from 5 px and times from 35 px right of the board, on opaque white.
      QCOMPARE(Pixel(img, m.BanW + 75, row), qRgb(255, 255, 255) & 0xFFFFFF);
      QCOMPARE(Pixel(img, m.BanW + 74, row), menu);
      QCOMPARE(Pixel(img, m.BanW + 105, row), qRgb(255, 255, 255) & 0xFFFFFF);
      QCOMPARE(Pixel(img, m.BanW + 104, row), menu);
      QCOMPARE(Pixel(img, m.BanW + 105, row - 1), menu);
      QVERIFY(HasBlack(img, QRect(m.BanW + 75, row, 26, 14)));
      QVERIFY(HasBlack(img, QRect(m.BanW + 105, row, 60, 14)));
    }
    // The board itself is untouched.
    QCOMPARE(img.copy(0, 0, m.BanW + 72, 447), before.copy(0, 0, m.BanW + 72, 447));
    // The tick makes the window show the new texts.
    QTRY_COMPARE_WITH_TIMEOUT(Of(form).BanHwnd->Screen().copy(0, 0, 511, 447), img, 5000);
  }

  void onlyTheTimeOfTheAdvancingClockChanges() {
    Form1 form(Quiet(dir_.path()));
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(form.Board().View().Painted(), 5000);
    const auto& m = form.Board().View().Renderer().Metrics;
    QVERIFY(form.game().State().MyTurn);  // alone, every move is the player's
    window_parts::Tick(form);
    const QImage first = form.Board().View().Back().Image().copy();
    window_parts::Tick(form);
    const QImage& second = form.Board().View().Back().Image();
    const QRect opponent(m.BanW + 75, m.BanH - 91, 100, 14);
    const QRect own(m.BanW + 105, m.BanH - 59, 70, 14);
    QCOMPARE(second.copy(opponent), first.copy(opponent));
    QVERIFY(second.copy(own) != first.copy(own));
  }

  // A started timer reaches the tick handler; the wait is for one tick only.
  void startedTimerTicks() {
    Form1 form(Quiet(dir_.path()));
    QVERIFY(form.game().State().MyTurn);
    mainwindow::SetTimerInterval(Of(form).Timer1, 1000);
    QTRY_VERIFY_WITH_TIMEOUT(form.game().State().ClockSecs[1] >= 1, 5000);
    QCOMPARE(form.game().State().ClockSecs[0], 0);
    mainwindow::SetTimerInterval(Of(form).Timer1, 0);
  }

  // An interval of 0 stands for a stopped timer, both at the start and after setting it back.
  void timerStartsStopped() {
    Form1 form(Quiet(dir_.path()));
    QCOMPARE(mainwindow::TimerInterval(Of(form).Timer1), 0);
    mainwindow::SetTimerInterval(Of(form).Timer1, 1000);
    QCOMPARE(mainwindow::TimerInterval(Of(form).Timer1), 1000);
    mainwindow::SetTimerInterval(Of(form).Timer1, 0);
    QCOMPARE(mainwindow::TimerInterval(Of(form).Timer1), 0);
  }
};

QTEST_MAIN(ClocksTest)
#include "test_clocks.moc"
