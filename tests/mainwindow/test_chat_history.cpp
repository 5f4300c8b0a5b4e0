// SPDX-License-Identifier: GPL-3.0-or-later
// 会話の履歴: the history on its own (what it holds, what a grown line
// replaces), and in a shown window fed through its game's receive path, as
// the peer's bytes would come: a flood keeps only the last lines, in the
// window too while it is open, and says how many are gone.
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include "game/game_parts.h"
#include "mainwindow/chat_history.h"
#include "mainwindow/form1.h"
#include "mainwindow/window_parts.h"
#include "net/message_framer.h"

using mainwindow::ChatHistory;
using mainwindow::Form1;
using window_parts::Of;

namespace {

constexpr int kHeld = ChatHistory::kHeldLines;
const QTime kNoon(12, 0, 0);

QString At(const QString& text) { return "12:00:00\u3000" + text; }

QString Gone(int64_t lines) {
  return QString::fromUtf8("（これより前の %1 行は消えました）").arg(lines);
}

// A shown window whose game is connected to nothing: the peer's bytes are
// handed to its receive path.
struct Shown {
  QTemporaryDir dir;
  std::unique_ptr<Form1> form;

  Shown() {
    mainwindow::Form1Options o;
    o.programDir = dir.path();
    o.messageBox = [](const QString&) {};
    o.inputBox = [](const QString&) { return QString(); };
    o.question = [](const QString&, QMessageBox::StandardButtons) { return QMessageBox::Yes; };
    form = std::make_unique<Form1>(o);
    form->show();
    game::PartsOf(form->game()).State.Connected = true;
  }
  net::Messaging& Received() { return game::PartsOf(form->game()).Messaging; }
  // Hands in `bytes` and waits, bounded, until `answers` messages in all
  // have been answered: a flood is handled in slices between which the
  // event loop turns.
  bool Receive(const QByteArray& bytes, int answers) {
    Received().InjectReceipt(bytes);
    return QTest::qWaitFor([this, answers] { return Received().Acknowledgements() >= answers; },
                           10000) &&
           Received().Acknowledgements() == answers;
  }
  QDialog* OpenHistory() {
    Of(*form).mnuHistory->trigger();
    return form->findChild<QDialog*>();
  }
};

// Canned texts `first` to `last`, each "line" and its number.
QByteArray Lines(int first, int last) {
  QString all;
  for (int n = first; n <= last; ++n) all += "SYOUGI_MSG6:line " + QString::number(n);
  return net::EncodeUtf16Le(all);
}

QString LastBlock(const QPlainTextEdit& view) { return view.document()->lastBlock().text(); }

}  // namespace

class ChatHistoryTest : public QObject {
  Q_OBJECT

 private slots:
  // Grow puts the whole line in place of the start it grew from; a line
  // that is not the one shown last, or not its start, is not replaced.
  void grownLineReplacesItsStart_data() {
    QTest::addColumn<QStringList>("steps");  // "+text" added, "-text" sent, ">text" grown
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("grown") << QStringList{"+abc", ">abcdef"} << QStringList{At("abcdef")};
    QTest::newRow("grown twice") << QStringList{"+ab", ">abcd", ">abcdef"}
                                 << QStringList{At("abcdef")};
    QTest::newRow("the player's own line between")
        << QStringList{"+ab", "-typed", ">abcd"}
        << QStringList{At("abcd"), At("自分：typed")};
    QTest::newRow("not its start: a line of its own")
        << QStringList{"+ab", ">xyz"} << QStringList{At("ab"), At("xyz")};
    QTest::newRow("after an empty text nothing grows")
        << QStringList{"+ab", "+", ">abcd"} << QStringList{At("ab"), At("abcd")};
    QTest::newRow("from nothing") << QStringList{">abc"} << QStringList{At("abc")};
    QTest::newRow("line ends shown as spaces, one line each")
        << QStringList{"+a\r\nb", ">a\r\nb\nc\u2029d"}
        << QStringList{At("a  b c d")};
  }
  void grownLineReplacesItsStart() {
    QFETCH(QStringList, steps);
    ChatHistory history;
    for (const QString& step : steps) {
      const QString text = step.mid(1);
      if (step[0] == '>') {
        history.Grow(text, kNoon);
      } else {
        history.Add(text, step[0] == '-', kNoon);
      }
    }
    QTEST(history.Lines(), "lines");
    QCOMPARE(history.Dropped(), int64_t{0});
  }

