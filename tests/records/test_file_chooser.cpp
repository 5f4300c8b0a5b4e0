// SPDX-License-Identifier: GPL-3.0-or-later
// The file chooser: its two modes, the linked drive, directory and file
// lists, the name box that only takes a clicked name, and the path it hands on.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "records/form3.h"
#include "records/form4.h"

using records::Form3;

namespace {

// Runs the Form3 chooser on a temporary directory of small known files, which Touch creates, and
// checks what it shows and what it leaves in the shared SideWindowState. init makes that directory
// the working directory before a test calls open, because the lists start there. A change of drive
// moves the directory list, which moves the file list; a clicked name becomes ChosenFile, and the
// buttons turn it into FileN for the memo pad or ExFile for playback. Messages and dialogs go to
// the callbacks from host, which only record them.
void Touch(const QString& path) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write("x\r\n");
}

}  // namespace

class FileChooserTest : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> dir_;
  QString startDir_;
  // Each chooser works on this one object, so a name chosen in one is still there for the next
  // within the same test.
  records::SideWindowState state_;
  QStringList boxes_;
  QList<QString> memoOpened_;  // FileN of each memo pad shown
  QList<bool> chooserShownWithMemo_;
  // Does not own the chooser; the test's unique_ptr does. It lets the dialog callback look at the
  // chooser, and cleanup clears it because the chooser is gone by then.
  Form3* chooser_ = nullptr;

  // Stands in for the owner of the side windows. A question is answered with an empty string, and
  // a dialog is recorded but not run, so the chooser carries on at once as if it had been closed.
  records::SideWindowHost host() {
    return {[this](const QString& t) { boxes_ << t; }, [](const QString&) { return QString(); },
            [this](QDialog& dialog) {
              auto* memo = dynamic_cast<records::Form4*>(&dialog);
              // A failure here returns from the lambda only, so a wrong dialog also leaves
              // memoOpened_ empty.
              QVERIFY(memo != nullptr);
              // Read at the moment the dialog is handed over, which shows that FileN was set
              // before and not after.
              memoOpened_ << state_.FileN;
              chooserShownWithMemo_ << (chooser_ != nullptr && chooser_->isVisible());
            }};
  }

  // Mode 0 picks a file for editing, mode 1 a record for playback. chooser_ is set before anything
  // can call back into host.
  std::unique_ptr<Form3> open(int mode) {
    auto chooser = std::make_unique<Form3>(mode, state_, host());
    chooser_ = chooser.get();
    chooser->show();
    return chooser;
  }

  QString sub(const QString& name) const { return dir_->filePath(name); }

 private slots:
  void initTestCase() { startDir_ = QDir::currentPath(); }
  void init() {
    // Replacing the old QTemporaryDir deletes its directory from disk; cleanup has already moved
    // the process out of it.
    dir_ = std::make_unique<QTemporaryDir>();
    // A.TXT tests matching without regard to case, and notes.md fits neither kind of file.
    for (const char* name : {"b.txt", "A.TXT", "game.chs", "notes.md"}) Touch(sub(name));
    QVERIFY(QDir(dir_->path()).mkdir("inner"));
    Touch(sub("inner/deep.txt"));
    QDir::setCurrent(dir_->path());  // the lists start at the working directory
    // All slots share one object, so what the last test chose and recorded has to go.
    state_ = {};
    boxes_.clear();
    memoOpened_.clear();
    chooserShownWithMemo_.clear();
  }
  void cleanup() {
    chooser_ = nullptr;
    QDir::setCurrent(startDir_);
  }

  void fullPath_data() {
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("directory") << "/home/user" << "a.txt" << "/home/user/a.txt";
    // Simply joining with a separator would give "//a.txt" here.
    QTest::newRow("root gets no second separator") << "/" << "a.txt" << "/a.txt";
    QTest::newRow("mount point") << "/media/usb" << "g.chs" << "/media/usb/g.chs";
  }
  void fullPath() {
    QFETCH(QString, dir);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(Form3::FullPath(dir, name), path);
  }

  // Each line has the form of /proc/mounts: device, mount point, type, options and two numbers.
  // "/" comes first in every result, even when no line names it.
  void driveRoots_data() {
    QTest::addColumn<QString>("mounts");
    QTest::addColumn<QStringList>("roots");
    QTest::newRow("pseudo file systems left out")
        << "sysfs /sys sysfs rw 0 0\nproc /proc proc rw 0 0\n/dev/sda1 / ext4 rw 0 0\n"
           "devpts /dev/pts devpts rw 0 0\ncgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
           "/dev/sda2 /home ext4 rw 0 0\n"
        << QStringList{"/", "/home"};
    QTest::newRow("removable, network and tmp kept")
        << "overlay / overlay rw 0 0\n/dev/sdb1 /media/usb vfat rw 0 0\n"
           "srv:/x /mnt/nfs nfs4 rw 0 0\ntmpfs /tmp tmpfs rw 0 0\n"
        << QStringList{"/", "/media/usb", "/mnt/nfs", "/tmp"};
    // The place counts as well as the type: tmpfs is kept at /tmp above but left out below /dev
    // and /sys.
    QTest::newRow("system trees left out")
        << "tmpfs /dev/shm tmpfs rw 0 0\nmqueue /dev/mqueue mqueue rw 0 0\n"
           "tmpfs /sys/fs/x tmpfs rw 0 0\n"
        << QStringList{"/"};
    // The table writes a blank as \040, its octal code, which has to be decoded before the path
    // can be used.
    QTest::newRow("escaped blank, duplicates once")
        << "/dev/sdc1 /media/my\\040disk ext4 rw 0 0\n/dev/sdc1 /media/my\\040disk ext4 rw 0 0\n"
        << QStringList{"/", "/media/my disk"};
    QTest::newRow("nothing readable") << "" << QStringList{"/"};
  }
  void driveRoots() {
    QFETCH(QString, mounts);
    QFETCH(QStringList, roots);
    QCOMPARE(records::DriveRoots(mounts), roots);
  }

  void driveOf_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("drive");
    QTest::newRow("inside a mount") << "/home/u/x" << "/home";
    QTest::newRow("the mount itself") << "/home" << "/home";
    // A mount matches whole path components, not just leading characters.
    QTest::newRow("name that only starts alike") << "/homework" << "/";
    // "/", "/home" and "/home/u/usb" all contain this path; the longest one wins.
    QTest::newRow("nested mount wins") << "/home/u/usb/y" << "/home/u/usb";
  }
  void driveOf() {
    QFETCH(QString, path);
    QFETCH(QString, drive);
    QCOMPARE(records::DriveOf(path, {"/", "/home", "/home/u/usb"}), drive);
  }

  void editModeListsTextFiles() {
    auto chooser = open(0);
    QCOMPARE(chooser->windowTitle(), QString::fromUtf8("開く"));
    QVERIFY(chooser->Command1->isVisible());
    QVERIFY(!chooser->Command2->isVisible());
    QVERIFY(chooser->Option1->isChecked());
    QVERIFY(chooser->Option1->isEnabled() && chooser->Option2->isEnabled());
    QCOMPARE(chooser->Dir1->Path(), dir_->path());
    QCOMPARE(chooser->File1->FileNames(), (QStringList{"A.TXT", "b.txt"}));
    QTest::mouseClick(chooser->Option2, Qt::LeftButton);
    QCOMPARE(chooser->File1->Pattern(), QString("*.chs"));
    QCOMPARE(chooser->File1->FileNames(), QStringList{"game.chs"});
    QTest::mouseClick(chooser->Option1, Qt::LeftButton);
    QCOMPARE(chooser->File1->FileNames(), (QStringList{"A.TXT", "b.txt"}));
  }

  void playbackModeListsRecordsOnly() {
    auto chooser = open(1);
    QVERIFY(!chooser->Command1->isVisible());
    QVERIFY(chooser->Command2->isVisible());
    QVERIFY(!chooser->Option1->isEnabled() && !chooser->Option2->isEnabled());
    // With both options off and disabled, the user cannot switch the list away from *.chs.
    QVERIFY(!chooser->Option1->isChecked() && !chooser->Option2->isChecked());
    QCOMPARE(chooser->File1->FileNames(), QStringList{"game.chs"});
  }

  void layoutAndTabOrder() {
    auto chooser = open(0);
    QCOMPARE(chooser->size(), QSize(509, 273));
    QCOMPARE(chooser->Label1->geometry(), QRect(8, 12, 89, 17));
    QCOMPARE(chooser->Text1->geometry(), QRect(104, 8, 305, 18));
    QCOMPARE(chooser->Command1->geometry(), QRect(432, 8, 65, 18));
    // Takes the same place as Command1. Only one of the two is visible in either mode, so they do
    // not collide.
    QCOMPARE(chooser->Command2->geometry(), QRect(432, 8, 65, 17));
    QCOMPARE(chooser->Drive1->geometry(), QRect(8, 48, 217, 20));
    QCOMPARE(chooser->Option1->geometry(), QRect(256, 48, 49, 25));
    QCOMPARE(chooser->Option2->geometry(), QRect(312, 40, 65, 41));
    QCOMPARE(chooser->Dir1->geometry(), QRect(8, 80, 217, 174));
    QCOMPARE(chooser->File1->geometry(), QRect(240, 88, 241, 162));
    QCOMPARE(chooser->Command1->text(), QString::fromUtf8("開\u3000く"));
    QCOMPARE(chooser->Command2->text(), QString::fromUtf8("実\u3000行"));
    QCOMPARE(chooser->Label1->text(), QString::fromUtf8("ファイル名(&N):"));
    QCOMPARE(chooser->Label1->buddy(), chooser->Text1);
    QCOMPARE(chooser->Label1->alignment(), Qt::AlignRight | Qt::AlignTop);
    QCOMPARE(chooser->Text1->toolTip(), QString::fromUtf8("ファイル名の手動変更はできません。"));
    // focusWidget names the child that has or would get the focus, so the check holds even if the
    // window is not active.
    QCOMPARE(chooser->focusWidget(), chooser->Text1);
    const QList<QWidget*> order = {chooser->Text1,    chooser->Drive1,   chooser->Dir1,
                                   chooser->File1,    chooser->Command1, chooser->Command2,
                                   chooser->Option1,  chooser->Option2};
    QList<QWidget*> chain;
    QWidget* w = chooser->Text1;
    // The focus chain is a ring that also passes through inner widgets such as viewports. Only the
    // listed controls are kept, and the walk ends when it is back at Text1.
    do {
      if (order.contains(w)) chain << w;
      w = w->nextInFocusChain();
    } while (w != chooser->Text1);
    QCOMPARE(chain, order);
  }

  void directoryListShowsParentsAndSubdirectories() {
    auto chooser = open(0);
    const QStringList parts = dir_->path().split('/', Qt::SkipEmptyParts);
    QListWidget* list = chooser->Dir1;
    // For /tmp/abc the parts are "tmp" and "abc", so the list has 2 + 2 = 4 rows.
    QCOMPARE(list->count(), parts.size() + 2);  // "/", each part, "inner"
    QCOMPARE(list->item(0)->data(Qt::UserRole).toString(), QString("/"));
    QCOMPARE(list->currentItem()->data(Qt::UserRole).toString(), dir_->path());
    // The text is indented for display, hence trimmed; the full path is kept under Qt::UserRole.
    QCOMPARE(list->item(list->count() - 1)->text().trimmed(), QString("inner"));

    // Emitted directly because whether one click or two activates an item depends on the desktop's
    // style.
    emit list->itemActivated(list->item(list->count() - 1));
    QCOMPARE(chooser->Dir1->Path(), sub("inner"));
    QCOMPARE(chooser->File1->Path(), sub("inner"));
    QCOMPARE(chooser->File1->FileNames(), QStringList{"deep.txt"});
    // inner has no subdirectories, so it is now the last row and its parent the one before.
    emit list->itemActivated(list->item(list->count() - 2));  // back to the parent
    QCOMPARE(chooser->Dir1->Path(), dir_->path());
  }

  void missingDirectoryLeavesTheListAsItWas() {
    auto chooser = open(0);
    QString error;
    QVERIFY(!chooser->Dir1->SetPath(sub("gone"), &error));
    QVERIFY(error.contains(sub("gone")));
    QCOMPARE(chooser->Dir1->Path(), dir_->path());
  }

  void unreadableDriveIsReportedAndUndone() {
    auto chooser = open(0);
    const int shown = chooser->Drive1->currentIndex();
    // A path that does not exist acts as a drive that has since been removed.
    chooser->Drive1->addItem(sub("unplugged"));
    chooser->Drive1->setCurrentIndex(chooser->Drive1->count() - 1);
    // Going back to the earlier drive changes the index once more, and that must not bring a
    // second message.
    QCOMPARE(boxes_.size(), 1);
    QVERIFY(boxes_[0].contains(sub("unplugged")));
    QCOMPARE(chooser->Drive1->currentIndex(), shown);
    QCOMPARE(chooser->Dir1->Path(), dir_->path());
  }

  void driveChangeMovesTheDirectoryList() {
    auto chooser = open(0);
    // Any directory can act as a drive here, which gives the test one whose contents it knows.
    chooser->Drive1->addItem(sub("inner"));
    chooser->Drive1->setCurrentIndex(chooser->Drive1->count() - 1);
    QCOMPARE(chooser->Dir1->Path(), sub("inner"));
    QCOMPARE(chooser->File1->FileNames(), QStringList{"deep.txt"});
    chooser->Drive1->setCurrentIndex(chooser->Drive1->findText("/"));
    QCOMPARE(chooser->Dir1->Path(), QString("/"));
    QCOMPARE(chooser->File1->Path(), QString("/"));
    QVERIFY(boxes_.isEmpty());
  }

  void nameBoxTakesOnlyTheClickedName() {
    {
      auto chooser = open(0);
      // Typing puts ChosenFile back into the box, and no name has been chosen yet.
      QTest::keyClicks(chooser->Text1, "typed");
      QCOMPARE(chooser->Text1->text(), QString());
      QListWidgetItem* b = chooser->File1->findItems("b.txt", Qt::MatchExactly).value(0);
      QVERIFY(b != nullptr);
      // The viewport receives an item view's mouse events, and visualItemRect is given in its
      // coordinates.
      QTest::mouseClick(chooser->File1->viewport(), Qt::LeftButton, {},
                        chooser->File1->visualItemRect(b).center());
      QCOMPARE(state_.ChosenFile, QString("b.txt"));
      QCOMPARE(chooser->Text1->text(), QString("b.txt"));
      QTest::keyClicks(chooser->Text1, "x");
      QCOMPARE(chooser->Text1->text(), QString("b.txt"));
    }
    // A fresh chooser starts empty, and typing brings back the earlier name.
    auto chooser = open(0);
    QCOMPARE(chooser->Text1->text(), QString());
    QTest::keyClicks(chooser->Text1, "z");
    QCOMPARE(chooser->Text1->text(), QString("b.txt"));
  }

  void openWithoutANameAsksForOne() {
    auto chooser = open(0);
    QTest::mouseClick(chooser->Command1, Qt::LeftButton);
    QCOMPARE(boxes_, QStringList{QString::fromUtf8("ファイルを指定してください。")});
    QVERIFY(memoOpened_.isEmpty());
    QVERIFY(chooser->isVisible());
  }

  void openHandsTheFileToTheMemoPad() {
    auto chooser = open(0);
    chooser->File1_Click("b.txt");
    QTest::mouseClick(chooser->Command1, Qt::LeftButton);
    QCOMPARE(memoOpened_, QList<QString>{sub("b.txt")});
    QCOMPARE(chooserShownWithMemo_, QList<bool>{false});  // the memo pad closed the chooser
    QVERIFY(!chooser->isVisible());
    QCOMPARE(state_.FileN, sub("b.txt"));
  }

  // The path is put together when Command1 is pressed, from the directory shown then. inner holds
  // no b.txt, so this also shows that the file need not exist.
  void clickedNameIsTakenInTheNewDirectory() {
    auto chooser = open(0);
    chooser->File1_Click("b.txt");
    QString error;
    QVERIFY(chooser->Dir1->SetPath(sub("inner"), &error));
    chooser->Command1_Click();
    QCOMPARE(memoOpened_, QList<QString>{sub("inner/b.txt")});
  }

  void runNamesTheRecordForPlayback_data() {
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("name");  // empty: none clicked
    QTest::addColumn<QString>("exFile");
    // %1 stands for the temporary directory, which init creates only after this function has run.
    QTest::newRow("record in the list's directory") << "" << "game.chs" << "%1/game.chs";
    QTest::newRow("record at the root") << "/" << "x.chs" << "/x.chs";
    // Running without a name clears ExFile instead of keeping "earlier.chs".
    QTest::newRow("no name") << "" << "" << "";
  }
  void runNamesTheRecordForPlayback() {
    QFETCH(QString, dir);
    QFETCH(QString, name);
    QFETCH(QString, exFile);
    state_.ExFile = "earlier.chs";
    auto chooser = open(1);
    QString error;
    if (!dir.isEmpty()) QVERIFY(chooser->Dir1->SetPath(dir, &error));
    if (!name.isEmpty()) chooser->File1_Click(name);
    QTest::mouseClick(chooser->Command2, Qt::LeftButton);
    // An expected path without %1 passes through arg unchanged; Qt merely logs a warning.
    QCOMPARE(state_.ExFile, exFile.arg(dir_->path()));
    QVERIFY(!chooser->isVisible());
  }

  // A click alone does not commit the record: ExFile changes when Command2 is pressed, so closing
  // the window works as a cancel.
  void closeBoxKeepsTheEarlierRecord() {
    state_.ExFile = "earlier.chs";
    auto chooser = open(1);
    chooser->File1_Click("game.chs");
    chooser->close();
    QCOMPARE(state_.ExFile, QString("earlier.chs"));
  }
};

// Widgets need a full QApplication, unlike the tests that use QTEST_GUILESS_MAIN.
QTEST_MAIN(FileChooserTest)
#include "test_file_chooser.moc"
