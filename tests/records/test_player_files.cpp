// SPDX-License-Identifier: GPL-3.0-or-later
// Where the player's own files are: beside a program whose directory can be
// written, in the player's data and configuration directories when it cannot.
//
// The table decides writability by a stand-in check, so that it means the
// same as root (CI) and as a user. The real check is measured against a real
// write, and an installed copy is played from a directory on a read-only file
// system, which root cannot write either: in_readonly_dir.sh mounts one and
// names it in MYORUTO_READONLY_DIR.
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "game/game_parts.h"
#include "mainwindow/form1.h"
#include "mainwindow/window_parts.h"
#include "net/connection.h"
#include "game/turn_exchange.h"
#include "platform/player_files.h"
#include "records/file_contents.h"
#include "records/form3.h"
#include "records/kifu_file.h"

using window_parts::Of;

namespace {

using recordstest::Contents;

bool Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QString DataDir() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }
QString ConfigDir() {
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

// Whether a file can really be made in `dir` right now.
bool CanCreateIn(const QString& dir) {
  const QString probe = QDir(dir).filePath("probe");
  QFile f(probe);
  const bool made = f.open(QIODevice::WriteOnly);
  f.close();
  if (made) QFile::remove(probe);
  return made;
}

// A record file as the window makes it: the recording item is checked and
// then disabled once recording starts; boxes are kept, and every name the
// player types is `name`.
struct Recorder {
  game::GameState state;
  QAction mnuVSave;
  QStringList boxes;
  QString name;
  records::KifuFile kifu;
  Recorder(const QString& programDir, const QString& typed, const platform::ReadOnlyCheck& readOnly)
      : name(typed),
        kifu(records::RecordsContext{state.KifuOn,
                                     [this] {
                                       mnuVSave.setChecked(true);
                                       mnuVSave.setEnabled(false);
                                     },
                                     programDir, [this](const QString& t) { boxes << t; }},
             readOnly) {
    mnuVSave.setCheckable(true);
  }
};

}  // namespace

class PlayerFilesTest : public QObject {
  Q_OBJECT
  QTemporaryDir home_;
  QString workingDir_;
  QStringList boxes_;
  QStringList chooserDirs_;  // where each chooser shown started

  std::unique_ptr<mainwindow::Form1> makeForm(const QString& programDir) {
    mainwindow::Form1Options o;
    o.programDir = programDir;
    o.messageBox = [this](const QString& t) { boxes_ << t; };
    o.inputBox = [](const QString&) { return QStringLiteral("kept"); };
    o.showModal = [this](QDialog& d) {
      if (auto* chooser = dynamic_cast<records::Form3*>(&d)) chooserDirs_ << chooser->Dir1->Path();
    };
    auto form = std::make_unique<mainwindow::Form1>(o);
    form->show();
    if (!QTest::qWaitFor([&] { return form->Board().View().Painted(); }, 5000)) return nullptr;
    return form;
  }

