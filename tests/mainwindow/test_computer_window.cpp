// SPDX-License-Identifier: GPL-3.0-or-later
// The window's part of a game against the computer: the level items start
// it and take the connection menus, 取り消し and Ctrl+Z are there only when
// there is a move to take back, and 最善手を表示 rings the engine's best
// move, never against a person.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "board/rule.h"
#include "board/board_picture.h"
#include "engine/engine.h"
#include "game/search_position.h"
#include "mainwindow/form1.h"
#include "mainwindow/window_fixture.h"
#include "mainwindow/window_parts.h"

using window_parts::Of;

namespace {

constexpr int kWaitMs = 60000;

QRgb Rgb(platform::COLORREF c) { return platform::ToQRgb(c) & 0xFFFFFF; }
QRgb Px(const QImage& img, QPoint p) { return img.pixel(p) & 0xFFFFFF; }
const QRgb kGreen = qRgb(0, 128, 0) & 0xFFFFFF;

// The centre of a cell's stone, for 40-pixel stones.
QPoint Centre(board::CellPoint c) { return {c.x * 43 + 91, c.y * 43 + 31}; }
// On the best move's ring: three eighths of a stone out, less its band.
QPoint OnRing(board::CellPoint c) { return Centre(c) + QPoint(12, 0); }

int Count(const QImage& img, QRgb colour) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == colour;
  return n;
}

struct Window {
  QTemporaryDir dir;
  QString oldCwd = QDir::currentPath();
  std::unique_ptr<mainwindow::Form1> form;

  Window() {
    for (const auto& [name, colour] : {std::pair{"bl1.bmp", qRgb(0, 0, 0)},
                                       std::pair{"wh2.bmp", qRgb(255, 255, 255)}}) {
      window_fixture::RingedStone(colour, 40).save(dir.filePath(name), "BMP");
    }
    QDir::setCurrent(dir.path());
    mainwindow::Form1Options o;
    o.programDir = dir.path();
    o.messageBox = [](const QString&) {};
    o.beep = [] {};
    o.settingsFile = dir.filePath("view.ini");
    form = std::make_unique<mainwindow::Form1>(o);
    form->show();
  }
  ~Window() {
    form.reset();
    QDir::setCurrent(oldCwd);
  }
  bool Painted() { return QTest::qWaitFor([this] { return form->Board().View().Painted(); }, 5000); }
  const game::GameState& State() { return form->game().State(); }
  void Click(board::CellPoint cell) {
    window_parts::Click(*form, Centre(cell));
  }
  bool WaitForTurn() {
    return QTest::qWaitFor(
        [this] { return State().GameOver || (State().MyTurn && !form->game().ComputerThinking()); },
        kWaitMs);
  }
  QImage Screen() const { return Of(*form).BanHwnd->Screen().copy(0, 0, 511, 447); }
  QStringList Enabled() {
    QStringList on;
    const auto p = Of(*form);
    if (p.mnuServer->isEnabled()) on << "server";
    if (p.mnuClient->isEnabled()) on << "client";
    if (p.mnuComputer->menuAction()->isEnabled()) on << "computer";
    if (p.mnuClose->isEnabled()) on << "close";
    if (p.mnuTEnd->menuAction()->isEnabled()) on << "resign";
    if (p.mnuM->menuAction()->isEnabled()) on << "messages";
    if (p.Command1->isEnabled()) on << "pass";
    if (p.Command5->isEnabled()) on << "send";
    if (p.mnuUndo->isEnabled()) on << "undo";
    if (p.mnuBestMove->isEnabled()) on << "best";
    return on;
  }
};

board::Board Initial() {
  board::Board p = board::Board::Initial();
  return p;
}

