// SPDX-License-Identifier: GPL-3.0-or-later
// The record file: the recording switch, one exact line per recorded
// position, saving a copy under a typed name, and failures shown without
// disturbing the move that met them.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "game/game_parts.h"
#include "fakes/peer_position.h"
#include "mainwindow/form1.h"
#include "mainwindow/window_parts.h"
#include "game/turn_exchange.h"
#include "records/file_contents.h"
#include "records/kifu_file.h"

using window_parts::Of;

using records::KifuFile;

namespace {

using recordstest::Contents;

void Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A position as the peer sends it: 64 hex pairs, here all empty but one black stone.
QString PeerPosition(int blackCell) {
  QStringList cells;
  for (int k = 0; k < 64; ++k) cells << (k == blackCell ? "00" : "02");
  return cells.join(',');
}

// The initial position after "bl1" drops on (5, 3) and flips (4, 3), as
// hex pairs in normal order: 191 characters.
QString AfterFirstMove() {
  QStringList cells;
  for (int k = 0; k < 64; ++k) {
    const bool black = k == 27 || k == 28 || k == 29 || k == 36;
    cells << (black ? "00" : k == 35 ? "01" : "02");
  }
  return cells.join(',');
}

// A record file beside a bare KifuFile, with the boxes captured.
struct Bench {
  explicit Bench(const QString& programDir, QStringList* sink = nullptr)
      : boxSink(sink ? sink : &boxes),
        kifu(records::RecordsContext{state.KifuOn,
                                     [&mnuVSave = mnuVSave] {
                                       mnuVSave.setChecked(true);
                                       mnuVSave.setEnabled(false);
                                     },
                                     programDir, [this](const QString& t) { *boxSink << t; }}) {
    mnuVSave.setCheckable(true);
  }
  game::GameState state;
  QAction mnuVSave;
  QStringList boxes;
  QStringList* boxSink;
  QString answer;  // what the player types when asked for the copy's name
  KifuFile kifu;
};

}  // namespace

