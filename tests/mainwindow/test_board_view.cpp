// SPDX-License-Identifier: GPL-3.0-or-later
// The board area with its picture, under a host that is not the main
// window: which press, drag, release and key become a drop on which cell,
// and when the host's refusal is told.
#include <QApplication>
#include <QMouseEvent>
#include <QtTest>

#include "mainwindow/board_view.h"
#include "mainwindow/board_widget.h"

using mainwindow::BoardKey;
using mainwindow::BoardView;
using mainwindow::BoardWidget;

namespace {

// Holds the initial position, writes down the drops and refusals it hears
// and answers each drop with `answer`.
struct Host : mainwindow::BoardHost {
  // Set by Area's constructor before Attach, because RedrawGame goes through it without a null
  // check.
  BoardWidget* area = nullptr;
  board::Board shown = board::Board::Initial();
  bool mayPickUp = true;
  game::Refusal answer = game::Refusal::None;
  // Kept in order of arrival and compared as a whole, so an extra, missing or misplaced call fails
  // a test.
  QStringList heard;

  const board::Board& BoardNow() const override { return shown; }
  bool BoardReady() const override { return true; }
  mainwindow::BoardMarks MenuMarks() override { return {}; }
  std::optional<board::StoneCounts> MenuCounts() override { return std::nullopt; }
  std::optional<analysis::Orientation> MenuSquareNames() override { return std::nullopt; }
  bool AnimatesFlips() const override { return false; }
  board::Colour TrayColour() const override { return board::Colour::Black; }
  bool MayPickUp() const override { return mayPickUp; }
  // Notes the cell before answering, so a refused drop is heard too. `shown` stays as it is even
  // when the drop is accepted, so a later RedrawGame draws the initial position again.
  game::MoveCheck DropOn(board::CellPoint cell) override {
    heard << QStringLiteral("drop %1,%2").arg(cell.x).arg(cell.y);
    return {answer};
  }
  void DropRefused(game::Refusal why) override {
    heard << QStringLiteral("refused %1").arg(static_cast<int>(why));
  }
  void RedrawGame() override {
    area->View().DrawPosition(shown);
    area->View().DrawTrayKoma(board::Colour::Black);
  }
  void RedrawClocks() override {}
};

// The host is declared before the board, so it is destroyed after it and outlives the view
// attached to it.
struct Area {
  Host host;
  BoardWidget board;

  Area() {
    host.area = &board;
    board.setFixedSize(511, 447);
    board.Attach(host);
    // CellCentre and Tray read these measures, so they are loaded before any step is played. The
    // path is relative: the test must run beside the stone pictures.
    board.View().LoadMetrics(QStringLiteral("bl1.bmp"));
    board.show();
  }
  // Half a cell in from the cell's left and top edges, in whole pixels: with a CellW of 43, column
  // 2 gives kBoardLeft + 86 + 21.
  QPoint CellCentre(int x, int y) const {
    const mainwindow::StoneMetrics& m = board.View().Metrics();
    return {mainwindow::kBoardLeft + x * m.CellW + m.CellW / 2,
            mainwindow::kBoardTop + y * m.CellH + m.CellH / 2};
  }
  QPoint Tray() const { return {board.View().Metrics().TrayX + 20, 30}; }
  // Follows Qt's convention: a move names no button of its own but carries the held one, and a
  // release no longer counts its button as held. sendEvent returns after delivery, so what the
  // host heard can be read at once.
  void Mouse(QEvent::Type type, QPoint p) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(p), QPointF(board.mapToGlobal(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&board, &e);
  }
  void Key(Qt::Key key) { QTest::keyClick(&board, key); }
  // Steps such as "press 2,3", "move tray", "release 5,4", "key Right".
  void Do(const QString& step) {
    // A first word other than "key", "press" or "move" is played as a release.
    const QStringList parts = step.split(u' ');
    if (parts[0] == QLatin1String("key")) {
      const QHash<QString, Qt::Key> keys{{"Left", Qt::Key_Left},   {"Right", Qt::Key_Right},
                                         {"Up", Qt::Key_Up},       {"Down", Qt::Key_Down},
                                         {"Drop", Qt::Key_Return}};
      Key(keys.value(parts[1]));
      return;
    }
    const QStringList xy = parts[1].split(u',');
    // For "tray", `xy` has a single part; only the chosen branch is evaluated, so xy[1] is not
    // read then.
    const QPoint p = parts[1] == QLatin1String("tray") ? Tray() : CellCentre(xy[0].toInt(), xy[1].toInt());
    const QEvent::Type type = parts[0] == QLatin1String("press")  ? QEvent::MouseButtonPress
                              : parts[0] == QLatin1String("move") ? QEvent::MouseMove
                                                                  : QEvent::MouseButtonRelease;
    Mouse(type, p);
  }
  // Painted, and with the keyboard, as the main window starts.
  bool Painted() {
    board.activateWindow();
    board.setFocus(Qt::OtherFocusReason);
    // Activation and focus arrive through the event loop, so both they and the first paint are
    // waited for, at most five seconds; false means the time ran out.
    return QTest::qWaitFor([this] { return board.View().Painted() && board.hasFocus(); }, 5000);
  }
};

}  // namespace

