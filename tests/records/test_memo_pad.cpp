// SPDX-License-Identifier: GPL-3.0-or-later
// The memo pad: files in and out byte for byte, the caption, the two saves
// and the rename rule, files that cannot be read or written, and closing
// with and without unsaved changes.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include "records/file_contents.h"
#include "records/form4.h"

using records::Form4;

namespace {

// "将棋メモ帳" and a halfwidth ｱ in Shift_JIS.
const QByteArray kJapanese("\x8f\xab\x8a\xfb\x83\x81\x83\x82\x92\xa0\xb1");

using recordstest::Contents;

// WriteOnly truncates, so the file holds exactly these bytes afterwards. Without the Text flag no
// line end is translated, and a CR LF in a test table reaches the disk as it stands.
void Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

}  // namespace

// Drives one Form4 through the callbacks it is given instead of real dialogs. A test writes a
// file, opens it, sets the answers the callbacks will return, triggers a menu item, and then
// compares the bytes on disk with what the callbacks recorded. Answers must be set before the
// trigger, because the callbacks read them while it runs.
class MemoPadTest : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> dir_;
  QString startDir_;
  // Shared with the open memo pad: a test that changes FileN after opening redirects the next
  // plain save, and a rename shows up here.
  records::SideWindowState state_;
  QStringList boxes_;
  QStringList prompts_;
  // The reply to every name prompt. Left empty, it stands for a cancelled prompt.
  QString answer_;
  int chooserClosed_ = 0;
  QStringList questions_;
  QList<QMessageBox::StandardButtons> questionButtons_;
  // NoButton is for tests that expect no question; a test that expects one sets a real button
  // first.
  QMessageBox::StandardButton questionAnswer_ = QMessageBox::NoButton;

  // FileN must be set before the form is built, since it names the file to load. The callbacks
  // capture this object and the form uses state_, so the returned form has to be gone before the
  // test object is.
  std::unique_ptr<Form4> open(const QString& path) {
    state_.FileN = path;
    records::SideWindowHost host{[this](const QString& t) { boxes_ << t; },
                                 [this](const QString& p) {
                                   prompts_ << p;
                                   return answer_;
                                 },
                                 [](QDialog&) {},
                                 [this](const QString& text, QMessageBox::StandardButtons buttons) {
                                   questions_ << text;
                                   questionButtons_ << buttons;
                                   return questionAnswer_;
                                 }};
    auto memo = std::make_unique<Form4>(state_, host, [this] { ++chooserClosed_; });
    memo->show();
    return memo;
  }
  QString path(const QString& name) const { return dir_->filePath(name); }

 private slots:
  // Runs once, ahead of the first init(), while the current directory is still the one the program
  // was started in.
  void initTestCase() { startDir_ = QDir::currentPath(); }
  // Runs before every test and again for every data row, so no recorded box, prompt or answer
  // carries over from one row to the next.
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QDir::setCurrent(dir_->path());  // where a bare new name is saved
    state_ = {};
    boxes_.clear();
    prompts_.clear();
    answer_.clear();
    chooserClosed_ = 0;
    questions_.clear();
    questionButtons_.clear();
    questionAnswer_ = QMessageBox::NoButton;
  }
  // Leaves the temporary directory before the next init() replaces and deletes it; some platforms
  // refuse to remove a directory that is current.
  void cleanup() { QDir::setCurrent(startDir_); }

  // The final CR LF ends the last line and is not part of the text; a save puts one after the last
  // line. So "a\r\nb\r\n" is shown as "a\r\nb", counts 2 lines and is saved as it was.
  void roundTrip_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("final line end") << QByteArray("a\r\nb\r\n") << "a\r\nb" << 2
                                    << QByteArray("a\r\nb\r\n");
    // The one row where the saved bytes differ from the file: 4 bytes come in and 6 go out,
    // because the save ends the last line too.
    QTest::newRow("no final line end") << QByteArray("a\r\nb") << "a\r\nb" << 2
                                       << QByteArray("a\r\nb\r\n");
    // Two line ends make two lines, "a" and an empty one. Only the last CR LF is taken off, so the
    // text still ends in one.
    QTest::newRow("empty last line") << QByteArray("a\r\n\r\n") << "a\r\n" << 2
                                     << QByteArray("a\r\n\r\n");
    // Only CR LF separates lines. A lone CR stays inside its line, giving 2 lines and not 3, and
    // must survive the text box to be saved again.
    QTest::newRow("lone CR inside a line") << QByteArray("a\rb\r\nc\r\n") << "a\rb\r\nc" << 2
                                           << QByteArray("a\rb\r\nc\r\n");
    QTest::newRow("CR before the line end") << QByteArray("a\r\r\nb\r\n") << "a\r\r\nb" << 2
                                            << QByteArray("a\r\r\nb\r\n");
    QTest::newRow("Shift_JIS Japanese")
        << kJapanese + "\r\n1,2\r\n" << QString::fromUtf8("将棋メモ帳ｱ\r\n1,2") << 2
        << kJapanese + "\r\n1,2\r\n";
  }
  void roundTrip() {
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QByteArray, saved);
    Write(path("m.txt"), file);
    auto memo = open(path("m.txt"));
    QCOMPARE(chooserClosed_, 1);
    QCOMPARE(memo->Text(), text);
    QCOMPARE(memo->windowTitle(), Form4::Caption(path("m.txt"), count));
    QCOMPARE(memo->Text1->blockCount(), count);  // the box shows the lines the caption counts
    // Nothing has been edited, yet the plain save must still write: the row without a final line
    // end depends on it.
    memo->mnuRewrite->trigger();
    QCOMPARE(Contents(path("m.txt")), saved);
    QVERIFY(boxes_.isEmpty());
  }

  // Other tests build their expected titles with Caption() itself, so this literal is what pins
  // the wording and the place of the path and count.
  void caption() {
    QCOMPARE(Form4::Caption("/home/u/a.txt", 3),
             QString::fromUtf8("/home/u/a.txt:将棋メモ帳\uFF1Aロ\uFF0Dドした行数=3"));
  }

  // Starting from "a", the keys give "ab", an empty line and "c". Return ends "ab" and
  // Shift+Return ends the empty line.
  void editedTextIsSaved() {
    Write(path("m.txt"), "a\r\n");
    auto memo = open(path("m.txt"));
    memo->Text1->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo->Text1, QString::fromUtf8("b"));
    QTest::keyClick(memo->Text1, Qt::Key_Return);
    // Qt enters this as a line separator within the same block, not as a new block, so the save
    // has to turn that character into CR LF as well.
    QTest::keyClick(memo->Text1, Qt::Key_Return, Qt::ShiftModifier);  // a line break too
    QTest::keyClicks(memo->Text1, "c");
    memo->mnuRewrite->trigger();
    QCOMPARE(Contents(path("m.txt")), QByteArray("ab\r\n\r\nc\r\n"));
  }

  // A name containing ".chs" anywhere, in lower case, is kept; any other gets ".chs" added, even
  // after another extension. This differs from KifuFile::SaveAs, which leaves "game1.txt" alone.
  void renameTarget_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("target");
    QTest::newRow("bare name") << "memo" << "memo.chs";
    QTest::newRow("record name kept") << "game.chs" << "game.chs";
    QTest::newRow("other extension") << "memo.txt" << "memo.txt.chs";
    QTest::newRow("upper case is not .chs") << "GAME.CHS" << "GAME.CHS.chs";
    QTest::newRow(".chs inside") << "a.chs.bak" << "a.chs.bak";
  }
  void renameTarget() {
    QFETCH(QString, answer);
    QFETCH(QString, target);
    QCOMPARE(Form4::RenameTarget(answer), target);
  }

  void renameSavesUnderTheNewNameAndKeepsTheCaption_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("written");  // empty: nothing is written
    QTest::newRow("memo") << "memo" << "memo.chs";
    QTest::newRow("game.chs") << "game.chs" << "game.chs";
    QTest::newRow("memo.txt") << "memo.txt" << "memo.txt.chs";
    QTest::newRow("empty or cancelled") << "" << "";
  }
  // The source lies in a second directory, so a bare new name landing in the current directory can
  // be told apart from one landing beside the source.
  void renameSavesUnderTheNewNameAndKeepsTheCaption() {
    QFETCH(QString, answer);
    QFETCH(QString, written);
    QTemporaryDir other;
    Write(other.filePath("src.txt"), "x\r\ny\r\n");
    auto memo = open(other.filePath("src.txt"));
    const QString caption = memo->windowTitle();
    answer_ = answer;
    memo->nmuNameChangeSave->trigger();
    QCOMPARE(prompts_, QStringList{QString::fromUtf8(
                           "ファイル名 \uFF08拡張子は、略すと.chsになります。\uFF09")});
    // The title goes on naming the file that was opened, even when FileN has moved to the new
    // name.
    QCOMPARE(memo->windowTitle(), caption);
    if (written.isEmpty()) {
      QCOMPARE(state_.FileN, other.filePath("src.txt"));
      QVERIFY(QDir(dir_->path()).entryList(QDir::Files).isEmpty());
      return;
    }
    // FileN holds the bare name, not a full path, so later saves are resolved against the current
    // directory.
    QCOMPARE(state_.FileN, written);
    QCOMPARE(Contents(path(written)), QByteArray("x\r\ny\r\n"));
    // Later plain saves go to the new name.
    memo->Text1->setPlainText("z");
    memo->mnuRewrite->trigger();
    QCOMPARE(Contents(path(written)), QByteArray("z\r\n"));
    QCOMPARE(Contents(other.filePath("src.txt")), QByteArray("x\r\ny\r\n"));
  }

  // A missing or empty file has nothing to lose, so a plain save may write it. A file with
  // undecodable bytes would lose them, so the plain save is refused.
  void unreadableFileOpensEmpty_data() {
    QTest::addColumn<QByteArray>("file");  // "<none>": no file
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("overwritable");
    QTest::newRow("missing") << QByteArray("<none>") << QString::fromUtf8("ファイルが見つかりません。")
                             << true;
    QTest::newRow("empty") << QByteArray() << QString::fromUtf8("ファイルが空です。") << true;
    QTest::newRow("not Shift_JIS") << QByteArray("ok\r\n\x82\r\n\xff\xfe\r\n")
                                   << QString::fromUtf8("2行目に Shift_JIS として読めない文字があります。")
                                   << false;
  }
  void unreadableFileOpensEmpty() {
    QFETCH(QByteArray, file);
    QFETCH(QString, reason);
    QFETCH(bool, overwritable);
    if (file != "<none>") Write(path("bad.txt"), file);
    auto memo = open(path("bad.txt"));
    QCOMPARE(boxes_.size(), 1);
    QVERIFY2(boxes_[0].startsWith(reason), qPrintable(boxes_[0]));
    QVERIFY(memo->isVisible());
    QCOMPARE(memo->Text(), QString());
    // The count is of lines loaded, so it is 0 here although an empty text box still has one
    // block.
    QCOMPARE(memo->windowTitle(), Form4::Caption(path("bad.txt"), 0));

    boxes_.clear();
    memo->Text1->setPlainText("new");
    memo->mnuRewrite->trigger();
    if (overwritable) {
      QVERIFY(boxes_.isEmpty());
      QCOMPARE(Contents(path("bad.txt")), QByteArray("new\r\n"));
      return;
    }
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(Contents(path("bad.txt")), file);
    // The text can still go to a new name.
    answer_ = "rescued";
    memo->nmuNameChangeSave->trigger();
    QCOMPARE(Contents(path("rescued.chs")), QByteArray("new\r\n"));
    QCOMPARE(Contents(path("bad.txt")), file);
  }

  // The first row fails on the path, the second on encoding. In the second the target is the
  // existing x.txt, so the old bytes survive only if the failure is met before the file is
  // replaced.
  void failedSavesAreReported_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("target");  // relative to the temporary directory
    QTest::newRow("no such directory") << "abc" << "gone/x.txt";
    QTest::newRow("character Shift_JIS lacks") << QString::fromUtf8("ok\n\U0001F600") << "x.txt";
  }
  void failedSavesAreReported() {
    QFETCH(QString, text);
    QFETCH(QString, target);
    Write(path("x.txt"), "old\r\n");
    auto memo = open(path("x.txt"));
    // Changed after opening, so the load succeeds and only the save meets the bad target.
    state_.FileN = path(target);
    memo->Text1->setPlainText(text);
    memo->mnuRewrite->trigger();
    QCOMPARE(boxes_.size(), 1);
    QVERIFY2(boxes_[0].startsWith(QString::fromUtf8("保存できませんでした。")), qPrintable(boxes_[0]));
    QCOMPARE(Contents(path("x.txt")), QByteArray("old\r\n"));
  }

  // Every way of closing, by the close box or "終了(&Q)": unsaved changes are
  // asked about, and only a save that reached the file, or a discard, closes.
  void closing_data() {
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<QString>("edit");  // what happens to "a" before closing
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QByteArray>("file");  // the bytes on disk afterwards
    const QByteArray before("a\r\n");
    const QByteArray after("ab\r\n");
    const auto none = QMessageBox::NoButton;
    // Each case runs once for the close box and once for the menu item, since both ways out must
    // follow the same rules.
    for (const bool closeBox : {true, false}) {
      const auto row = [closeBox](const char* name) -> QTestData& {
        return QTest::newRow(qPrintable(QString(closeBox ? "close box, " : "quit, ") + name));
      };
      row("unchanged") << closeBox << "" << none << false << false << true << before;
      row("changed, saved") << closeBox << "b" << QMessageBox::Save << false << true << true << after;
      row("changed, save fails") << closeBox << "b" << QMessageBox::Save << true << true << false
                                 << before;
      row("changed, discarded") << closeBox << "b" << QMessageBox::Discard << false << true << true
                                << before;
      row("changed, cancelled") << closeBox << "b" << QMessageBox::Cancel << false << true << false
                                << before;
      row("edit undone") << closeBox << "undo" << none << false << false << true << before;
      // The editor has seen changes, but the text equals what was loaded. No question is expected,
      // so the comparison has to be by text and not by whether editing took place.
      row("same text typed again") << closeBox << "retype" << none << false << false << true
                                   << before;
      // A successful save becomes the new point of comparison: "ab" is on disk, so closing asks
      // nothing.
      row("changed and saved before") << closeBox << "b, save" << none << false << false << true
                                      << after;
    }
  }
  void closing() {
    QFETCH(bool, closeBox);
    QFETCH(QString, edit);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, saveFails);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    QFETCH(QByteArray, file);
    Write(path("m.txt"), "a\r\n");
    auto memo = open(path("m.txt"));
    memo->Text1->moveCursor(QTextCursor::End);
    if (edit.startsWith("b")) QTest::keyClicks(memo->Text1, "b");
    if (edit == "b, save") memo->mnuRewrite->trigger();
    if (edit == "undo") {
      QTest::keyClicks(memo->Text1, "b");
      memo->Text1->undo();
    }
    if (edit == "retype") {
      QTest::keyClick(memo->Text1, Qt::Key_Backspace);
      QTest::keyClicks(memo->Text1, "a");
    }
    // Comes after the load and any earlier save, so only the save made while closing fails.
    if (saveFails) state_.FileN = path("gone/m.txt");
    questionAnswer_ = answer;

    if (closeBox) {
      QCloseEvent event;  // what the window system sends for the close box
      // Goes to the window handle and not to the widget, so the event takes the route a real one
      // would.
      QApplication::sendEvent(memo->windowHandle(), &event);
    } else {
      memo->mnuQuit->trigger();
    }

    QCOMPARE(questions_, asked ? QStringList{QString::fromUtf8("変更を保存しますか？")} : QStringList{});
    if (asked) {
      QCOMPARE(questionButtons_[0], QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    }
    QCOMPARE(memo->isVisible(), !closed);
    QCOMPARE(Contents(path("m.txt")), file);
    QCOMPARE(boxes_.size(), saveFails ? 1 : 0);  // the failed save is reported
    // Both rows that stay open typed "b", and the text must still be there after the failed save
    // or the cancel.
    if (!closed) QCOMPARE(memo->Text(), QString("ab"));
  }

  // A file that could not be read is not written over on closing either: the
  // text goes to a new name, and without one the memo pad stays open.
  void closingUnreadFileSavesUnderANewName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("closed");
    QTest::newRow("name given") << "rescued" << true;
    QTest::newRow("no name") << "" << false;
  }
  void closingUnreadFileSavesUnderANewName() {
    QFETCH(QString, name);
    QFETCH(bool, closed);
    const QByteArray bad("\xff\xfe\r\n");
    Write(path("bad.txt"), bad);
    auto memo = open(path("bad.txt"));
    // Drops the message about the unreadable file, so the last check covers the closing alone.
    boxes_.clear();
    memo->Text1->setPlainText("new");
    questionAnswer_ = QMessageBox::Save;
    answer_ = name;
    memo->mnuQuit->trigger();
    QCOMPARE(questions_.size(), 1);
    QCOMPARE(prompts_.size(), 1);
    QCOMPARE(memo->isVisible(), !closed);
    QCOMPARE(Contents(path("bad.txt")), bad);
    // Contents() gives "<missing>" for a file that is not there, which is how the row without a
    // name shows that nothing was written.
    QCOMPARE(Contents(path("rescued.chs")), closed ? QByteArray("new\r\n") : QByteArray("<missing>"));
    QVERIFY(boxes_.isEmpty());
  }

  // The two shortcuts reach their menu items from the text box; Escape does
  // not close the memo pad.
  void shortcuts() {
    Write(path("m.txt"), "a\r\n");
    auto memo = open(path("m.txt"));
    // Qt delivers shortcuts only in the active window, so the keys below would do nothing before
    // activation.
    QApplication::setActiveWindow(memo.get());
    QVERIFY(QTest::qWaitForWindowActive(memo.get()));
    memo->Text1->setFocus();
    QTest::keyClick(memo->Text1, Qt::Key_S, Qt::ControlModifier);
    // Ctrl+S asks for a name; the answer is empty, so nothing is saved and the window stays for
    // the next key.
    QCOMPARE(prompts_.size(), 1);
    QVERIFY(memo->isVisible());
    QTest::keyClick(memo->Text1, Qt::Key_Escape);  // no way out that drops the text
    QVERIFY(memo->isVisible());
    QTest::keyClick(memo->Text1, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!memo->isVisible());
    QCOMPARE(memo->Text(), QString("a"));  // no key reached the text
  }

  void windowAndMenus() {
    Write(path("m.txt"), "a\r\n");
    auto memo = open(path("m.txt"));
    QCOMPARE(memo->mnuFile->title(), QString::fromUtf8("ファイル"));
    QStringList items;
    // Text and shortcut are joined by a bar, so an item ending in "|" has no shortcut.
    for (QAction* a : memo->mnuFile->actions()) items << a->text() + "|" + a->shortcut().toString();
    QCOMPARE(items, (QStringList{QString::fromUtf8("名前を変えて保存(&S)|Ctrl+S"),
                                 QString::fromUtf8("上書保存|"), QString::fromUtf8("終了(&Q)|Ctrl+Q")}));
    QCOMPARE(memo->Text1->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(memo->Text1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo->Text1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo->Text1->font().family(), QString::fromUtf8("ＭＳ 明朝"));
    QCOMPARE(memo->Text1->font().pointSizeF(), 11.25);
    QVERIFY(memo->windowFlags() & Qt::WindowMaximizeButtonHint);
    // At 15 twips to the pixel, 8280 / 15 = 552 and 6690 / 15 = 446. The size is waited for
    // because layout may settle only after events have run.
    QTRY_COMPARE_WITH_TIMEOUT(memo->Text1->size(), QSize(552, 446), 5000);  // 8280 x 6690 twips

    // The text box fills the client area below the menu bar, at any size.
    for (const QSize size : {QSize(552, 446 + memo->menuBar->height()), QSize(300, 200)}) {
      // The first size gives the text box its opening 552 x 446 again; the second is smaller, so
      // the box has to shrink as well as grow.
      memo->resize(size);
      QTRY_COMPARE_WITH_TIMEOUT(memo->Text1->geometry(),
                                QRect(0, memo->menuBar->height(), memo->width(),
                                      memo->height() - memo->menuBar->height()),
                                5000);
    }

    memo->mnuQuit->trigger();
    QVERIFY(!memo->isVisible());
    QCOMPARE(Contents(path("m.txt")), QByteArray("a\r\n"));  // dropped, not saved
  }
};

// Builds a QApplication, which widgets need, before running the slots. The .moc include after it
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(MemoPadTest)
#include "test_memo_pad.moc"
