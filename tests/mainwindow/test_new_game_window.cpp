// SPDX-License-Identifier: GPL-3.0-or-later
// The window between one game and the next, against the computer: 初期化
// shows the clocks at zero at once; a game that is over frees the viewer and
// the levels; 取り消し brings back the last-move mark of the board it returns
// to; the viewer's dots are those of the side to move at the line shown; and
// a button turned off under the keyboard leaves the focus on the board.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "board/rule.h"
#include "board/board_picture.h"
#include "mainwindow/form1.h"
#include "mainwindow/timer_interval.h"
#include "mainwindow/view_options.h"
#include "mainwindow/window_fixture.h"
#include "mainwindow/window_parts.h"
#include "records/form2.h"
#include "records/form3.h"

using window_parts::Of;

namespace {

constexpr int kWaitMs = 60000;

const QString kRefusal = QString::fromUtf8("通信を切断しなければ実行できません。");

QRgb Rgb(platform::COLORREF c) { return platform::ToQRgb(c) & 0xFFFFFF; }
QRgb Px(const QImage& img, QPoint p) { return img.pixel(p) & 0xFFFFFF; }

// The centre of a cell's stone, for 40-pixel stones.
QPoint Centre(board::CellPoint c) { return {c.x * 43 + 91, c.y * 43 + 31}; }

int Count(const QImage& img, QRgb colour) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == colour;
  return n;
}

// A window with an address in its server list, every question answered
// yes, and its boxes and side windows noted instead of shown.
struct Window {
  QTemporaryDir dir;
  QString oldCwd = QDir::currentPath();
  QStringList boxes;
  QStringList sideWindows;  // the window title of each side window shown
  std::unique_ptr<mainwindow::Form1> form;

  Window() {
    for (const auto& [name, colour] : {std::pair{"bl1.bmp", qRgb(0, 0, 0)},
                                       std::pair{"wh2.bmp", qRgb(255, 255, 255)}}) {
      window_fixture::RingedStone(colour, 40).save(dir.filePath(name), "BMP");
    }
    QFile list(dir.filePath("Shogi.txt"));
    if (list.open(QIODevice::WriteOnly)) list.write("192.0.2.7\r\n");
    list.close();
    QDir::setCurrent(dir.path());
    mainwindow::Form1Options o;
    o.programDir = dir.path();
    o.messageBox = [this](const QString& text) { boxes << text; };
    o.showModal = [this](QDialog& d) { sideWindows << d.windowTitle(); };
    o.question = [](const QString&, QMessageBox::StandardButtons) { return QMessageBox::Yes; };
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
  window_parts::Parts P() { return Of(*form); }
  void Click(board::CellPoint cell) {
    window_parts::Click(*P().BanHwnd, Centre(cell));
  }
  bool WaitForTurn() {
    return QTest::qWaitFor(
        [this] { return State().GameOver || (State().MyTurn && !form->game().ComputerThinking()); },
        kWaitMs);
  }
  // The computer at level 1, the player black, one move each made.
  bool OneMoveEach() {
    P().mnuLevel[0]->trigger();
    Click({5, 3});
    return WaitForTurn() && State().TeCount == 2;
  }
  QImage Back() const { return form->Board().View().Back().Image().copy(0, 0, 511, 447); }
  QImage Screen() const { return Of(*form).BanHwnd->Screen().copy(0, 0, 511, 447); }
};

// What ends the game against the computer, or takes its end back.
enum class Ending { GoingOn, Resigned, ResignedThenTakenBack };

void AddEndingRows() {
  QTest::addColumn<Ending>("ending");
  QTest::newRow("going on") << Ending::GoingOn;
  QTest::newRow("resigned") << Ending::Resigned;
  QTest::newRow("resigned, then taken back") << Ending::ResignedThenTakenBack;
}

void Apply(Window& w, Ending ending) {
  if (ending == Ending::GoingOn) return;
  w.P().mnuToryou->trigger();
  QVERIFY(w.State().GameOver);
  if (ending == Ending::ResignedThenTakenBack) w.P().mnuUndo->trigger();
}

}  // namespace

Q_DECLARE_METATYPE(Ending)

class NewGameWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // The clocks that counted the last game show zero the moment 初期化
  // is chosen, as a picture drawn afresh from the game would show them.
  void newGameShowsTheClocksAtZero_data() {
    QTest::addColumn<Ending>("ending");
    QTest::newRow("going on") << Ending::GoingOn;
    QTest::newRow("resigned") << Ending::Resigned;
  }
  void newGameShowsTheClocksAtZero() {
    QFETCH(Ending, ending);
    Window w;
    QVERIFY(w.Painted());
    QVERIFY(w.OneMoveEach());
    for (int i = 0; i < 3; ++i) window_parts::Tick(*w.form);
    QVERIFY(w.State().ClockSecs[1] >= 3);
    QCOMPARE(mainwindow::TimerInterval(w.P().Timer1), 1000);
    Apply(w, ending);
    const QImage counted = w.Back();

    w.P().mnuInit->trigger();

    QCOMPARE(w.State().ClockSecs, (std::array<int32_t, 2>{0, 0}));
    QCOMPARE(mainwindow::TimerInterval(w.P().Timer1), 0);
    QVERIFY(!w.State().GameOver && w.State().MyTurn);
    const QImage shown = w.Back();
    QVERIFY(shown != counted);
    w.form->DrawAtRatio(w.form->Board().View().Renderer().Ratio());
    QCOMPARE(shown, w.Back());
    QTRY_COMPARE_WITH_TIMEOUT(w.Screen(), shown, 5000);
  }

  // A game against the computer that is over is no connection: the viewer
  // opens and another level starts a new game. One going on, or taken
  // back from its end, keeps both until 切断.
  void viewerAndLevelsOnceTheGameIsOver_data() { AddEndingRows(); }
  void viewerAndLevelsOnceTheGameIsOver() {
    QFETCH(Ending, ending);
    const bool over = ending == Ending::Resigned;
    Window w;
    QVERIFY(w.Painted());
    QVERIFY(w.OneMoveEach());
    Apply(w, ending);
    QCOMPARE(w.P().mnuComputer->menuAction()->isEnabled(), over);
    QVERIFY(!w.P().mnuServer->isEnabled() && !w.P().mnuClient->isEnabled());

    w.P().mnuPlay->trigger();
    QCOMPARE(w.boxes.contains(kRefusal), !over);
    QCOMPARE(w.sideWindows, over ? QStringList{QString::fromUtf8("開く")} : QStringList{});

    const int32_t move = w.State().TeCount;
    w.P().mnuLevel[2]->trigger();
    QCOMPARE(w.form->game().ComputerLevel(), over ? 3 : 1);
    QCOMPARE(w.State().TeCount, over ? 0 : move);
    QVERIFY(w.form->game().PlayingComputer());
    QVERIFY(!w.State().GameOver);
    QVERIFY(!w.P().mnuComputer->menuAction()->isEnabled());
  }

  // 取り消し goes back to a board the window has shown: the mark is the one
  // it had there, the computer's earlier answer, or none at the start.
  void lastMoveMarkFollowsTheTakeBack_data() {
    QTest::addColumn<int>("rounds");
    QTest::addColumn<int>("takeBacks");
    QTest::newRow("one round, back to the start") << 1 << 1;
    QTest::newRow("two rounds, back one") << 2 << 1;
    QTest::newRow("three rounds, back one") << 3 << 1;
    QTest::newRow("three rounds, back two") << 3 << 2;
  }
  void lastMoveMarkFollowsTheTakeBack() {
    QFETCH(int, rounds);
    QFETCH(int, takeBacks);
    Window w;
    QVERIFY(w.Painted());
    w.P().mnuLastMove->trigger();
    w.P().mnuLevel[0]->trigger();
    std::vector<board::CellPoint> answers;
    for (int r = 0; r < rounds; ++r) {
      const std::vector<board::CellPoint> moves = w.form->game().MovesToTake();
      QVERIFY(!moves.empty());
      w.Click(moves.front());
      QVERIFY(w.WaitForTurn());
      const std::optional<board::CellPoint> answer = w.form->game().LastMove();
      QVERIFY(answer.has_value());
      answers.push_back(*answer);
    }
    const QRgb mark = Rgb(mainwindow::kLastMoveMark);
    QCOMPARE(Px(w.Back(), Centre(answers.back())), mark);
    const int markPixels = Count(w.Back(), mark);

    for (int i = 0; i < takeBacks; ++i) w.P().mnuUndo->trigger();

    QCOMPARE(w.State().TeCount, 2 * (rounds - takeBacks));
    const QImage shown = w.Back();
    QVERIFY(Px(shown, Centre(answers.back())) != mark);
    if (rounds == takeBacks) {
      QCOMPARE(Count(shown, mark), 0);
    } else {
      QCOMPARE(Px(shown, Centre(answers[static_cast<size_t>(rounds - takeBacks - 1)])), mark);
      QCOMPARE(Count(shown, mark), markPixels);
    }
    QTRY_COMPARE_WITH_TIMEOUT(w.Screen(), shown, 5000);
  }

  // The dots while the viewer shows a record are the moves of the side to
  // move at the line shown, whoever is to move in the game behind it.
  void viewerDotsAreTheSideToMoves_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("toMove");
    QTest::newRow("the start, black to move") << 0 << "bl1";
    QTest::newRow("after black's move, white to move") << 1 << "wh2";
    QTest::newRow("after white's answer, black to move") << 2 << "bl1";
  }
  void viewerDotsAreTheSideToMoves() {
    QFETCH(int, line);
    QFETCH(QString, toMove);
    std::vector<board::Board> boards{board::Board::Initial()};
    for (const std::string& koma : {board::kBlack, board::kWhite}) {
      boards.push_back(boards.back());
      const std::vector<board::CellPoint> moves = board::LegalMoves(boards.back(), *board::ColourOfPiece(koma));
      QVERIFY(!moves.empty());
      QVERIFY(board_test::Drop(boards.back(), moves.back(), koma));
    }
    Window w;
    QVERIFY(w.Painted());
    QFile record(w.dir.filePath("game.chs"));
    QVERIFY(record.open(QIODevice::WriteOnly));
    for (const board::Board& b : boards) record.write((board::WriteHexPairs(b, false) + "\r\n").c_str());
    record.close();
    w.P().mnuHints->trigger();

    records::SideWindowState side;
    side.ExFile = record.fileName();
    records::Form2 viewer(side, *w.form);
    for (int i = 0; i < line; ++i) viewer.Command3_Click();
    window_parts::HostOf(*w.form).ShowBoard();

    const board::Board& shown = boards[static_cast<size_t>(line)];
    const std::string other = toMove == "bl1" ? board::kWhite : board::kBlack;
    const std::vector<board::CellPoint> dotted = board::LegalMoves(shown, *board::ColourOfPiece(toMove.toStdString()));
    const QImage picture = w.Back();
    const QRgb dot = Rgb(mainwindow::kHintDot);
    for (const board::CellPoint cell : dotted) QCOMPARE(Px(picture, Centre(cell)), dot);
    for (const board::CellPoint cell : board::LegalMoves(shown, *board::ColourOfPiece(other))) {
      if (std::find_if(dotted.begin(), dotted.end(), [&](board::CellPoint d) {
            return d.x == cell.x && d.y == cell.y;
          }) != dotted.end()) {
        continue;
      }
      QVERIFY(Px(picture, Centre(cell)) != dot);
    }
  }

  // The pass button, or the end of the game, turns the pass off while it
  // has the keyboard: the focus goes to the board, not to the address box,
  // whose text stays unselected.
  void focusStaysOnTheBoard_data() {
    QTest::addColumn<bool>("pass");
    QTest::newRow("a pass") << true;
    QTest::newRow("a resignation") << false;
  }
  void focusStaysOnTheBoard() {
    QFETCH(bool, pass);
    Window w;
    QVERIFY(w.Painted());
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    QCOMPARE(w.P().Combo1->currentText(), QString("192.0.2.7"));
    w.P().mnuLevel[0]->trigger();
    w.P().Command1->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(w.P().Command1->hasFocus(), 5000);
    if (pass) {
      w.P().Command1->click();
      QCOMPARE(w.State().TeCount, 1);
    } else {
      w.P().mnuToryou->trigger();
      QVERIFY(w.State().GameOver);
    }
    QVERIFY(!w.P().Command1->isEnabled());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.P().BanHwnd));
    QVERIFY(w.P().Combo1->lineEdit()->selectedText().isEmpty());
    QVERIFY(w.WaitForTurn());
  }
};

QTEST_MAIN(NewGameWindowTest)
#include "test_new_game_window.moc"