class BoardViewTest : public QObject {
  Q_OBJECT

 private slots:
  void gestureDropsOnCell_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("mayPickUp");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("heard");
    const int refused = static_cast<int>(game::Refusal::NotYourTurn);
    const QString refusedText = QStringLiteral("refused %1").arg(refused);
    QTest::newRow("click on a cell") << QStringList{"press 2,3", "release 2,3"} << true << 0
                                     << QStringList{"drop 2,3"};
    QTest::newRow("click refused") << QStringList{"press 2,3", "release 2,3"} << true << refused
                                   << QStringList{"drop 2,3", refusedText};
    QTest::newRow("let go on another cell") << QStringList{"press 2,3", "release 2,4"} << true << 0
                                            << QStringList{};
    // The cells passed on the way leave no trace in `heard`; only the cell of the release is
    // dropped on.
    QTest::newRow("drag from the tray")
        << QStringList{"press tray", "move 4,2", "move 5,4", "release 5,4"} << true << 0
        << QStringList{"drop 5,4"};
    QTest::newRow("drag refused")
        << QStringList{"press tray", "move 5,4", "release 5,4"} << true << refused
        << QStringList{"drop 5,4", refusedText};
    QTest::newRow("tray not to be picked up")
        << QStringList{"press tray", "move 5,4", "release 5,4"} << false << 0 << QStringList{};
    QTest::newRow("drop key before the cursor is seen") << QStringList{"key Drop"} << true << 0
                                                        << QStringList{};
    // The first arrow only brings the cursor into view at 3,3; the second Right takes it to 4,3
    // and Down to 4,4.
    QTest::newRow("cursor moved, then dropped")
        << QStringList{"key Right", "key Right", "key Down", "key Drop"} << true << 0
        << QStringList{"drop 4,4"};
    // The first Up shows the cursor at 3,3, the next three take it to row 0, and the fifth leaves
    // it there.
    QTest::newRow("cursor held at the edge")
        << QStringList{"key Up", "key Up", "key Up", "key Up", "key Up", "key Drop"} << true << 0
        << QStringList{"drop 3,0"};
  }
  void gestureDropsOnCell() {
    QFETCH(QStringList, steps);
    QFETCH(bool, mayPickUp);
    QFETCH(int, answer);
    QFETCH(QStringList, heard);
    // A new area for each row, so no cursor or drag carries over from the row before.
    Area a;
    a.host.mayPickUp = mayPickUp;
    a.host.answer = static_cast<game::Refusal>(answer);
    QVERIFY(a.Painted());
    for (const QString& step : steps) a.Do(step);
    QCOMPARE(a.host.heard, heard);
    // However the gesture ended, refused or not, no drag may be left running.
    QCOMPARE(a.board.Drag().Dragging, false);
  }

  // A refused drag puts the picture back as it was before the stone was
  // picked up.
  void refusedDragLeavesThePictureAsItWas() {
    Area a;
    a.host.answer = game::Refusal::Taken;
    QVERIFY(a.Painted());
    // A deep copy, since the drag goes on drawing into the surface's own image.
    const QImage before = a.board.View().Back().Image().copy();
    for (const char* step : {"press tray", "move 5,4", "move 2,2", "release 2,2"}) a.Do(step);
    // Two null images compare equal, so the first half makes sure there is a picture to compare at
    // all.
    QVERIFY(a.board.View().Back().Image() != QImage() && a.board.View().Back().Image() == before);
  }

  void releasedViewHearsNothing() {
    Area a;
    QVERIFY(a.Painted());
    a.board.View().Release();
    QVERIFY(a.board.View().Released());
    // The steps still work out their points from the view's measures, which must therefore stay
    // readable after Release.
    for (const char* step : {"press 2,3", "release 2,3", "key Right", "key Drop"}) a.Do(step);
    QCOMPARE(a.host.heard, QStringList{});
    for (const auto& s : a.board.View().Renderer().Surfaces) QVERIFY(!s.HasImage());
  }
};

// Creates the QApplication that the widgets need before running the slots.
QTEST_MAIN(BoardViewTest)
#include "test_board_view.moc"
