// SPDX-License-Identifier: GPL-3.0-or-later
// The side windows as the main window's menus open them: playback through
// the chooser onto the main window's own board, refused while connected, and
// the memo pad through the chooser; what they keep from one opening to the next.
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include "game/game_parts.h"
#include "board/board_picture.h"
#include "mainwindow/form1.h"
#include "mainwindow/window_parts.h"
#include "records/form2.h"
#include "records/form3.h"
#include "records/form4.h"

using window_parts::Of;

using mainwindow::Form1;

namespace {

// A position with one black stone on cell k and every other cell empty.
std::string OneStone(int k) {
  std::string s;
  for (int i = 0; i < 64; ++i) s += (i ? "," : "") + std::string(i == k ? "00" : "02");
  return s;
}

// Drives real modal loops: every tick acts on the window that is modal at
// that moment. A step's action may open a nested modal loop, so each tick
// books the next one first (a repeating timer would not fire again while its
// own tick is still running). Gives up after a bounded number of ticks,
// closing whatever is left open, so that a fault cannot hang the test.
class ModalScript : public QObject {
 public:
  struct Step {
    std::function<bool(QWidget*)> matches;
    std::function<void(QWidget*)> action;
  };
  explicit ModalScript(QList<Step> steps) : steps_(std::move(steps)) { Book(); }
  bool Finished() const { return next_ == steps_.size(); }

 private:
  void Book() { QTimer::singleShot(10, this, [this] { Tick(); }); }
  void Tick() {
    if (++ticks_ > 500) {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      if (ticks_ < 1000) Book();
      return;
    }
    Book();
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || Finished() || !steps_[next_].matches(modal)) return;
    ++next_;
    steps_[next_ - 1].action(modal);
  }
  QList<Step> steps_;
  int next_ = 0;
  int ticks_ = 0;
};

template <typename Window>
bool Is(QWidget* w) {
  return dynamic_cast<Window*>(w) != nullptr;
}

}  // namespace