 private slots:
  void initTestCase() {
    QVERIFY(home_.isValid());
    // The player's directories of this test, not of whoever runs it.
    qputenv("HOME", home_.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(DataDir().startsWith(home_.path()));
    QVERIFY(ConfigDir().startsWith(home_.path()));
    workingDir_ = QDir::currentPath();
  }

  void init() {
    QDir(DataDir()).removeRecursively();
    QDir(ConfigDir()).removeRecursively();
    boxes_.clear();
    chooserDirs_.clear();
  }

  void cleanup() { QDir::setCurrent(workingDir_); }

  void locations_data() {
    QTest::addColumn<bool>("programReadOnly");
    QTest::addColumn<bool>("ownList");  // a Shogi.txt in the configuration directory
    QTest::addColumn<QString>("recordIn");  // program, data
    QTest::addColumn<QString>("listFrom");  // program, config
    QTest::addColumn<QString>("startIn");   // working, data
    QTest::newRow("writable, no list of the player's") << false << false << "program"
                                                       << "program" << "working";
    QTest::newRow("writable, a list of the player's is ignored")
        << false << true << "program" << "program" << "working";
    QTest::newRow("read-only, no list of the player's") << true << false << "data"
                                                        << "program" << "data";
    QTest::newRow("read-only, the player's list") << true << true << "data" << "config"
                                                  << "data";
  }
  void locations() {
    QFETCH(bool, programReadOnly);
    QFETCH(bool, ownList);
    QFETCH(QString, recordIn);
    QFETCH(QString, listFrom);
    QFETCH(QString, startIn);
    QTemporaryDir program;
    QTemporaryDir working;
    QVERIFY(Write(program.filePath("Shogi.txt"), "10.0.0.1\r\n10.0.0.3\r\n"));
    if (ownList) {
      QVERIFY(QDir().mkpath(ConfigDir()));
      QVERIFY(Write(QDir(ConfigDir()).filePath("Shogi.txt"), "10.0.0.2\r\n"));
    }
    QStringList asked;
    const platform::ReadOnlyCheck readOnly = [&](const QString& dir) {
      asked << dir;
      return programReadOnly;
    };
    const QString dirOf[] = {program.path(), DataDir()};
    const QString recordDir = dirOf[recordIn == "data"];
    const QString record = QDir(recordDir).filePath("ChessAll.chs");

    const platform::PlayerFiles files = platform::LocatePlayerFiles(program.path(), readOnly);
    QCOMPARE(asked, QStringList{program.path()});
    QCOMPARE(files.besideProgram, !programReadOnly);
    QCOMPARE(files.recordDir, recordDir);
    QCOMPARE(files.serverList,
             QDir(listFrom == "config" ? ConfigDir() : program.path()).filePath("Shogi.txt"));
    QCOMPARE(files.startDir, startIn == "data" ? DataDir() : QString());
    QVERIFY(!QFileInfo::exists(DataDir()));  // finding the place makes nothing

    // The record: switched on, a line appended, a copy under a typed name
    // relative to where the chooser starts.
    Recorder recorder(program.path(), QStringLiteral("kept"), readOnly);
    records::KifuFile& kifu = recorder.kifu;
    const QStringList& boxes = recorder.boxes;
    QCOMPARE(kifu.Files().recordDir, recordDir);
    QDir::setCurrent(working.path());
    kifu.StartRecording();
    kifu.AppendKifu("ChessAll.chs", "line one");
    kifu.SaveAs(recorder.name);
    QDir::setCurrent(workingDir_);
    QCOMPARE(Contents(record), QByteArray("line one\r\n"));
    const QString copyDir = startIn == "data" ? DataDir() : working.path();
    QCOMPARE(Contents(QDir(copyDir).filePath("kept.chs")), QByteArray("line one\r\n"));
    const QString other = dirOf[recordIn != "data"];
    QVERIFY(!QFileInfo::exists(QDir(other).filePath("ChessAll.chs")));
    QCoreApplication::processEvents();
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join('\n')));

    // The chooser starts where the record is (or, beside the program, in the
    // working directory, as always).
    records::SideWindowState side;
    records::SideWindowHost host{[](const QString&) {}, [](const QString&) { return QString(); },
                                 [](QDialog&) {}};
    QDir::setCurrent(working.path());
    records::Form3 chooser(1, side, host, nullptr, kifu.Files().startDir);
    QDir::setCurrent(workingDir_);
    QCOMPARE(chooser.Dir1->Path(), startIn == "data" ? DataDir() : working.path());

