// SPDX-License-Identifier: GPL-3.0-or-later
// The board area on its own: which of Qt's mouse and key events reach the
// window, and as what; when a size change and a paint are told; the cell
// under a point.
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>
#include <functional>

#include "mainwindow/board_widget.h"

using mainwindow::BoardKey;
using mainwindow::BoardWidget;

namespace {

const QRect kButton(420, 80, 60, 25);
const QRect kLine(10, 370, 300, 25);

QString KeyName(BoardKey key) {
  switch (key) {
    case BoardKey::Left: return "Left";
    case BoardKey::Up: return "Up";
    case BoardKey::Right: return "Right";
    case BoardKey::Down: return "Down";
    case BoardKey::Drop: return "Drop";
  }
  return {};
}

// A board in a window of its own, with a turned-off button and a text box
// on it as the main window has, writing down what reaches it.
struct Board {
  QWidget top;
  BoardWidget* board = new BoardWidget(&top);
  QPushButton* button = new QPushButton(board);
  QLineEdit* line = new QLineEdit(board);
  mainwindow::StoneMetrics metrics = mainwindow::StoneMetrics::ForStone(40, 40);
  QStringList heard;
  // What a size change does besides being heard; nothing by default.
  std::function<void()> onResize;

  Board() {
    board->setFixedSize(511, 447);
    top.setFixedSize(511, 447);
    button->setGeometry(kButton);
    button->setEnabled(false);
    line->setGeometry(kLine);
    board->SetMetrics(&metrics);
    board->SetInput(Listening());
    top.show();
  }
  mainwindow::BoardInput Listening() {
    mainwindow::BoardInput in;
    auto at = [](const char* what, QPoint p) {
      return QStringLiteral("%1 %2,%3").arg(QLatin1String(what)).arg(p.x()).arg(p.y());
    };
    in.pressed = [this, at](QPoint p) { heard << at("press", p); };
    in.moved = [this, at](QPoint p) { heard << at("move", p); };
    in.released = [this, at](QPoint p) { heard << at("release", p); };
    in.key = [this](BoardKey k) { heard << KeyName(k); };
    in.resized = [this] {
      heard << "resized";
      if (onResize) onResize();
    };
    in.painting = [this] { heard << "painting"; };
    return in;
  }
  void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint p) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent e(type, QPointF(p), QPointF(board->mapToGlobal(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(board, &e);
  }
  bool Focused(QWidget* w) {
    top.activateWindow();
    w->setFocus(Qt::OtherFocusReason);
    return QTest::qWaitFor([w] { return w->hasFocus(); }, 5000);
  }
};

}  // namespace

class BoardWidgetTest : public QObject {
  Q_OBJECT

 private slots:
  // The left button and every move on the area itself, at their points;
  // nothing over a child control, outside the area, or of another button.
  void mouseOnTheAreaItself_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("heard");
    const int press = QEvent::MouseButtonPress, release = QEvent::MouseButtonRelease,
              move = QEvent::MouseMove, twice = QEvent::MouseButtonDblClick;
    const int left = Qt::LeftButton, right = Qt::RightButton, none = Qt::NoButton;
    QTest::newRow("left press") << press << left << QPoint(100, 120) << "press 100,120";
    QTest::newRow("left release") << release << left << QPoint(0, 0) << "release 0,0";
    QTest::newRow("move") << move << none << QPoint(510, 446) << "move 510,446";
    QTest::newRow("move, button held") << move << left << QPoint(3, 4) << "move 3,4";
    QTest::newRow("right press") << press << right << QPoint(100, 120) << "";
    QTest::newRow("right release") << release << right << QPoint(100, 120) << "";
    QTest::newRow("the second press of a double click") << twice << left << QPoint(100, 120) << "";
    QTest::newRow("press on a turned-off button") << press << left << kButton.center() << "";
    QTest::newRow("move over the text box") << move << none << kLine.center() << "";
    QTest::newRow("move outside, button held") << move << left << QPoint(511, 100) << "";
    QTest::newRow("release above") << release << left << QPoint(100, -1) << "";
  }
  void mouseOnTheAreaItself() {
    QFETCH(int, type);
    QFETCH(int, button);
    QFETCH(QPoint, at);
    QFETCH(QString, heard);
    Board b;
    b.heard.clear();
    b.Mouse(static_cast<QEvent::Type>(type), static_cast<Qt::MouseButton>(button), at);
    QCOMPARE(b.heard.filter(QRegularExpression("^(press|move|release)")).join(";"), heard);
  }