  // The last kHeldLines lines are held, the count of those before kept; a
  // line whose start is gone is added anew.
  void holdsTheLastLines() {
    ChatHistory history;
    history.Add("first", false, kNoon);
    for (int n = 1; n <= kHeld + 9; ++n) history.Add(QString::number(n), n % 2 == 0, kNoon);
    QCOMPARE(history.Lines().size(), kHeld);
    QCOMPARE(history.Dropped(), int64_t{10});
    QCOMPARE(history.Lines().first(), At("自分：10"));
    QCOMPARE(history.Lines().last(), At(QString::number(kHeld + 9)));
    history.Grow(QString::number(kHeld + 9) + "0", kNoon);  // the last shown was odd
    QCOMPARE(history.Lines().last(), At(QString::number(kHeld + 9) + "0"));
    QCOMPARE(history.Lines().size(), kHeld);
  }

  // Closed while the flood came, then opened: the window shows what is
  // held and says how many lines are gone; open, it follows the flood and
  // holds no more.
  void floodKeepsTheWindowBounded() {
    Shown s;
    QDialog* window = s.OpenHistory();
    QVERIFY(window != nullptr);
    auto* view = window->findChild<QPlainTextEdit*>();
    auto* note = window->findChild<QLabel*>();
    QVERIFY(view != nullptr && note != nullptr);
    // Whatever the start-up showed.
    const int before = view->document()->isEmpty() ? 0 : view->blockCount();
    QVERIFY(note->isHidden());
    window->close();
    QVERIFY(QTest::qWaitFor([&s] { return s.form->findChild<QDialog*>() == nullptr; }, 5000));

    const int first = kHeld + 100;
    QVERIFY(s.Receive(Lines(1, first), first));
    window = s.OpenHistory();
    view = window->findChild<QPlainTextEdit*>();
    note = window->findChild<QLabel*>();
    QCOMPARE(view->blockCount(), kHeld);
    QCOMPARE(note->text(), Gone(before + 100));
    QVERIFY(!note->isHidden());
    QVERIFY(view->document()->firstBlock().text().endsWith("line 101"));
    QVERIFY(LastBlock(*view).endsWith("line " + QString::number(first)));

    QVERIFY(s.Receive(Lines(first + 1, first + 300), first + 300));
    QCOMPARE(view->blockCount(), kHeld);
    QCOMPARE(note->text(), Gone(before + 400));
    QVERIFY(view->document()->firstBlock().text().endsWith("line 401"));
    QVERIFY(LastBlock(*view).endsWith("line " + QString::number(first + 300)));
    QVERIFY(!view->document()->isUndoRedoEnabled());
  }

  // A line the network cut, its rest coming while the window is open, and
  // one with line ends: each stands in one line, once.
  void cutLineStandsOnceInTheOpenWindow() {
    Shown s;
    QDialog* window = s.OpenHistory();
    auto* view = window->findChild<QPlainTextEdit*>();
    const QByteArray bytes = net::EncodeUtf16Le(
        QString::fromUtf8("SYOUGI_MSG4:今日はここまで\r\nまた明日") + QString(3, QChar(0)));
    QVERIFY(s.Receive(bytes.left(34), 1));
    const int blocks = view->blockCount();
    QVERIFY(LastBlock(*view).endsWith(QString::fromUtf8("今日はここ")));
    QVERIFY(s.Receive(bytes.mid(34), 1));
    QVERIFY(QTest::qWaitFor([view] { return !LastBlock(*view).endsWith("ここ"); }, 5000));
    QCOMPARE(view->blockCount(), blocks);
    QCOMPARE(LastBlock(*view).mid(9), QString::fromUtf8("今日はここまで  また明日"));
    QCOMPARE(Of(*s.form).Text2->text(), QString::fromUtf8("今日はここまで\r\nまた明日"));
  }
};

QTEST_MAIN(ChatHistoryTest)
#include "test_chat_history.moc"