// A position near the end, black to move, in which one move alone is best
// when the game is solved: found by a fixed playout, so the same every run.
std::optional<board::Board> OneBestMove(board::CellPoint& best) {
  board::Board p = Initial();
  engine::Searcher searcher(16);
  for (int k = 0; k < 60 && !board::IsGameOver(p); ++k) {
    const std::string mover = k % 2 == 0 ? board::kBlack : board::kWhite;
    const std::vector<board::CellPoint> moves = board::LegalMoves(p, *board::ColourOfPiece(mover));
    const int empties = 64 - board::CountStones(p).black - board::CountStones(p).white;
    if (mover == board::kBlack && empties <= 12 && moves.size() >= 2) {
      std::vector<int> values;
      for (const board::CellPoint cell : moves) {
        board::Board after = p;
        board_test::Drop(after, cell, mover);
        values.push_back(-searcher.Solve(game::SearchPosition(after, board::Colour::White)).value);
      }
      const int top = *std::max_element(values.begin(), values.end());
      if (std::count(values.begin(), values.end(), top) == 1) {
        best = moves[static_cast<size_t>(std::max_element(values.begin(), values.end()) -
                                         values.begin())];
        return p;
      }
    }
    if (moves.empty()) continue;
    board_test::Drop(p, moves[static_cast<size_t>(k * 5 + 3) % moves.size()], mover);
  }
  return std::nullopt;
}

}  // namespace

class ComputerWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // A level starts the game in place of a connection; 切断 ends it.
  void levelItemStartsTheGameAndTakesTheConnectionMenus() {
    Window w;
    QVERIFY(w.Painted());
    QCOMPARE(w.Enabled(), (QStringList{"server", "client", "computer", "best"}));
    Of(*w.form).mnuLevel[0]->trigger();
    QVERIFY(w.form->game().PlayingComputer());
    QCOMPARE(w.Enabled(), (QStringList{"close", "resign", "pass", "best"}));
    QCOMPARE(w.form->windowTitle(), QString::fromUtf8("通信将棋：あなた=先手:第 0手"));

    w.Click({5, 3});
    QVERIFY(!w.State().MyTurn);
    QVERIFY(w.WaitForTurn());
    QCOMPARE(w.State().TeCount, 2);
    QCOMPARE(w.Screen(), w.form->Board().View().Back().Image().copy(0, 0, 511, 447));
    QVERIFY(Of(*w.form).mnuUndo->isEnabled());
    QCOMPARE(Of(*w.form).Text1->text(), QString::fromUtf8("あなたの番"));

    Of(*w.form).mnuUndo->trigger();
    QCOMPARE(w.form->game().Ban().board, Initial());
    QVERIFY(!Of(*w.form).mnuUndo->isEnabled());
    // What the window shows is the board taken back to.
    QCOMPARE(Px(w.Screen(), Centre({5, 3})), kGreen);

    Of(*w.form).mnuClose->trigger();
    QVERIFY(!w.form->game().PlayingComputer());
    QCOMPARE(w.Enabled(), (QStringList{"server", "client", "computer", "resign", "best"}));
  }

  void secondSideLetsTheComputerOpen() {
    Window w;
    QVERIFY(w.Painted());
    Of(*w.form).mnuSecond->trigger();
    QVERIFY(Of(*w.form).mnuSecond->isChecked() && !Of(*w.form).mnuFirst->isChecked());
    Of(*w.form).mnuLevel[1]->trigger();
    QVERIFY(w.WaitForTurn());
    QCOMPARE(w.State().TeCount, 1);
    QCOMPARE(w.State().MyColour, board::Colour::White);
    QCOMPARE(w.form->windowTitle(), QString::fromUtf8("通信将棋：あなた=後手:第 1手"));
    const QRgb white = qRgb(255, 255, 255) & 0xFFFFFF;
    const int trayX = w.form->Board().View().Renderer().Metrics.TrayX;
    QCOMPARE(Px(w.Screen(), {trayX + 20, 30}), white);
  }

  // Ctrl+Z on the board takes back the player's move and the answer.
  void ctrlZTakesBack() {
    Window w;
    QVERIFY(w.Painted());
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    Of(*w.form).mnuLevel[0]->trigger();
    w.Click({5, 3});
    QVERIFY(w.WaitForTurn());
    const board::Board second = w.form->game().Ban().board;
    const std::vector<board::CellPoint> moves = w.form->game().MovesToTake();
    w.Click(moves.front());
    QVERIFY(w.WaitForTurn());
    QCOMPARE(w.State().TeCount, 4);
    Of(*w.form).BanHwnd->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(Of(*w.form).BanHwnd->hasFocus(), 5000);
    QTest::keyClick(Of(*w.form).BanHwnd, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.State().TeCount, 2);
    QCOMPARE(w.form->game().Ban().board, second);
    QCOMPARE(Of(*w.form).Text2->text(), QString::fromUtf8("取り消しました。"));
  }

  // Serving or joining turns the best move off and keeps it off while a
  // person is waited for; 切断 opens it again. The choice is never kept in
  // the settings. (Loopback only: the test runs in a namespace of its own,
  // where nothing answers on the port joined.)
  void bestMoveIsOffAgainstAPerson_data() {
    QTest::addColumn<QString>("item");
    QTest::newRow("serve") << "mnuServer";
    QTest::newRow("join") << "mnuClient";
  }
  void bestMoveIsOffAgainstAPerson() {
    QFETCH(QString, item);
    Window w;
    QVERIFY(w.Painted());
    QAction* best = Of(*w.form).mnuBestMove;
    QVERIFY(best->isEnabled() && !best->isChecked());
    QVERIFY(w.form->game().MayAskHint());
    best->trigger();
    QVERIFY(best->isChecked() && w.form->internals().view.bestMove);
    Of(*w.form).Combo1->setEditText(QStringLiteral("127.0.0.1"));
    w.form->findChild<QAction*>(item)->trigger();
    QVERIFY(!w.form->game().MayAskHint());
    QVERIFY(!best->isEnabled() && !best->isChecked());
    QVERIFY(!w.form->internals().view.bestMove);
    QVERIFY(!w.form->game().FollowHint(true));
    Of(*w.form).mnuClose->trigger();
    QVERIFY(w.form->game().MayAskHint());
    QVERIFY(best->isEnabled() && !best->isChecked());
    best->trigger();
    QSettings stored(w.dir.filePath("view.ini"), QSettings::IniFormat);
    QVERIFY(stored.contains("view/hints"));  // the other choices are kept
    QVERIFY(!stored.contains("view/bestMove"));
  }

  // The ring sits on the one move the solved game calls best, and goes
  // when the board changes.
  void bestMoveMarkIsTheEnginesMove() {
    board::CellPoint cell;
    const std::optional<board::Board> position = OneBestMove(cell);
    QVERIFY(position.has_value());
    Window w;
    QVERIFY(w.Painted());
    QVERIFY(w.form->game().ShowPosition(board::WriteDigits(*position)));
    const QRgb ring = Rgb(mainwindow::kBestMoveMark);
    QCOMPARE(Count(w.Screen(), ring), 0);
    Of(*w.form).mnuBestMove->trigger();
    QVERIFY(QTest::qWaitFor([&] { return Px(w.Screen(), OnRing(cell)) == ring; }, kWaitMs));
    const QImage shown = w.Screen();
    QCOMPARE(Px(shown, Centre(cell)), kGreen);  // the middle is left to the hint's dot
    // One ring, in that cell alone.
    const QRect square(cell.x * 43 + 71, cell.y * 43 + 11, 42, 42);
    QCOMPARE(Count(shown.copy(square), ring), Count(shown, ring));
    QVERIFY(Count(shown, ring) > 40);

    // The player plays it: the ring goes with the board it was for.
    w.Click(cell);
    QCOMPARE(Px(w.Screen(), OnRing(cell)) == ring, false);
    // Turned off, the ring of the board now shown never comes.
    Of(*w.form).mnuBestMove->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(Count(w.Screen(), ring), 0);
  }

  // Against the computer: no ring while it thinks, the player's once it
  // has answered.
  void bestMoveAgainstTheComputer() {
    Window w;
    QVERIFY(w.Painted());
    Of(*w.form).mnuBestMove->trigger();
    Of(*w.form).mnuLevel[0]->trigger();
    QVERIFY(Of(*w.form).mnuBestMove->isEnabled() && Of(*w.form).mnuBestMove->isChecked());
    const QRgb ring = Rgb(mainwindow::kBestMoveMark);
    QVERIFY(QTest::qWaitFor([&] { return Count(w.Screen(), ring) > 0; }, kWaitMs));
    w.Click({5, 3});
    QCOMPARE(Count(w.Screen(), ring), 0);
    QVERIFY(w.WaitForTurn());
    QVERIFY(QTest::qWaitFor([&] { return Count(w.Screen(), ring) > 0; }, kWaitMs));
    const QImage shown = w.Screen();
    int rings = 0;
    for (const board::CellPoint c : w.form->game().MovesToTake()) {
      rings += Px(shown, OnRing(c)) == ring;
    }
    QCOMPARE(rings, 1);
  }
};

QTEST_MAIN(ComputerWindowTest)
#include "test_computer_window.moc"
