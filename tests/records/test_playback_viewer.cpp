// SPDX-License-Identifier: GPL-3.0-or-later
// The playback viewer on its own, over a stand-in for the main window: the
// load and its failures, stepping at both ends, the hide around each redraw,
// the layout, and staying modal across the steps.
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "game/held_position.h"
#include "records/form2.h"

using records::Form2;

namespace {

// What the viewer asks of the main window, recorded; each line it is given
// is read into the board as the main window's game reads it.
struct FakeHost : records::PlaybackHost {
  game::HeldPosition* board = nullptr;
  QWidget* viewer = nullptr;
  QStringList drawn;        // the position text at each position shown
  QList<bool> viewerShown;  // whether the viewer was on screen meanwhile
  int invalidated = 0;
  QStringList boxes;

  void ShowPosition(const std::string& line) override {
    board->Read(line);
    drawn << QString::fromStdString(board->text);
    viewerShown << (viewer != nullptr && viewer->isVisible());
  }
  void InvalidateClient() override { ++invalidated; }
  void MessageBox(const QString& text) override { boxes << text; }
};

QString Line(int i) { return QStringLiteral("line %1").arg(i + 1); }

}  // namespace

class PlaybackViewerTest : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> dir_;
  records::SideWindowState state_;
  game::HeldPosition board_;
  FakeHost host_;

  QString writeRecord(int lines) {
    const QString path = dir_->filePath(QStringLiteral("r%1.chs").arg(lines));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    for (int i = 0; i < lines; ++i) f.write(Line(i).toLatin1() + "\r\n");
    return path;
  }

  std::unique_ptr<Form2> open(const QString& path) {
    state_.ExFile = path;
    auto viewer = std::make_unique<Form2>(state_, host_);
    host_.viewer = viewer.get();
    viewer->show();
    return viewer;
  }

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    state_ = {};
    board_ = {};
    host_ = {};
    host_.board = &board_;
  }

  void loadShowsTheFirstLine() {
    const QString path = writeRecord(3);
    auto viewer = open(path);
    QCOMPARE(viewer->windowTitle(), "PLAY:" + path);
    QCOMPARE(viewer->Label1->text(), QString("1"));
    QCOMPARE(host_.drawn, QStringList{Line(0)});
    QVERIFY(host_.invalidated > 0);
    QCOMPARE(state_.PlayLast, 2);
    QVERIFY(host_.boxes.isEmpty());
  }

  void stepping_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("presses");  // F "<<", P "<", N ">"
    QTest::addColumn<QString>("labels");   // Label1 after each press
    QTest::newRow("one line, every button") << 1 << "NPF" << "111";
    QTest::newRow("past the last line") << 3 << "NNNN" << "2333";
    QTest::newRow("before the first line") << 3 << "PP" << "11";
    QTest::newRow("back and to the first") << 4 << "NNNPF" << "23431";
  }
  void stepping() {
    QFETCH(int, lines);
    QFETCH(QString, presses);
    QFETCH(QString, labels);
    auto viewer = open(writeRecord(lines));
    for (int i = 0; i < presses.size(); ++i) {
      QPushButton* button = presses[i] == 'F'   ? viewer->Command1
                            : presses[i] == 'P' ? viewer->Command2
                                                : viewer->Command3;
      const int invalidatedBefore = host_.invalidated;
      QTest::mouseClick(button, Qt::LeftButton);
      const QString label(labels[i]);
      QCOMPARE(viewer->Label1->text(), label);
      // Every press redraws, also when the line did not change.
      QCOMPARE(host_.drawn.size(), i + 2);
      QCOMPARE(host_.drawn.last(), Line(label.toInt() - 1));
      QCOMPARE(QString::fromStdString(board_.text), Line(label.toInt() - 1));
      QCOMPARE(host_.viewerShown.last(), false);
      QVERIFY(viewer->isVisible());
      QCOMPARE(host_.invalidated, invalidatedBefore + 1);
    }
  }

  void failedLoad_data() {
    QTest::addColumn<int>("lines");  // -1: no file
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << -1 << QString::fromUtf8("ファイルが見つかりません。");
    QTest::newRow("empty") << 0 << QString::fromUtf8("棋譜ファイルが空です。");
    QTest::newRow("302 lines") << 302 << QString::fromUtf8("棋譜が301行を超えています。");
  }
  void failedLoad() {
    QFETCH(int, lines);
    QFETCH(QString, reason);
    const QString path = lines < 0 ? dir_->filePath("none.chs") : writeRecord(lines);
    board_.text = "as it was";
    auto viewer = open(path);
    QCOMPARE(host_.boxes.size(), 1);
    QVERIFY2(host_.boxes[0].startsWith(reason), qPrintable(host_.boxes[0]));
    QVERIFY(host_.boxes[0].contains(path));
    QCOMPARE(viewer->windowTitle(), "PLAY:" + path);
    QCOMPARE(viewer->Label1->text(), QString());
    QCOMPARE(board_.text, std::string("as it was"));
    QVERIFY(host_.drawn.isEmpty());
    QVERIFY(!viewer->Command3->isEnabled());
    // The file is not held open: it can be replaced at once.
    if (lines >= 0) QVERIFY(QFile::remove(path));
  }

  // Bytes that are not Shift_JIS make that line no position, not the file
  // unplayable: it is stepped to like any other line.
  void lineThatIsNotShiftJisIsPlayed() {
    const QString path = dir_->filePath("odd.chs");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("line 1\r\n\x81\x20junk\r\nline 3\r\n");
    f.close();
    auto viewer = open(path);
    QVERIFY(host_.boxes.isEmpty());
    QCOMPARE(state_.PlayLast, 2);
    viewer->Command3_Click();
    QCOMPARE(viewer->Label1->text(), QString("2"));
    QCOMPARE(host_.drawn.last(), QString(QChar::ReplacementCharacter) + " junk");
    viewer->Command3_Click();
    QCOMPARE(host_.drawn.last(), Line(2));
  }

  void threeHundredAndOneLinesLoad() {
    auto viewer = open(writeRecord(301));
    QVERIFY(host_.boxes.isEmpty());
    QCOMPARE(state_.PlayLast, 300);
    for (int i = 0; i < 300; ++i) viewer->Command3_Click();
    QCOMPARE(viewer->Label1->text(), QString("301"));
    QCOMPARE(host_.drawn.last(), Line(300));
  }

  void layoutAndFocus() {
    auto viewer = open(writeRecord(1));
    QCOMPARE(viewer->size(), QSize(186, 63));
    QCOMPARE(viewer->Label1->geometry(), QRect(16, 0, 73, 17));
    QCOMPARE(viewer->Command1->geometry(), QRect(0, 24, 49, 25));
    QCOMPARE(viewer->Command2->geometry(), QRect(64, 24, 49, 25));
    QCOMPARE(viewer->Command3->geometry(), QRect(128, 24, 49, 25));
    QCOMPARE(viewer->Command1->text(), QString("<<"));
    QCOMPARE(viewer->Command2->text(), QString("<"));
    QCOMPARE(viewer->Command3->text(), QString(">"));
    QCOMPARE(viewer->Label1->font().pointSizeF(), 9.0);
    QCOMPARE(viewer->Label1->alignment(), Qt::AlignLeft | Qt::AlignTop);
    QCOMPARE(viewer->focusWidget(), viewer->Command3);
    QCOMPARE(viewer->Command3->nextInFocusChain(), viewer->Command2);
    QCOMPARE(viewer->Command2->nextInFocusChain(), viewer->Command1);
  }

  // Hiding a modal window ends its modal loop; the viewer must stay open
  // and modal until it is closed.
  void staysOpenModallyAcrossSteps() {
    state_.ExFile = writeRecord(3);
    Form2 viewer(state_, host_);
    host_.viewer = &viewer;
    bool shownAfterStep = false;
    bool closedByUs = false;
    QTimer::singleShot(0, &viewer, [&] {
      viewer.Command3->click();
      QTimer::singleShot(0, &viewer, [&] {
        shownAfterStep = viewer.isVisible() && viewer.isModal();
        closedByUs = true;
        viewer.close();
      });
    });
    viewer.exec();
    QVERIFY(closedByUs);
    QVERIFY(shownAfterStep);
    QCOMPARE(viewer.Label1->text(), QString("2"));
    QVERIFY(!viewer.isVisible());
  }
};

QTEST_MAIN(PlaybackViewerTest)
#include "test_playback_viewer.moc"