class SideWindowMenusTest : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> dir_;
  QStringList boxes_;
  QStringList shown_;  // class of each window shown modally
  // What the test does with each window shown, by class.
  std::function<void(records::Form3&)> onChooser_;
  std::function<void(records::Form2&)> onViewer_;
  std::function<void(records::Form4&)> onMemo_;

  std::unique_ptr<Form1> makeForm() {
    mainwindow::Form1Options o;
    o.programDir = dir_->path();
    o.messageBox = [this](const QString& t) { boxes_ << t; };
    o.inputBox = [](const QString&) { return QString(); };
    o.showModal = [this](QDialog& dialog) {
      dialog.show();
      if (auto* c = dynamic_cast<records::Form3*>(&dialog)) {
        shown_ << "Form3";
        if (onChooser_) onChooser_(*c);
      } else if (auto* v = dynamic_cast<records::Form2*>(&dialog)) {
        shown_ << "Form2";
        if (onViewer_) onViewer_(*v);
      } else if (auto* m = dynamic_cast<records::Form4*>(&dialog)) {
        shown_ << "Form4";
        if (onMemo_) onMemo_(*m);
      }
      dialog.close();
    };
    auto form = std::make_unique<Form1>(o);
    form->show();
    if (!QTest::qWaitFor([&] { return form->Board().View().Painted(); }, 5000)) return nullptr;
    return form;
  }

  QString writeRecord(const QString& name, const std::vector<int>& stones) {
    QFile f(dir_->filePath(name));
    if (!f.open(QIODevice::WriteOnly)) return {};
    for (int k : stones) f.write(QByteArray::fromStdString(OneStone(k)) + "\r\n");
    return f.fileName();
  }

  // Chooses `name` in the temporary directory and runs it.
  void chooseRecord(const QString& name) {
    onChooser_ = [this, name](records::Form3& c) {
      QString error;
      QVERIFY(c.Dir1->SetPath(dir_->path(), &error));
      if (!name.isEmpty()) c.File1_Click(name);
      c.Command2_Click();
    };
  }

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    boxes_.clear();
    shown_.clear();
    onChooser_ = nullptr;
    onViewer_ = nullptr;
    onMemo_ = nullptr;
  }

  void playbackStepsTheMainBoard() {
    auto form = makeForm();
    QVERIFY(form);
    writeRecord("g.chs", {0, 9, 63});
    chooseRecord("g.chs");
    QStringList labels;
    const board::Board game = form->game().Ban().board;
    QRect viewerAt;
    onViewer_ = [&](records::Form2& v) {
      labels << v.Label1->text();
      viewerAt = v.frameGeometry();
      QCOMPARE(board_test::NameAt(form->game().Ban().board, 0, 0), board::kBlack);  // the first position, already drawn
      v.Command3->click();
      labels << v.Label1->text();
      QCOMPARE(board_test::NameAt(form->game().Ban().board, 1, 1), board::kBlack);
      QCOMPARE(board_test::NameAt(form->game().Ban().board, 0, 0), board::kEmpty);
    };
    Of(*form).mnuPlay->trigger();
    QCOMPARE(form->internals().mnuFlag, 1);
    QCOMPARE(shown_, (QStringList{"Form3", "Form2"}));
    QCOMPARE(labels, (QStringList{"1", "2"}));
    // Beside the main window, covering none of it.
    QVERIFY2(!viewerAt.intersects(form->frameGeometry()),
             qPrintable(QString("viewer at %1,%2").arg(viewerAt.x()).arg(viewerAt.y())));
    // Once the viewer has closed, the board is the game's again.
    QCOMPARE(form->game().Ban().board, game);
    QCOMPARE(form->internals().sideWindows.ExFile, dir_->filePath("g.chs"));
    QVERIFY(boxes_.isEmpty());

    // Closing the chooser by its close box plays the same record again.
    onChooser_ = [](records::Form3& c) { c.close(); };
    onViewer_ = [&](records::Form2& v) {
      labels << v.windowTitle();
      QCOMPARE(board_test::NameAt(form->game().Ban().board, 0, 0), board::kBlack);
    };
    Of(*form).mnuPlay->trigger();
    QCOMPARE(labels.last(), "PLAY:" + dir_->filePath("g.chs"));
    QCOMPARE(form->game().Ban().board, game);
  }

  // The windows as the player meets them: shown by the toolkit's own modal loops.
  void realModalLoopsNestAndReturnToTheMainWindow() {
    mainwindow::Form1Options o;
    o.programDir = dir_->path();
    o.messageBox = [this](const QString& t) { boxes_ << t; };
    Form1 form(o);
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(form.Board().View().Painted(), 5000);
    writeRecord("g.chs", {0, 9, 63});
    QFile note(dir_->filePath("n.txt"));
    QVERIFY(note.open(QIODevice::WriteOnly));
    note.write("memo\r\n");
    note.close();
    auto pick = [this](const QString& name) {
      return [this, name](QWidget* w) {
        auto* c = static_cast<records::Form3*>(w);
        QString error;
        c->Dir1->SetPath(dir_->path(), &error);
        c->File1_Click(name);
        (c->Command1->isVisible() ? c->Command1 : c->Command2)->click();
      };
    };

    QString memoText;
    bool chooserOpenWithMemo = true;
    {
      ModalScript script({{Is<records::Form3>, pick("n.txt")},
                          {Is<records::Form4>, [&](QWidget* w) {
                             memoText = static_cast<records::Form4*>(w)->Text();
                             chooserOpenWithMemo = false;
                             for (QWidget* top : QApplication::topLevelWidgets())
                               if (Is<records::Form3>(top) && top->isVisible()) chooserOpenWithMemo = true;
                             w->close();
                           }}});
      Of(form).nmuFileOpen->trigger();
      QVERIFY(script.Finished());
    }
    QCOMPARE(memoText, QString("memo"));
    QVERIFY(!chooserOpenWithMemo);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    QString labelAfterStep;
    bool modalAfterStep = false;
    std::string shownAfterStep;
    const board::Board game = form.game().Ban().board;
    {
      ModalScript script({{Is<records::Form3>, pick("g.chs")},
                          {Is<records::Form2>,
                           [](QWidget* w) { static_cast<records::Form2*>(w)->Command3->click(); }},
                          {Is<records::Form2>, [&](QWidget* w) {
                             labelAfterStep = static_cast<records::Form2*>(w)->Label1->text();
                             modalAfterStep = w->isVisible() && w->isModal();
                             shownAfterStep = board_test::NameAt(form.game().Ban().board, 1, 1);
                             w->close();
                           }}});
      Of(form).mnuPlay->trigger();
      QVERIFY(script.Finished());
    }
    QCOMPARE(labelAfterStep, QString("2"));
    QVERIFY(modalAfterStep);
    QCOMPARE(shownAfterStep, board::kBlack);
    QCOMPARE(form.game().Ban().board, game);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(boxes_.isEmpty());
  }

  void runWithoutANameOpensNoViewer() {
    auto form = makeForm();
    QVERIFY(form);
    chooseRecord("");
    Of(*form).mnuPlay->trigger();
    QCOMPARE(shown_, QStringList{"Form3"});
  }

  void playbackIsRefusedWhileConnected() {
    auto form = makeForm();
    QVERIFY(form);
    game::PartsOf(form->game()).State.Connected = true;
    Of(*form).mnuPlay->trigger();
    QCOMPARE(boxes_, QStringList{QString::fromUtf8("通信を切断しなければ実行できません。")});
    QVERIFY(shown_.isEmpty());
  }

  void openEditsAFileInTheMemoPad() {
    auto form = makeForm();
    QVERIFY(form);
    QFile f(dir_->filePath("n.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("one\r\ntwo\r\n");
    f.close();
    game::PartsOf(form->game()).State.Connected = true;  // allowed during a game
    onChooser_ = [this](records::Form3& c) {
      QString error;
      QVERIFY(c.Dir1->SetPath(dir_->path(), &error));
      c.File1_Click("n.txt");
      c.Command1_Click();
      QVERIFY(!c.isVisible());
    };
    QString text;
    onMemo_ = [&](records::Form4& m) { text = m.Text(); };
    // Left by a chooser opened for a record, closed without one.
    const auto chooseFile = onChooser_;
    onChooser_ = [](records::Form3& c) { c.close(); };
    Of(*form).mnuExport->trigger();
    QCOMPARE(form->internals().mnuFlag, 1);
    shown_.clear();
    onChooser_ = chooseFile;
    Of(*form).nmuFileOpen->trigger();
    QCOMPARE(form->internals().mnuFlag, 0);
    QCOMPARE(shown_, (QStringList{"Form3", "Form4"}));
    QCOMPARE(text, QString("one\r\ntwo"));
    QCOMPARE(form->internals().sideWindows.FileN, dir_->filePath("n.txt"));
    QCOMPARE(form->internals().sideWindows.ChosenFile, QString("n.txt"));
  }
};

QTEST_MAIN(SideWindowMenusTest)
#include "test_side_window_menus.moc"