class KifuFileTest : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> dir_;
  QStringList boxes_;
  QString record() const { return dir_->filePath("ChessAll.chs"); }

  std::unique_ptr<mainwindow::Form1> makeForm() {
    mainwindow::Form1Options o;
    o.programDir = dir_->path();
    o.messageBox = [this](const QString& t) { boxes_ << t; };
    o.inputBox = [](const QString&) { return QString(); };
    auto form = std::make_unique<mainwindow::Form1>(o);
    form->show();
    if (!QTest::qWaitFor([&] { return form->Board().View().Painted(); }, 5000)) return nullptr;
    return form;
  }

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    boxes_.clear();
  }

  // Through the main window's own menu and its record point.
  void recordingSwitchEmptiesAnEarlierRecord() {
    Write(record(), "left by an earlier run\r\n");
    auto form = makeForm();
    QVERIFY(form);

    game::Record(game::PartsOf(form->game()).Context, "before recording");
    QCOMPARE(Contents(record()), QByteArray("left by an earlier run\r\n"));

    Of(*form).mnuVSave->trigger();
    QCOMPARE(form->game().State().KifuOn, true);
    QVERIFY(Of(*form).mnuVSave->isChecked());
    QVERIFY(!Of(*form).mnuVSave->isEnabled());
    QCOMPARE(Contents(record()), QByteArray());

    game::Record(game::PartsOf(form->game()).Context, "first");
    Of(*form).mnuVSave->trigger();  // disabled: recording cannot be restarted
    QCOMPARE(Contents(record()), QByteArray("first\r\n"));
    Of(*form).mnuInit->trigger();  // a new game goes on into the same record
    game::Record(game::PartsOf(form->game()).Context, "second");
    QCOMPARE(Contents(record()), QByteArray("first\r\nsecond\r\n"));
    QVERIFY(boxes_.isEmpty());
  }

  // The window asks for the copy's name before anything is copied, and a
  // cancelled question copies nothing.
  void saveAsAsksTheNameFirst() {
    QStringList prompts;
    mainwindow::Form1Options o;
    o.programDir = dir_->path();
    o.messageBox = [this](const QString& t) { boxes_ << t; };
    o.inputBox = [&prompts](const QString& p) {
      prompts << p;
      return QString();
    };
    mainwindow::Form1 form(o);
    Of(form).mnuVSave->trigger();
    Of(form).mnuSave->trigger();
    QCOMPARE(prompts, QStringList{KifuFile::SaveAsPrompt()});
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{"ChessAll.chs"});
    QVERIFY(boxes_.isEmpty());
  }

  // The two record points of the turn exchange, on the main window itself:
  // M the local "bl1" drop on (5, 3), R a received position, P a local pass.
  void recordPoints_data() {
    QTest::addColumn<QString>("events");
    QTest::addColumn<bool>("recording");
    QTest::newRow("local move") << "M" << true;
    QTest::newRow("received move") << "R" << true;
    QTest::newRow("pass right after a received move") << "RP" << true;
    QTest::newRow("move, reply, pass") << "MRP" << true;
    QTest::newRow("recording off") << "MRP" << false;
  }
  void recordPoints() {
    QFETCH(QString, events);
    QFETCH(bool, recording);
    auto form = makeForm();
    QVERIFY(form);
    if (recording) Of(*form).mnuVSave->trigger();
    QByteArray expected;
    QString last;
    for (int i = 0; i < events.size(); ++i) {
      if (events[i] == 'M') {
        QVERIFY(form->game().PlayStone({5, 3}));
        last = AfterFirstMove();
      } else if (events[i] == 'R') {
        last = PeerPosition(40 + i);
        QVERIFY(fakes::ReceivePosition(game::PartsOf(form->game()).Turns, last, QStringLiteral(" %1").arg(i + 1)));
      } else {
        game::PartsOf(form->game()).Turns.SendBan();  // the board is unchanged, so is its line
      }
      expected += last.toLatin1() + "\r\n";
    }
    if (recording) {
      QCOMPARE(Contents(record()), expected);
    } else {
      QVERIFY(!QFile::exists(record()));
    }
    QVERIFY(boxes_.isEmpty());
  }

  // The record turned into a directory under a running game: the move goes
  // through, and the failure is shown once the move's handling is over.
  void failedAppendLeavesTheMoveAlone() {
    auto form = makeForm();
    QVERIFY(form);
    Of(*form).mnuVSave->trigger();
    QVERIFY(QFile::remove(record()));
    QVERIFY(QDir(dir_->path()).mkdir("ChessAll.chs"));
    QVERIFY(form->game().PlayStone({5, 3}));
    QVERIFY(boxes_.isEmpty());
    QCOMPARE(form->game().State().TeCount, 1);
    QVERIFY(form->windowTitle().contains(QString::fromUtf8("先手")));
    QTRY_COMPARE_WITH_TIMEOUT(boxes_.size(), 1, 5000);
    QVERIFY(boxes_[0].startsWith(QString::fromUtf8("棋譜を記録できませんでした。")));
  }

  void saveAsName_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("written");  // empty: nothing is written
    QTest::newRow("no dot gets .chs") << "game1" << "game1.chs";
    QTest::newRow("own extension kept") << "game1.txt" << "game1.txt";
    QTest::newRow("dot in the directory part") << "dir.x/game1" << "dir.x/game1";
    QTest::newRow("upper-case extension kept") << "GAME.CHS" << "GAME.CHS";
    QTest::newRow("empty or cancelled") << "" << "";
  }
  void saveAsName() {
    QFETCH(QString, answer);
    QFETCH(QString, written);
    QTemporaryDir work;
    QVERIFY(QDir(work.path()).mkdir("dir.x"));
    const QString before = QDir::currentPath();
    QDir::setCurrent(work.path());  // a relative answer is taken from here
    Bench b(dir_->path());
    b.kifu.StartRecording();
    b.kifu.AppendKifu("ChessAll.chs", PeerPosition(5));
    b.answer = answer;
    b.kifu.SaveAs(b.answer);
    QDir::setCurrent(before);

    QCOMPARE(KifuFile::SaveAsPrompt(),
             QString::fromUtf8(
                 "棋譜一時保存デ\uFF0Dタを名前を変えて保存します。\r\n(拡張子は略してください。)"));
    QStringList made = QDir(work.path()).entryList(QDir::Files);
    made += QDir(work.filePath("dir.x")).entryList(QDir::Files);
    if (written.isEmpty()) {
      QVERIFY2(made.isEmpty(), qPrintable(made.join(',')));
    } else {
      QCOMPARE(made.size(), 1);
      QCOMPARE(Contents(work.filePath(written)), Contents(record()));
    }
    QVERIFY(b.boxes.isEmpty());
  }

  void saveAsReplacesAnExistingFile() {
    Bench b(dir_->path());
    b.kifu.StartRecording();
    b.kifu.AppendKifu("ChessAll.chs", PeerPosition(9));
    const QString target = dir_->filePath("kept.chs");
    Write(target, "an older copy that is longer than the record\r\n");
    b.answer = dir_->filePath("kept");
    b.kifu.SaveAs(b.answer);
    QCOMPARE(Contents(target), PeerPosition(9).toLatin1() + "\r\n");
  }

  void saveAsWithNothingToCopyIsReported() {
    Bench b(dir_->path());
    b.answer = dir_->filePath("copy");
    b.kifu.SaveAs(b.answer);
    QCOMPARE(b.boxes.size(), 1);
    QVERIFY(b.boxes[0].startsWith(QString::fromUtf8("棋譜を保存できませんでした。")));
    QVERIFY(b.boxes[0].contains(record()));
    QVERIFY(!QFile::exists(dir_->filePath("copy.chs")));
  }

  // A record beside a program in a directory that is gone: the switch says so
  // at once; an append returns at once and says so after the move.
  void recordFileThatCannotBeWrittenIsReported() {
    Bench b(dir_->filePath("gone"));
    b.kifu.StartRecording();
    QCOMPARE(b.state.KifuOn, true);
    QCOMPARE(b.boxes.size(), 1);
    QVERIFY(b.boxes[0].startsWith(QString::fromUtf8("棋譜ファイルを空にできませんでした。")));

    b.boxes.clear();
    b.kifu.AppendKifu("ChessAll.chs", PeerPosition(1));
    b.kifu.AppendKifu("ChessAll.chs", PeerPosition(2));
    QVERIFY(b.boxes.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(b.boxes.size(), 1, 5000);
    QVERIFY(b.boxes[0].startsWith(QString::fromUtf8("棋譜を記録できませんでした。")));
    QVERIFY(b.boxes[0].contains("gone"));

    // A later move that fails again is shown again.
    b.kifu.AppendKifu("ChessAll.chs", PeerPosition(3));
    QTRY_COMPARE_WITH_TIMEOUT(b.boxes.size(), 2, 5000);
  }

  void pendingReportDiesWithTheRecord() {
    QStringList boxes;
    {
      Bench b(dir_->filePath("gone"), &boxes);
      b.state.KifuOn = true;
      b.kifu.AppendKifu("ChessAll.chs", PeerPosition(1));
    }
    QCoreApplication::processEvents();
    QVERIFY(boxes.isEmpty());  // the queued report went with the record
  }
};

QTEST_MAIN(KifuFileTest)
#include "test_kifu_file.moc"