    // The server list, read by the main window's own connection.
    auto form = makeForm(program.path());
    QVERIFY(form);
    Of(*form).Combo1->clear();
    form->game().ShowServerList(program.path(), readOnly);
    const QStringList expected = listFrom == "config" ? QStringList{"10.0.0.2"}
                                                      : QStringList{"10.0.0.1", "10.0.0.3"};
    QStringList items;
    for (int i = 0; i < Of(*form).Combo1->count(); ++i) items << Of(*form).Combo1->itemText(i);
    QCOMPARE(items, expected);
    QCOMPARE(Of(*form).Combo1->currentText(), expected[0]);
  }

  // The data directory is made when the record first needs it, also when it
  // was removed under a running game.
  void dataDirectoryMadeOnFirstUse() {
    QTemporaryDir program;
    Recorder recorder(program.path(), QString(), [](const QString&) { return true; });
    records::KifuFile& kifu = recorder.kifu;
    const QStringList& boxes = recorder.boxes;
    QVERIFY(!QFileInfo::exists(DataDir()));
    kifu.StartRecording();
    QVERIFY(QFileInfo(DataDir()).isDir());
    QVERIFY(QDir(DataDir()).removeRecursively());
    kifu.AppendKifu("ChessAll.chs", "after the removal");
    QCOMPARE(Contents(QDir(DataDir()).filePath("ChessAll.chs")), QByteArray("after the removal\r\n"));
    QCoreApplication::processEvents();
    QVERIFY(boxes.isEmpty());
  }

  // Opening the chooser before anything was recorded makes the data
  // directory and starts there; one that cannot be made leaves the chooser
  // in the working directory.
  void chooserStartDirectory_data() {
    QTest::addColumn<bool>("canBeMade");
    QTest::newRow("missing") << true;
    QTest::newRow("under a file") << false;
  }
  void chooserStartDirectory() {
    QFETCH(bool, canBeMade);
    QTemporaryDir working;
    QVERIFY(Write(working.filePath("a file"), "x"));
    const QString start = canBeMade ? DataDir() : working.filePath("a file/records");
    records::SideWindowState side;
    records::SideWindowHost host{[](const QString&) {}, [](const QString&) { return QString(); },
                                 [](QDialog&) {}};
    QDir::setCurrent(working.path());
    records::Form3 chooser(0, side, host, nullptr, start);
    QDir::setCurrent(workingDir_);
    QCOMPARE(chooser.Dir1->Path(), canBeMade ? DataDir() : working.path());
    QCOMPARE(QFileInfo(start).isDir(), canBeMade);
  }

  // The real check against a real write, as whoever runs the test.
  void readOnlyCheck_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("an ordinary directory") << "plain";
    QTest::newRow("mode 0555") << "0555";
    QTest::newRow("a read-only file system") << "mount";
    QTest::newRow("a directory that is not there") << "missing";
  }
  void readOnlyCheck() {
    QFETCH(QString, kind);
    QTemporaryDir scratch;
    QString dir = scratch.path();
    if (kind == "0555") {
      QVERIFY(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                             QFile::ExeGroup | QFile::ReadOther |
                                             QFile::ExeOther));
    } else if (kind == "mount") {
      dir = qEnvironmentVariable("MYORUTO_READONLY_DIR");
      if (dir.isEmpty()) QSKIP("run through in_readonly_dir.sh for a read-only file system");
    } else if (kind == "missing") {
      dir = scratch.filePath("gone");
    }
    const bool readOnly = platform::DirectoryReadOnly(dir);
    if (kind == "missing") {
      QVERIFY(!readOnly);  // not an installation: the failure to write shows as before
    } else {
      // Root writes a 0555 directory, so there the answer follows who runs.
      QCOMPARE(readOnly, !CanCreateIn(dir));
      if (kind == "mount") QVERIFY(readOnly);
      if (kind == "plain") QVERIFY(!readOnly);
    }
    QFile::setPermissions(scratch.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  // An installed copy played through its own menus, the program's directory
  // on a read-only file system: nothing is written there, the record goes to
  // the data directory, the player's server list wins, and every chooser
  // starts beside the record.
  void installedCopy() {
    const QString installed = qEnvironmentVariable("MYORUTO_READONLY_DIR");
    if (installed.isEmpty()) QSKIP("run through in_readonly_dir.sh for a read-only file system");
    QCOMPARE(Contents(QDir(installed).filePath("Shogi.txt")), QByteArray("10.0.0.1\r\n"));
    QVERIFY(QDir().mkpath(ConfigDir()));
    QVERIFY(Write(QDir(ConfigDir()).filePath("Shogi.txt"), "10.0.0.2\r\n"));

    auto form = makeForm(installed);
    QVERIFY(form);
    QCOMPARE(Of(*form).Combo1->currentText(), QString("10.0.0.2"));
    Of(*form).mnuVSave->trigger();
    QVERIFY(form->game().PlayStone({5, 3}));
    const QByteArray line = Contents(QDir(DataDir()).filePath("ChessAll.chs"));
    QCOMPARE(line.size(), 191 + 2);
    Of(*form).mnuSave->trigger();
    QCOMPARE(Contents(QDir(DataDir()).filePath("kept.chs")), line);
    Of(*form).nmuFileOpen->trigger();
    Of(*form).mnuPlay->trigger();
    Of(*form).mnuExport->trigger();
    QCOMPARE(chooserDirs_, (QStringList{DataDir(), DataDir(), DataDir()}));
    QCoreApplication::processEvents();
    QVERIFY2(boxes_.isEmpty(), qPrintable(boxes_.join('\n')));
    QCOMPARE(QDir(installed).entryList(QDir::Files), QStringList{"Shogi.txt"});
  }
};

QTEST_MAIN(PlayerFilesTest)
#include "test_player_files.moc"