  // The arrows move the cursor and Enter, the keypad's Enter and Space drop;
  // with Ctrl, Alt or Meta a key is the menus', and other keys are no one's.
  void keysOnTheBoard_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("heard");
    QTest::newRow("left") << int(Qt::Key_Left) << 0 << "Left";
    QTest::newRow("up") << int(Qt::Key_Up) << 0 << "Up";
    QTest::newRow("right") << int(Qt::Key_Right) << 0 << "Right";
    QTest::newRow("down") << int(Qt::Key_Down) << 0 << "Down";
    QTest::newRow("return") << int(Qt::Key_Return) << 0 << "Drop";
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "Drop";
    QTest::newRow("space") << int(Qt::Key_Space) << 0 << "Drop";
    QTest::newRow("shift and an arrow") << int(Qt::Key_Up) << int(Qt::ShiftModifier) << "Up";
    QTest::newRow("ctrl and an arrow") << int(Qt::Key_Left) << int(Qt::ControlModifier) << "";
    QTest::newRow("alt and space") << int(Qt::Key_Space) << int(Qt::AltModifier) << "";
    QTest::newRow("meta and return") << int(Qt::Key_Return) << int(Qt::MetaModifier) << "";
    QTest::newRow("a letter") << int(Qt::Key_Z) << 0 << "";
  }
  void keysOnTheBoard() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, heard);
    Board b;
    QVERIFY(b.Focused(b.board));
    b.heard.clear();
    QTest::keyClick(b.board, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(b.heard.join(";"), heard);
  }

  // A key the text box leaves unused comes on to the board, which has not
  // the keyboard: it was typed into the box.
  void keysTypedIntoATextBoxStayTheBoxs() {
    Board b;
    QVERIFY(b.Focused(b.line));
    b.heard.clear();
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Return, Qt::Key_Space})
      QTest::keyClick(b.line, key);
    QCOMPARE(b.heard.join(";"), QString());
    QCOMPARE(b.line->text(), QString(" "));
  }

  // Told for a resize and for the window's state; a move of the window
  // from within the handler tells nothing more.
  void sizeChangesAreTold() {
    Board b;
    b.heard.clear();
    b.board->setFixedSize(400, 300);
    QCOMPARE(b.heard.count("resized"), 1);
    b.heard.clear();
    b.onResize = [&b] { b.board->MoveWindow(10, 20, 400, 300 + platform::kNonClientHeight, false); };
    b.board->MoveWindow(10, 20, 400, 300 + platform::kNonClientHeight, false);
    QCOMPARE(b.heard.count("resized"), 1);
    b.onResize = nullptr;
    b.heard.clear();
    b.top.setWindowState(Qt::WindowMinimized);
    QVERIFY(b.heard.contains("resized"));
  }

  // A paint the toolkit asks for lets the window bring the picture up to
  // date first; a copy to the window shows its pixels without one.
  void paintsAskForThePictureCopiesDoNot() {
    Board b;
    QVERIFY(QTest::qWaitForWindowExposed(&b.top));
    b.heard.clear();
    b.board->repaint();
    QCOMPARE(b.heard.count("painting"), 1);
    b.heard.clear();
    QImage red(50, 50, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    b.board->BlitToWindow(red, 5, 5, 50, 50, 0, 0);
    QCOMPARE(b.heard.count("painting"), 0);
    QCOMPARE(b.board->Screen().pixel(30, 30), red.pixel(0, 0));
  }

  // Once the window has let go of the board, nothing reaches it.
  void anEmptyInputHearsNothing() {
    Board b;
    QVERIFY(b.Focused(b.board));
    b.board->SetInput({});
    b.heard.clear();
    b.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(100, 100));
    b.Mouse(QEvent::MouseMove, Qt::LeftButton, QPoint(120, 100));
    b.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(120, 100));
    QTest::keyClick(b.board, Qt::Key_Space);
    b.board->setFixedSize(300, 300);
    b.board->repaint();
    QCOMPARE(b.heard.join(";"), QString());
  }

  // The cells of the stones' measures, and none without them.
  void cellsNeedTheMeasures() {
    Board b;
    const auto cell = b.board->CellAt({70 + 2 * 43 + 1, 10 + 5 * 43 + 42});
    QVERIFY(cell);
    QCOMPARE(cell->x, 2);
    QCOMPARE(cell->y, 5);
    b.board->SetMetrics(nullptr);
    QVERIFY(!b.board->CellAt({70 + 2 * 43 + 1, 10 + 5 * 43 + 42}));
  }
};

QTEST_MAIN(BoardWidgetTest)
#include "test_board_widget.moc"
