// SPDX-License-Identifier: GPL-3.0-or-later
// The main window against its layout and menu tables, its first paint and
// size changes, the routing of socket notifications, its boxes and keys, and
// shutdown.
#include <QClipboard>
#include <QInputDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QResizeEvent>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <sys/socket.h>
#include <unistd.h>

#include "board/board_picture.h"
#include "game/game_parts.h"
#include "mainwindow/form1.h"
#include "mainwindow/window_parts.h"
#include "mainwindow/timer_interval.h"
#include "net/connection.h"

using window_parts::Of;

using mainwindow::Form1;

namespace {

// What the window system reports of a native window, in order: the states
// it gives the window and the pictures it asks of it.
class DesktopReports : public QObject {
 public:
  // Recording starts here, so the object has to exist before the request under test is made;
  // whatever the desktop reported earlier is not in the list.
  explicit DesktopReports(QWindow& native) : native_(native) { native.installEventFilter(this); }
  // The window is touched once more here, so it must outlive this object. In the test the object
  // is a local declared after the form and therefore goes before it.
  ~DesktopReports() override { native_.removeEventFilter(this); }

  // Whether the window has been reported in the normal state at its fixed
  // size since the request was made and, where a large state was asked for,
  // since the desktop gave it.
  bool ShownNormalAfterwards(bool largeStateAsked) const {
    // Maximized and full screen are treated alike: either bit in a report marks the large state.
    const auto large = Qt::WindowMaximized | Qt::WindowFullScreen;
    // A plain resize asks for no large state, so the condition counts as met from the start and
    // the first normal report at the fixed size is enough.
    bool given = !largeStateAsked;
    // The reports are read in the order they arrived. After a maximize request a normal expose
    // that comes first does not count; a state change to maximized sets `given`, and only a later
    // report that is normal and of the fixed size returns true.
    for (const Report& r : reports_) {
      if (r.type == QEvent::WindowStateChange && (r.states & large)) given = true;
      // The fixed size is taken from the native window's maximum size at the time of the call,
      // which is why the test also checks that this maximum is still the form's outer size.
      if (given && !(r.states & large) && r.size == native_.maximumSize()) {
        return true;
      }
    }
    // Not an error yet: the caller polls this method until it holds or its time runs out.
    return false;
  }

 protected:
  // Watches without interfering: the two kinds of event that show what the desktop did are noted,
  // and the event goes on to the window.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == &native_ &&
        (e->type() == QEvent::WindowStateChange || e->type() == QEvent::Expose)) {
      // State and size are read from the window itself, because a window state change event
      // carries the old state and not the new one.
      reports_.push_back({e->type(), native_.windowStates(), native_.size()});
    }
    // Returning true would swallow the event, and the window could then neither paint nor answer
    // the state change.
    return false;
  }

 private:
  // One moment of the window: the event that came, with the state and size the window had when it
  // came.
  struct Report {
    QEvent::Type type;
    Qt::WindowStates states;
    QSize size;
  };
  // Borrowed, not owned.
  QWindow& native_;
  // In order of arrival, which ShownNormalAfterwards relies on.
  QList<Report> reports_;
};

// One line per menu element: depth dots, caption, shortcut, enabled,
// checkable; separators as "-".
void Flatten(const QList<QAction*>& actions, int depth, QStringList& out) {
  // Walks the menu tree depth first, so the lines of a submenu follow directly after the line of
  // the item that opens it.
  for (QAction* a : actions) {
    // Depth 0 gives an empty string, so the titles on the menu bar carry no dot and an item of a
    // submenu inside a menu carries two.
    const QString indent(depth, QChar('.'));
    if (a->isSeparator()) {
      out << indent + "-";
      continue;
    }
    // The arguments are put in with one call, so a percent sign in a caption is not taken for a
    // further placeholder. An open item at depth 1 gives ".開く...(&F)|Ctrl+F|on". The ending
    // "|check" says that an item can be marked, not that it is.
    out << QStringLiteral("%1%2|%3|%4%5")
               .arg(indent, a->text(), a->shortcut().toString(),
                    a->isEnabled() ? "on" : "off", a->isCheckable() ? "|check" : "");
    // The recursion adds one dot per level and appends to the same list, which keeps the order
    // seen on screen.
    if (a->menu() != nullptr) Flatten(a->menu()->actions(), depth + 1, out);
  }
}

// An audio output that plays nothing, so that the sound device opens
// whether or not this machine has a sound server.
class SilentOutput : public platform::SoundOutput {
 public:
  // Reports success, so the caller goes on as if the sound had started.
  bool play() override { return true; }
};

// The desktop's own boxes, all else as in the other tests.
mainwindow::Form1Options DesktopBoxes(const QString& dir) {
  // The hooks for the message box and the input box are left unset, so the form opens real
  // dialogs. A test that uses these options has to answer each modal one, as WhileModal does, or
  // the call that opened it does not return.
  mainwindow::Form1Options o;
  o.programDir = dir;
  o.soundOutputs = [](const platform::PcmSound&) { return std::make_unique<SilentOutput>(); };
  return o;
}

// Options for a form that opens no dialogs: the texts of its message boxes are collected in
// `boxes`, and a question for text is answered with an empty string. The message hook holds a
// pointer to this object, so it must outlive the form; the tests declare it first.
struct Quiet {
  QStringList boxes;
  mainwindow::Form1Options Options(const QString& dir) {
    mainwindow::Form1Options o;
    o.programDir = dir;
    o.messageBox = [this](const QString& t) { boxes << t; };
    // An empty string is also what the desktop's input box gives when it is cancelled.
    o.inputBox = [](const QString&) { return QString(); };
    o.soundOutputs = [](const platform::PcmSound&) { return std::make_unique<SilentOutput>(); };
    return o;
  }
};

// What a modal box showed of itself, read while it is open.
struct SeenBox {
  // Copied out of the box while it is open, since the box may be gone by the time the test
  // compares.
  QString caption, text;
  // The message box tests put the button captions here; the input box test uses the list for the
  // text the box held at first.
  QStringList buttons;
  // Starts as a value other than the plain text the test expects, so a format that was not read
  // cannot pass for the right one.
  Qt::TextFormat format = Qt::AutoText;
};

// Runs `open`, which opens a modal box; `answer` handles the box once it is
// up. Bounded: a box that never opens fails the test instead of hanging it.
template <typename Box>
bool WhileModal(const std::function<void()>& open, const std::function<void(Box*)>& answer) {
  // The timer's function refers to these locals, which is sound because the timer is deleted
  // before they go out of scope.
  bool seen = false;
  auto* poll = new QTimer;
  int tries = 0;
  QObject::connect(poll, &QTimer::timeout, [&] {
    // A modal widget of another type does not match the cast and counts as one more try.
    if (auto* box = qobject_cast<Box*>(QApplication::activeModalWidget())) {
      seen = true;
      // Stopped before the answer is given, so that a handler that runs events of its own is not
      // called a second time for the same box.
      poll->stop();
      answer(box);
    } else if (++tries > 500) {
      // With a tick every 10 milliseconds, 500 fruitless tries are about five seconds.
      poll->stop();
    }
  });
  // The timer has to run before `open` is called, because `open` blocks until the box is closed;
  // the ticks are delivered by the event loop the box runs meanwhile.
  poll->start(10);
  open();
  // Reached once the box has closed or if none came up; deleting the timer also ends a polling
  // that is still going on.
  delete poll;
  // False when no box of the wanted type was met, which the callers turn into a failure with
  // QVERIFY.
  return seen;
}

}  // namespace

// QTest runs each private slot as a test, and a slot ending in _data supplies the rows for the one
// it is named after. Every test builds its own form, but the program directory dir_ is shared by
// them all, so a file one test leaves there is still there for the next.
class Form1Test : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;

 private slots:
  // Each thing the game wants shown reaches its own control and no other:
  // a view that carried one intent to a neighbour's control would show a
  // player the wrong button or text.
  void viewIntentsReachTheirControls() {
    Quiet q;
    Form1 form(q.Options(dir_.path()));
    // The calls go through the interface by which the game sees the window, not through the form's
    // own type.
    game::GameView& view = form;
    QWidget* const controls[] = {Of(form).Command1, Of(form).Command5};
    // A submenu is switched on and off through its menuAction, so that action stands in the list
    // beside the plain items.
    QAction* const menus[] = {Of(form).mnuServer,
                              Of(form).mnuClient,
                              Of(form).mnuClose,
                              Of(form).mnuM->menuAction(),
                              Of(form).mnuTEnd->menuAction(),
                              Of(form).mnuStrong->menuAction(),
                              Of(form).mnuVSave,
                              Of(form).mnuComputer->menuAction(),
                              Of(form).mnuUndo};
    // Everything off and unmarked, then one intent at a time.
    auto reset = [&] {
      // The two texts differ from each other and from those set later, so a text that lands in the
      // wrong box shows.
      Of(form).Text1->setText("t1");
      Of(form).Text2->setText("t2");
      for (QWidget* w : controls) w->setEnabled(false);
      for (QAction* a : menus) a->setEnabled(false);
      Of(form).mnuVSave->setChecked(false);
      for (QAction* a : Of(form).mnuSrtrong) {
        a->setEnabled(false);
        a->setChecked(false);
      }
      // An interval of 0 stands for a stopped clock, and `enabled` reads it the same way.
      mainwindow::SetTimerInterval(Of(form).Timer1, 0);
    };
    // Names what is on, in the fixed order of these lines; the lists expected below must keep that
    // order. "computer" thus comes after "client", and "item4" comes directly before "mark4".
    auto enabled = [&] {
      QStringList on;
      if (Of(form).Command1->isEnabled()) on << "pass";
      if (Of(form).Command5->isEnabled()) on << "send";
      if (Of(form).mnuServer->isEnabled()) on << "server";
      if (Of(form).mnuClient->isEnabled()) on << "client";
      if (Of(form).mnuComputer->menuAction()->isEnabled()) on << "computer";
      if (Of(form).mnuClose->isEnabled()) on << "close";
      if (Of(form).mnuM->menuAction()->isEnabled()) on << "messages";
      if (Of(form).mnuTEnd->menuAction()->isEnabled()) on << "resign";
      if (Of(form).mnuStrong->menuAction()->isEnabled()) on << "strength";
      for (size_t i = 0; i < Of(form).mnuSrtrong.size(); ++i) {
        if (Of(form).mnuSrtrong[i]->isEnabled()) on << QString("item%1").arg(i);
        if (Of(form).mnuSrtrong[i]->isChecked()) on << QString("mark%1").arg(i);
      }
      if (Of(form).mnuVSave->isEnabled()) on << "record";
      if (Of(form).mnuVSave->isChecked()) on << "recording";
      if (Of(form).mnuUndo->isEnabled()) on << "undo";
      if (mainwindow::TimerInterval(Of(form).Timer1) != 0) on << "clock";
      return on;
    };

    reset();
    view.SetStatusText("status");
    QCOMPARE(Of(form).Text1->text(), QString("status"));
    // After each write the other box is looked at too, since a swap of the two would otherwise go
    // unseen.
    QCOMPARE(Of(form).Text2->text(), QString("t2"));
    view.SetMessageLine("line");
    QCOMPARE(Of(form).Text1->text(), QString("status"));
    QCOMPARE(Of(form).Text2->text(), QString("line"));
    QCOMPARE(view.MessageLine(), QString("line"));
    view.ClearMessageLine();
    QCOMPARE(Of(form).Text2->text(), QString());
    QVERIFY(Of(form).Text2->isUndoAvailable());  // as the player's own edit
    // Setting the text of a QLineEdit drops its undo history, while an edit such as the player
    // makes keeps it; the checks before and after this line rest on that difference.
    view.SetMessageLine("again");
    QVERIFY(!Of(form).Text2->isUndoAvailable());  // a text set by the game is not
    // None of the text calls may have switched on a button, an item or the clock.
    QCOMPARE(enabled(), QStringList());

    // Emptied first, so that the count of 2 can come from the list alone.
    Of(form).Combo1->clear();
    view.SetServerList({"10.0.0.1", "10.0.0.2"});
    QCOMPARE(Of(form).Combo1->count(), 2);
    QCOMPARE(Of(form).Combo1->itemText(1), QString("10.0.0.2"));
    // The first address of the list is the one offered.
    QCOMPARE(Of(form).Combo1->currentText(), QString("10.0.0.1"));
    Of(form).Combo1->setEditText("typed");
    QCOMPARE(Of(form).Combo1->currentText(), QString("typed"));

    // Each entry pairs a call with everything it may switch on. ConnectAllowed stands here twice
    // because it works both ways: true opens the three ways to start a game, false opens closing.
    // What a call switches off does not show, since reset has already switched it off.
    const QList<QPair<std::function<void()>, QStringList>> intents = {
        {[&] { view.PassAllowed(true); }, {"pass"}},
        {[&] { view.SendAllowed(true); }, {"send"}},
        {[&] { view.ConnectAllowed(true); }, {"server", "client", "computer"}},
        {[&] { view.ConnectAllowed(false); }, {"close"}},
        {[&] { view.CannedTextsOpen(); }, {"messages"}},
        {[&] { view.ResignAllowed(true); }, {"resign"}},
        {[&] { view.StrengthOpen(); }, {"strength"}},
        {[&] { view.StrengthOffered(3); }, {"item3"}},
        {[&] { view.RecordingStarted(); }, {"recording"}},
        {[&] { view.TakeBackAllowed(true); }, {"undo"}},
        {[&] { view.ClockStarted(); }, {"clock"}},
    };
    for (const auto& [intent, expected] : intents) {
      // Without this the controls switched on by the call before would show up in the list of the
      // next.
      reset();
      intent();
      QCOMPARE(enabled(), expected);
    }
    // ClockStarted is the last entry of the list and no reset follows it, so the timer still runs
    // here at one tick a second. An entry added after it would stop the clock before this check.
    QCOMPARE(mainwindow::TimerInterval(Of(form).Timer1), 1000);
    view.ClockStopped();
    QCOMPARE(mainwindow::TimerInterval(Of(form).Timer1), 0);

    reset();
    // All the strengths are switched on first, so that the declaration has something to switch
    // off: of the six only number 4 stays enabled, and it alone is marked.
    for (QAction* a : Of(form).mnuSrtrong) a->setEnabled(true);
    view.StrengthDeclared(4);
    QCOMPARE(enabled(), (QStringList{"item4", "mark4"}));
    QVERIFY(view.HasDeclared(4));
    QVERIFY(!view.HasDeclared(3));
  }

  // Compares the whole menu as one list, so an item added, removed, renamed or moved has to be
  // entered in the table as well. A disabled menu does not change the state of the items in it: 強さ
  // is off while 入門 below it reads on.
  void menuBarMatchesTheTable() {
    Quiet q;
    Form1 form(q.Options(dir_.path()));
    QStringList items;
    Flatten(form.menuBar()->actions(), 0, items);
    const QStringList expected = {
        "ファイル||on",
        ".開く...(&F)|Ctrl+F|on",
        ".名前を付けて保存...||on",
        ".全手保存||on|check",
        ".-",
        ".強さ||off",
        "..入門||on|check", "..初級||on|check", "..中級||on|check",
        "..中上級||on|check", "..上級||on|check", "..プロ級||on|check",
        ".初期化||on",
        ".取り消し(&Z)|Ctrl+Z|off",
        ".-",
        ".将棋終了(&Q)|Ctrl+Q|on",
        "接続||on",
        ".サーバー（&S）|Ctrl+S|on",
        ".クライアント（&C）|Ctrl+C|on",
        ".コンピュータと対局(&P)||on",
        "..先手（黒）で打つ(&F)||on|check",
        "..後手（白）で打つ(&G)||on|check",
        "..-",
        "..レベル&1　入門||on",
        "..レベル&2　初級||on",
        "..レベル&3　中級||on",
        "..レベル&4　中上級||on",
        "..レベル&5　上級（一手一秒まで）||on",
        "..レベル&6　プロ級（一手三秒まで）||on",
        ".-",
        ".切断(&A)|Ctrl+A|off",
        "投了||off",
        ".投了||on",
        "メッセージ||off",
        ".挨拶||on",
        "..宜しくお願いします。||on", "..ありがとうございました。||on", "..それでは、始めます。||on",
        ".コメント||on",
        "..長考中。しばらく考えさせてください。||on",
        "..ちょっと（10分くらい？）中断します。||on",
        "..それはいい手ですね。||on",
        "..強いですね。||on",
        QString::fromUtf8("..いや\u30FC参りました。||on"),
        ".顔文字||on",
        QString::fromUtf8("..(^_^) わ\uFF0Dい||on"),
        QString::fromUtf8("..m(_ _)m\u3000申し訳ござらぬ。||on"),
        QString::fromUtf8("..(T_T)\u3000そんな\uFF0D||on"),
        QString::fromUtf8("..(>_<)\u3000アイタ\uFF01||on"),
        QString::fromUtf8("..(^_^)v\u3000イエ\uFF0Dイ||on"),
        QString::fromUtf8("..<(_ _)>\u3000参り申した。||on"),
        QString::fromUtf8("..(\uFF3E_^\uFF1B\u3000あの\uFF0D\u30FB\u30FB\u30FB||on"),
        "棋譜再生||on",
        ".起動||on",
        ".書き出し(&E)...||on",
        "表示(&V)||on",
        ".打てる所を表示(&H)||on|check",
        ".石数を表示(&C)||on|check",
        ".最後の手を表示(&L)||on|check",
        ".駒音(&S)||on|check",
        ".最善手を表示(&B)||on|check",
        ".座標を表示(&N)||on|check",
        ".石を返す動き(&F)||on|check",
        ".会話の履歴(&T)|Ctrl+H|on",
        "ヘルプ(&H)||on",
        ".遊び方(&P)|F1|on",
        QString::fromUtf8("バ\uFF0Dジョン情報||on"),
    };
    QCOMPARE(items, expected);
    // The table only tells which items can be marked, so the marks at the start are checked one by
    // one.
    QCOMPARE(Of(form).mnuVSave->isChecked(), false);
    // The player moves first unless told otherwise; the best move is off.
    QCOMPARE(Of(form).mnuFirst->isChecked(), true);
    QCOMPARE(Of(form).mnuSecond->isChecked(), false);
    QCOMPARE(Of(form).mnuBestMove->isChecked(), false);
    QCOMPARE(Of(form).mnuKaomoji.size(), size_t(7));
    QCOMPARE(Of(form).mnuKao->title(), QString::fromUtf8("顔文字"));
  }

  // Tests find each part by its member's name: a name on the wrong item
  // would drive another menu than the one meant.
  void partsCarryTheirMembersNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("menu") << "mnuFile" << "ファイル";
    // The name is looked up letter for letter, so it has to be spelt as the member is, here with
    // "nmu" in front.
    QTest::newRow("item") << "nmuFileOpen" << "開く...(&F)";
    QTest::newRow("checkable item") << "mnuVSave" << "全手保存";
    QTest::newRow("submenu") << "mnuStrong" << "強さ";
    // Members of an array carry their index in the name. The first and the last are both tried, so
    // names shifted by one place would show.
    QTest::newRow("first of an array") << "mnuSrtrong[0]" << "入門";
    QTest::newRow("last of an array") << "mnuSrtrong[5]" << "プロ級";
    QTest::newRow("connect menu") << "mnuConnect" << "接続";
    QTest::newRow("server") << "mnuServer" << "サーバー（&S）";
    QTest::newRow("client") << "mnuClient" << "クライアント（&C）";
    QTest::newRow("close") << "mnuClose" << "切断(&A)";
    QTest::newRow("computer menu") << "mnuComputer" << "コンピュータと対局(&P)";
    QTest::newRow("first") << "mnuFirst" << "先手（黒）で打つ(&F)";
    QTest::newRow("second") << "mnuSecond" << "後手（白）で打つ(&G)";
    QTest::newRow("first level") << "mnuLevel[0]" << "レベル&1　入門";
    QTest::newRow("last level") << "mnuLevel[5]" << "レベル&6　プロ級（一手三秒まで）";
    QTest::newRow("undo") << "mnuUndo" << "取り消し(&Z)";
    QTest::newRow("best move") << "mnuBestMove" << "最善手を表示(&B)";
    // This menu and the item in the next row have the same caption, so only the names tell them
    // apart.
    QTest::newRow("resign menu") << "mnuTEnd" << "投了";
    QTest::newRow("resign") << "mnuToryou" << "投了";
    QTest::newRow("greetings") << "mnuAis[2]" << "それでは、始めます。";
    QTest::newRow("comments") << "mnuCom[0]" << "長考中。しばらく考えさせてください。";
    QTest::newRow("faces menu") << "mnuKao" << "顔文字";
    QTest::newRow("faces") << "mnuKaomoji[3]" << QString::fromUtf8("(>_<)\u3000アイタ\uFF01");
    QTest::newRow("playback") << "mnuPlay" << "起動";
    QTest::newRow("export") << "mnuExport" << "書き出し(&E)...";
    QTest::newRow("sound") << "mnuSound" << "駒音(&S)";
    QTest::newRow("flips") << "mnuFlips" << "石を返す動き(&F)";
    QTest::newRow("history") << "mnuHistory" << "会話の履歴(&T)";
    QTest::newRow("help menu") << "mnuHelp" << "ヘルプ(&H)";
    QTest::newRow("how to play") << "mnuHowTo" << "遊び方(&P)";
    QTest::newRow("version") << "mnuV" << "バ－ジョン情報";
    QTest::newRow("quit") << "mnuEnd" << "将棋終了(&Q)";
    QTest::newRow("pass") << "Command1" << "パス";
    QTest::newRow("send") << "Command5" << "送　信";
  }
  void partsCarryTheirMembersNames() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    Quiet q;
    Form1 form(q.Options(dir_.path()));
    // The search goes through all levels below the form, and the count of 1 rejects a missing name
    // as well as one given twice.
    const QList<QObject*> found = form.findChildren<QObject*>(name);
    QCOMPARE(found.size(), 1);
    QObject* part = found.front();
    // Each kind of part keeps its caption elsewhere: a menu in its title, an action in its text.
    if (auto* menu = qobject_cast<QMenu*>(part)) {
      QCOMPARE(menu->title(), caption);
    } else if (auto* action = qobject_cast<QAction*>(part)) {
      QCOMPARE(action->text(), caption);
    } else {
      // Buttons are read through the property, so their exact type need not be known; a part
      // without such a property gives an empty string and fails.
      QCOMPARE(part->property("text").toString(), caption);
    }
  }

  void partNamesAreUnique() {
    Quiet q;
    Form1 form(q.Options(dir_.path()));
    QStringList names;
    for (const QObject* o : form.findChildren<QObject*>()) {
      // Parts without a name are left out, as are those whose names begin with qt_, which Qt gives
      // to its own inner widgets and may use more than once.
      if (!o->objectName().isEmpty() && !o->objectName().startsWith(QLatin1String("qt_")))
        names << o->objectName();
    }
    // Guards the next check, which an empty list would pass with 0 on both sides.
    QVERIFY(names.contains("BanHwnd"));
    // A set keeps one copy of each name, so two parts sharing a name make the list one longer than
    // the set.
    QCOMPARE(names.size(), QSet<QString>(names.begin(), names.end()).size());
  }

  void controls_data() {
    QTest::addColumn<QString>("name");
    // Positions are relative to the board widget, which the test requires as the parent of each
    // control.
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("mincho");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("Command1") << "Command1" << QRect(424, 88, 65, 25) << "パス" << false << false << "";
    QTest::newRow("Combo1") << "Combo1" << QRect(8, 416, 97, 20) << "" << true << true
                            << QString::fromUtf8("クライエント接続の場合、接続するサ\uFF0Dバアドレスを選択してください。");
    QTest::newRow("Command5") << "Command5" << QRect(408, 376, 57, 25)
                              << QString::fromUtf8("送\u3000信") << false << false
                              << "メッセージを送信します。";
    QTest::newRow("Text2") << "Text2" << QRect(8, 376, 393, 25) << "" << true << true
                           << "ダブルクリックで、テキストボックス内を消去できます。";
    QTest::newRow("Text1") << "Text1" << QRect(120, 416, 89, 25) << "" << true << true << "";
  }
  void controls() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    QFETCH(bool, mincho);
    QFETCH(QString, toolTip);
    Quiet q;
    Form1 form(q.Options(dir_.path()));
    QWidget* w = nullptr;
    QString shown;
    if (name == "Command1") { w = Of(form).Command1; shown = Of(form).Command1->text(); }
    if (name == "Combo1") { w = Of(form).Combo1; }
    if (name == "Command5") { w = Of(form).Command5; shown = Of(form).Command5->text(); }
    if (name == "Text2") { w = Of(form).Text2; shown = Of(form).Text2->text(); }
    if (name == "Text1") { w = Of(form).Text1; shown = Of(form).Text1->text(); }
    // A new row needs its own branch above; a name that is not handled there stops the test here.
    QVERIFY(w != nullptr);
    QCOMPARE(w->geometry(), geometry);
    QCOMPARE(w->parentWidget(), static_cast<QWidget*>(Of(form).BanHwnd));
    QCOMPARE(shown, text);
    QCOMPARE(w->isEnabled(), enabled);
    QCOMPARE(w->toolTip(), toolTip);
    // The font is checked only for the rows marked for it; the two buttons are left out.
    if (mincho) {
      QCOMPARE(w->font().family(), QString::fromUtf8("ＭＳ 明朝"));
      QCOMPARE(w->font().pointSize(), 9);
    }
  }

  void startsWithTheFixedWindowAndState() {
    Quiet q;
    // The form is not shown in this test, so everything below is the state before any paint.
    Form1 form(q.Options(dir_.path()));
    QCOMPARE(form.windowTitle(), QString::fromUtf8("ミョルト"));
    QCOMPARE(Of(form).BanHwnd->size(), QSize(511, 447));
    // Equal smallest and largest sizes are what keep the window from being resized by hand.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.game().State().MyColour, board::Colour::Black);
    QCOMPARE(form.game().State().MyTurn, true);
    QCOMPARE(form.game().State().BanReady, false);
    // The opening position is there as text at once, while the parsed board further down is still
    // empty; the first paint brings the two together.
    QCOMPARE(form.game().Ban().text, board::kInitialPosition);
    QCOMPARE(form.Board().View().Painted(), false);
    QCOMPARE(form.Board().View().Renderer().Metrics.KomaW, 40);  // the committed stone image
    QVERIFY(form.internals().sound.isOpen("koma"));
    // Nothing is drawn and nothing parsed before the first paint.
    for (const auto& surface : form.Board().View().Renderer().Surfaces) QVERIFY(!surface.HasImage());
    QVERIFY(!form.Board().View().Renderer().SpritesLoaded);
    QCOMPARE(form.game().Ban().board, board::Board());
    QVERIFY(Of(form).BanHwnd->Screen().isNull());
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
  }

  void firstPaintFixesTheWindowAndDraws() {
    Quiet q;
    Form1 form(q.Options(dir_.path()));
    // Moved away from the corner first, so that the origin found below can only be the work of the
    // first paint.
    form.move(200, 150);
    form.show();
    // The paint comes through the event loop, so the test has to let events run until it has
    // happened.
    QTRY_VERIFY_WITH_TIMEOUT(form.Board().View().Painted(), 5000);
    QCOMPARE(form.Board().View().ClientRect(), QRect(0, 0, 511, 447));
    const QRect outer = Of(form).BanHwnd->GetWindowRect();
    QCOMPARE(outer.topLeft(), QPoint(0, 0));
    // The outer rectangle is 48 pixels taller than the client area: 447 + 48 = 495, with the width
    // the same.
    QCOMPARE(outer.size(), QSize(511, 447 + 48));
    QCOMPARE(form.game().State().BanReady, true);
    QCOMPARE(QString::fromStdString(board_test::NameAt(form.game().Ban().board, 3, 3)), QString("bl1"));
    // The window shows the back surface: the black stone on (3, 3), the tray.
    const QImage& screen = Of(form).BanHwnd->Screen();
    QCOMPARE(screen.size(), QSize(511, 447));
    // Both sides name one pixel, written in two ways: 3 * 43 + 71 + 20 and 3 * 43 + 91 are both
    // 220, and 3 * 43 + 11 + 20 and 3 * 43 + 31 are both 160.
    QCOMPARE(screen.pixel(3 * 43 + 71 + 20, 3 * 43 + 11 + 20), form.Board().View().Back().Pixels().pixel(3 * 43 + 91, 3 * 43 + 31));
    QCOMPARE(screen.copy(0, 0, 511, 447), form.Board().View().Back().Pixels());
  }

  void laterPaintsCopyTheWholeBackSurface() {
    Quiet q;
    Form1 form(q.Options(dir_.path()));
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(form.Board().View().Painted(), 5000);
    // Two marks near opposite corners are set in the back surface alone; the screen cannot show
    // them until a paint copies them over.
    form.WritableBackImage().setPixel(5, 5, qRgb(1, 2, 3));
    form.WritableBackImage().setPixel(500, 440, qRgb(4, 5, 6));
    // Only a square of 2 by 2 pixels is declared invalid. Neither mark lies in it, so their
    // arrival on the screen shows that the whole surface was copied.
    Of(form).BanHwnd->InvalidateRect(QRect(0, 0, 2, 2), true);
    // The mask drops the alpha byte, so only the red, green and blue parts are compared.
    QTRY_COMPARE_WITH_TIMEOUT(Of(form).BanHwnd->Screen().pixel(500, 440) & 0xFFFFFF,
                              qRgb(4, 5, 6) & 0xFFFFFF, 5000);
    QCOMPARE(Of(form).BanHwnd->Screen().pixel(5, 5) & 0xFFFFFF, qRgb(1, 2, 3) & 0xFFFFFF);
  }

  void sizeMessageBeforeFirstPaintLeavesTheWindowAlone() {
    Quiet q;
    Form1 form(q.Options(dir_.path()));
    form.move(123, 77);
    const QPoint before = form.pos();
    // The first size is the new one, the second the old. sendEvent delivers the event before it
    // returns, so the position can be compared straight away.
    QResizeEvent resized(QSize(300, 300), Of(form).BanHwnd->size());
    QApplication::sendEvent(Of(form).BanHwnd, &resized);
    QCOMPARE(form.pos(), before);
  }

  // Every size change after the first paint puts the window back to its
  // fixed size, wherever it stands now.
  void sizeChangeKeepsTheFixedSizeAtTheNormalPosition_data() {
    QTest::addColumn<bool>("minimize");
    QTest::newRow("minimized and restored") << true;
    QTest::newRow("resized by force") << false;
  }
  void sizeChangeKeepsTheFixedSizeAtTheNormalPosition() {
    QFETCH(bool, minimize);
    Quiet q;
    Form1 form(q.Options(dir_.path()));
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(form.Board().View().Painted(), 5000);
    // The move has to wait for the first paint, which itself puts the window at the origin.
    form.move(200, 150);
    if (minimize) {
      form.showMinimized();
      form.showNormal();
    } else {
      // Asks for a wrong size at the same place, so a correct result needs the size put back and
      // the position left alone.
      Of(form).BanHwnd->MoveWindow(200, 150, 300, 300, true);
    }
    // The remembered normal position and the real one are both checked, since they are kept apart.
    QCOMPARE(Of(form).BanHwnd->Drag().Placement.normalPosition.topLeft(), QPoint(200, 150));
    const QRect outer = Of(form).BanHwnd->GetWindowRect();
    QCOMPARE(outer.topLeft(), QPoint(200, 150));
    QCOMPARE(Of(form).BanHwnd->size(), QSize(511, 447));
    QCOMPARE(form.Board().View().ClientRect(), QRect(0, 0, 511, 447));
  }

  // However the desktop is asked to maximize or fill the screen, by the
  // program or by the title bar (which asks the native window itself), or
  // resizes the window from outside, the window goes back to its normal state
  // at its fixed size and runs on. On a
  // Wayland desktop a wrong maximized size ended the program.
  void desktopStateRequestsKeepTheFixedSize_data() {
    QTest::addColumn<QString>("request");
    QTest::newRow("showMaximized") << "showMaximized";
    QTest::newRow("showFullScreen") << "showFullScreen";
    QTest::newRow("title bar maximize") << "native maximized";
    QTest::newRow("native full screen") << "native full screen";
    // What a window manager does that maximizes against the size hints.
    QTest::newRow("resized from outside") << "native resize";
  }
  void desktopStateRequestsKeepTheFixedSize() {
    QFETCH(QString, request);
    Quiet q;
    Form1 form(q.Options(dir_.path()));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY_WITH_TIMEOUT(form.Board().View().Painted(), 5000);
    const QSize outer = form.size();
    QCOMPARE(form.minimumSize(), outer);
    QCOMPARE(form.maximumSize(), outer);
    QWindow* native = form.windowHandle();
    QVERIFY(native != nullptr);
    // Built after the first paint and before the request, so that the list begins with what the
    // request brings about.
    DesktopReports reports(*native);
    if (request == "showMaximized") form.showMaximized();
    if (request == "showFullScreen") form.showFullScreen();
    if (request == "native maximized") {
      // Flips the maximized bit and keeps the others.
      native->setWindowStates(native->windowStates() ^ Qt::WindowMaximized);
    }
    // Larger than the fixed size, but no change of state, which is why the wait below is told that
    // no large state was asked for.
    if (request == "native resize") native->resize(1000, 700);
    if (request == "native full screen") native->setWindowStates(Qt::WindowFullScreen);
    // The desktop has answered the request and the undo.
    QTRY_VERIFY_WITH_TIMEOUT(reports.ShownNormalAfterwards(request != "native resize"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!(form.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)),
                             5000);
    QTRY_COMPARE_WITH_TIMEOUT(form.size(), outer, 5000);
    // The widget and its native window each hold a state of their own, and one may be back to
    // normal before the other.
    QTRY_VERIFY_WITH_TIMEOUT(
        !(native->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen)), 5000);
    QCOMPARE(native->maximumSize(), outer);
    QCOMPARE(Of(form).BanHwnd->size(), QSize(511, 447));
    QVERIFY(form.isVisible());
    // Still drawing: a later paint reaches the window.
    form.WritableBackImage().setPixel(500, 440, qRgb(4, 5, 6));
    // The pixel was set in the back surface only, so this redraw is what has to carry it to the
    // screen.
    window_parts::HostOf(form).RedrawAll();
    QTRY_COMPARE_WITH_TIMEOUT(Of(form).BanHwnd->Screen().pixel(500, 440) & 0xFFFFFF,
                              qRgb(4, 5, 6) & 0xFFFFFF, 5000);
  }

  // What each event of the connection shows in the window, and whether the
  // copy is connected after it. The sockets report to the game, not to the
  // window; the events are handed to the game as its connection does.
  void connectionEventsReachTheWindow_data() {
    // Chooses the call made in the test; the other columns are what must be seen after it.
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("text2");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("connected");
    QTest::newRow("connect") << "connected" << QString::fromUtf8("サーバーと接続が完了しました。")
                             << QStringList() << true;
    // A failed connect tells its reason and stays unconnected.
    QTest::newRow("failed connect") << "refused" << QString::fromUtf8("接続が拒否された。")
                                    << QStringList() << false;
    QTest::newRow("close") << "closed" << "CLOSE" << QStringList() << false;
    // This failure is told in a box alone, so the message line stays empty.
    QTest::newRow("accept failure") << "no descriptor" << ""
                                    << QStringList{QString::fromUtf8("利用可能なファイル番号が存在しない。")}
                                    << false;
    QTest::newRow("bind failure") << "address in use" << QString::fromUtf8("BINDできません。")
                                  << QStringList{QString::fromUtf8("指定されたアドレスは使用中。")}
                                  << false;
  }
  void connectionEventsReachTheWindow() {
    QFETCH(QString, event);
    QFETCH(QString, text2);
    QFETCH(QStringList, boxes);
    QFETCH(bool, connected);
    Quiet q;
    Form1 form(q.Options(dir_.path()));
    net::ConnectionEvents& events = game::PartsOf(form.game()).Link;
    // Emptied beforehand, so that an empty text in a row means the event wrote nothing there.
    Of(form).Text2->clear();
    if (event == "connected") events.Connected();
    if (event == "refused") events.ConnectFailed({QAbstractSocket::ConnectionRefusedError});
    if (event == "closed") events.Closed();
    // Here and in the bind failure the system's own error number goes along with Qt's code; the
    // refused connection is given Qt's code alone.
    if (event == "no descriptor") events.AcceptFailed({QAbstractSocket::SocketResourceError, EMFILE});
    if (event == "address in use") events.BindFailed({QAbstractSocket::AddressInUseError, EADDRINUSE});
    QCOMPARE(Of(form).Text2->text(), text2);
    QCOMPARE(q.boxes, boxes);
    QCOMPARE(form.game().State().Connected, connected);
  }

  // Only the server list fills the box: what is typed stays as typed, and
  // Enter adds nothing to the list.
  void typedAddressStaysAsTyped() {
    Quiet q;
    Form1 form(q.Options(dir_.path()));
    Of(form).Combo1->addItem("192.168.0.10");
    // The first entry added to an empty combo box becomes its current text, so the edit line is
    // cleared before typing.
    Of(form).Combo1->setEditText(QString());
    form.show();
    // Typed keys need the focus, and a widget gets that only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    Of(form).Combo1->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(Of(form).Combo1->hasFocus(), 5000);
    QTest::keyClicks(Of(form).Combo1, "192.168.0.1");
    QCOMPARE(Of(form).Combo1->currentText(), QString("192.168.0.1"));
    QTest::keyClick(Of(form).Combo1, Qt::Key_Return);
    // An editable combo box adds the typed text to its list on Enter unless told not to; the count
    // of 1 shows that it did not.
    QCOMPARE(Of(form).Combo1->count(), 1);
    QCOMPARE(Of(form).Combo1->currentText(), QString("192.168.0.1"));
  }

  void unreadablePositionIsRefusedWhole_data() {
    QTest::addColumn<QString>("position");
    // The first two codes are good and only the third is not, so a reader that filled in cells as
    // it went would leave two of them changed.
    QTest::newRow("code 3") << "0,1,3";
    QTest::newRow("negative") << "-1";
    // Each code is valid, but 64 times "2," and one more "2" make 65 elements for 64 cells.
    QTest::newRow("65 elements") << QString("2,").repeated(64) + "2";
  }
  void unreadablePositionIsRefusedWhole() {
    QFETCH(QString, position);
    Quiet q;
    Form1 form(q.Options(dir_.path()));
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(form.Board().View().Painted(), 5000);
    // Taken after the first paint, when the board holds the opening position, so a board that was
    // wiped or partly filled would differ from it.
    const board::Board cells = form.game().Ban().board;
    const QImage picture = form.WritableBackImage().copy();
    QVERIFY(!form.game().ShowPosition(position.toStdString()));
    QCOMPARE(form.game().Ban().board, cells);
    QCOMPARE(form.WritableBackImage(), picture);
    QCOMPARE(Of(form).Text2->text(), QString::fromUtf8("局面を読み込めませんでした。"));
  }

  void versionBox() {
    Quiet q;
    Form1 form(q.Options(dir_.path()));
    Of(form).mnuV->trigger();
    QCOMPARE(q.boxes, QStringList{QString::fromUtf8("ミョルト\u3000Ver1.02")});
  }

  // The boxes of the desktop itself, with no test hooks: the application's
  // title as caption, one OK button, the text shown as it stands.
  void versionBoxOnTheDesktop() {
    Form1 form(DesktopBoxes(dir_.path()));
    SeenBox seen;
    QVERIFY(WhileModal<QMessageBox>([&] { Of(form).mnuV->trigger(); }, [&](QMessageBox* box) {
      seen.caption = box->windowTitle();
      seen.text = box->text();
      seen.format = box->textFormat();
      for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
      // The click closes the box and so lets the call that opened it return.
      box->button(QMessageBox::Ok)->click();
    }));
    QCOMPARE(seen.caption, QString::fromUtf8("ミョルト"));
    QCOMPARE(seen.text, QString::fromUtf8("ミョルト\u3000Ver1.02"));
    QCOMPARE(seen.buttons.size(), 1);
    // As plain text a message shows its characters as they are; with automatic detection, text
    // that looks like markup would be rendered.
    QCOMPARE(seen.format, Qt::PlainText);
  }

  // The pass question on the desktop: yes and no, no the default, so that
  // a key meant for the board passes nothing.
  void passQuestionOnTheDesktop() {
    Form1 form(DesktopBoxes(dir_.path()));
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(form.Board().View().Painted(), 5000);
    Of(form).mnuLevel[0]->trigger();  // an opponent, the player to move
    QVERIFY(Of(form).Command1->isEnabled());
    SeenBox seen;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton byDefault = QMessageBox::NoButton;
    QVERIFY(WhileModal<QMessageBox>([&] { Of(form).Command1->click(); }, [&](QMessageBox* box) {
      seen.caption = box->windowTitle();
      seen.text = box->text();
      // The buttons are compared by their standard codes, because their captions depend on the
      // language of the desktop.
      for (QAbstractButton* b : box->buttons()) buttons << box->standardButton(b);
      byDefault = box->standardButton(box->defaultButton());
      box->button(QMessageBox::No)->click();
    }));
    QCOMPARE(seen.caption, QString::fromUtf8("ミョルト"));
    QCOMPARE(seen.text, QString::fromUtf8("打てる所があります。パスしますか？"));
    // The order of the buttons in a box differs between desktops. Sorted by code, Yes comes before
    // No.
    std::sort(buttons.begin(), buttons.end());
    QCOMPARE(buttons, (QList<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::No}));
    QCOMPARE(byDefault, QMessageBox::No);
    // After No the game is as it was: no move counted, still the player's turn, and the pass
    // button still on.
    QCOMPARE(form.game().State().TeCount, 0);
    QCOMPARE(form.game().State().MyTurn, true);
    QVERIFY(Of(form).Command1->isEnabled());
  }

  // A question the peer raised is a box that is not modal and runs no
  // event loop: the window goes on while it is open. The player's click
  // answers it once; closed by the game, it gives no answer at all.
  void peerQuestionOnTheDesktop_data() {
    QTest::addColumn<int>("answer");  // 1 yes, 0 no, -1 closed by the game, -2 by the exit
    QTest::newRow("answered yes") << 1;
    QTest::newRow("answered no") << 0;
    QTest::newRow("closed unanswered") << -1;
    QTest::newRow("closed at the exit") << -2;
  }
  void peerQuestionOnTheDesktop() {
    QFETCH(int, answer);
    Form1 form(DesktopBoxes(dir_.path()));
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(form.Board().View().Painted(), 5000);
    game::GameHost& host = form;
    QList<bool> answers;
    // The answers go into a list and not into one variable, so that a second answer would show as
    // a second entry and none as an empty list.
    host.Ask(game::PeerQuestion::NewGame, QString::fromUtf8("新しい対局を始めますか？"),
             [&](bool yes) { answers << yes; });
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QList<QMessageBox*> boxes = form.findChildren<QMessageBox*>();
    QCOMPARE(boxes.size(), 1);
    QMessageBox* box = boxes.front();
    // Ask returns without waiting, so the box may come up only when events run.
    QTRY_VERIFY_WITH_TIMEOUT(box->isVisible(), 5000);
    QCOMPARE(box->windowTitle(), QString::fromUtf8("ミョルト"));
    QCOMPARE(box->text(), QString::fromUtf8("新しい対局を始めますか？"));
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->standardButton(box->defaultButton()), QMessageBox::No);
    // Becomes null when the box is deleted, which shows that the box is gone and not merely
    // hidden.
    QPointer<QMessageBox> gone(box);
    if (answer == -2) {
      // Leaving the program with the question open must take the box down without calling the
      // answer function.
      form.FileExit();
    } else if (answer < 0) {
      host.CloseQuestion(game::PeerQuestion::NewGame);
    } else {
      box->button(answer == 1 ? QMessageBox::Yes : QMessageBox::No)->click();
    }
    QTRY_VERIFY_WITH_TIMEOUT(gone.isNull(), 5000);
    // Closing it again, or the other kind, changes nothing.
    host.CloseQuestion(game::PeerQuestion::NewGame);
    host.CloseQuestion(game::PeerQuestion::ChooseGame);
    // Lets anything still waiting in the queue run, so that a late answer would be in the list
    // before it is compared.
    QCoreApplication::processEvents();
    // The two negative cases expect an empty list; 1 expects a single true and 0 a single false.
    QCOMPARE(answers, answer < 0 ? QList<bool>{} : QList<bool>{answer == 1});
  }

  void inputBoxOnTheDesktop_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("answer");
    QTest::newRow("typed and confirmed") << "kifu1" << true << "kifu1";
    // The text is typed before the cancel, so the empty answer shows that it was thrown away.
    QTest::newRow("cancelled") << "kifu1" << false << "";
    QTest::newRow("confirmed empty") << "" << true << "";
  }
  void inputBoxOnTheDesktop() {
    QFETCH(QString, typed);
    QFETCH(bool, accept);
    QFETCH(QString, answer);
    Form1 form(DesktopBoxes(dir_.path()));
    SeenBox seen;
    // A value the box does not give in these rows, so an empty answer can be told from one that
    // was not assigned.
    QString given = QStringLiteral("unset");
    QVERIFY(WhileModal<QInputDialog>([&] { given = form.InputBox(QStringLiteral("prompt")); },
                                     [&](QInputDialog* box) {
                                       seen.caption = box->windowTitle();
                                       seen.text = box->labelText();
                                       // Reads the text the box opened with, before the next line
                                       // replaces it.
                                       seen.buttons << box->textValue();
                                       box->setTextValue(typed);
                                       if (accept) box->accept(); else box->reject();
                                     }));
    QCOMPARE(seen.caption, QString::fromUtf8("ミョルト"));
    QCOMPARE(seen.text, QString("prompt"));
    QCOMPARE(seen.buttons, QStringList{QString()});  // an empty default answer
    QCOMPARE(given, answer);
  }

  // In the three text boxes Ctrl+A selects all and Ctrl+C copies, as in any
  // program; the menus' shortcuts act wherever else the keyboard is: on the
  // board at start-up and after a click on it. Keys the boxes have no use
  // for reach the menus from the boxes too.
  void editingKeysInTheBoxesMenuKeysElsewhere_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("outcome");  // "selected all", "copied" or the menu item
    // Plain integers, because a value streamed into a row must have exactly the type of its
    // column; the enum would not be accepted as an int.
    const int A = Qt::Key_A, C = Qt::Key_C;
    QTest::newRow("start-up Ctrl+S") << "start-up" << int(Qt::Key_S) << "mnuServer";
    QTest::newRow("start-up Ctrl+C") << "start-up" << C << "mnuClient";
    QTest::newRow("start-up Ctrl+A") << "start-up" << A << "mnuClose";
    QTest::newRow("start-up Ctrl+F") << "start-up" << int(Qt::Key_F) << "nmuFileOpen";
    QTest::newRow("start-up Ctrl+Q") << "start-up" << int(Qt::Key_Q) << "mnuEnd";
    QTest::newRow("Text1 Ctrl+A") << "Text1" << A << "selected all";
    QTest::newRow("Text1 Ctrl+C") << "Text1" << C << "copied";
    QTest::newRow("Text2 Ctrl+A") << "Text2" << A << "selected all";
    QTest::newRow("Text2 Ctrl+C") << "Text2" << C << "copied";
    QTest::newRow("Combo1 Ctrl+A") << "Combo1" << A << "selected all";
    QTest::newRow("Combo1 Ctrl+C") << "Combo1" << C << "copied";
    QTest::newRow("Text2 Ctrl+S") << "Text2" << int(Qt::Key_S) << "mnuServer";
    QTest::newRow("Combo1 Ctrl+F") << "Combo1" << int(Qt::Key_F) << "nmuFileOpen";
    QTest::newRow("Text1 Ctrl+Q") << "Text1" << int(Qt::Key_Q) << "mnuEnd";
    QTest::newRow("board clicked after Text2, Ctrl+C") << "board after Text2" << C << "mnuClient";
    QTest::newRow("board clicked after Combo1, Ctrl+A") << "board after Combo1" << A << "mnuClose";
    // The board's own keys take nothing from the menus.
    QTest::newRow("board after arrow keys, Ctrl+S")
        << "board after arrows" << int(Qt::Key_S) << "mnuServer";
    QTest::newRow("board after arrow keys, Ctrl+C") << "board after arrows" << C << "mnuClient";
    QTest::newRow("board after arrow keys, Ctrl+Q")
        << "board after arrows" << int(Qt::Key_Q) << "mnuEnd";
  }
  void editingKeysInTheBoxesMenuKeysElsewhere() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QString, outcome);
    Quiet q;
    Form1 form(q.Options(dir_.path()));
    const QMap<QString, QAction*> items = {{"mnuClient", Of(form).mnuClient},
                                           {"mnuClose", Of(form).mnuClose},
                                           {"mnuServer", Of(form).mnuServer},
                                           {"nmuFileOpen", Of(form).nmuFileOpen},
                                           {"mnuEnd", Of(form).mnuEnd}};
    QStringList fired;
    for (auto it = items.begin(); it != items.end(); ++it) {
      // Counted only: the commands themselves would go to the network.
      QObject::disconnect(it.value(), &QAction::triggered, &form, nullptr);
      const QString name = it.key();
      // The name is copied into the function, since the loop's own variable is gone when the item
      // fires.
      QObject::connect(it.value(), &QAction::triggered, &form, [&fired, name] { fired << name; });
    }
    // As while connected, when Ctrl+A in a box used to drop the connection.
    Of(form).mnuClose->setEnabled(true);
    Of(form).Combo1->setEditText("abc");
    Of(form).Text1->setText("abc");
    Of(form).Text2->setText("abc");
    // The boxes hold "abc" and the clipboard "before", so a copy can be told from a key that left
    // the clipboard alone.
    QApplication::clipboard()->setText("before");
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Nothing has been clicked yet, so this also checks that the board has the keyboard from the
    // start.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(Of(form).BanHwnd),
                              5000);
    QLineEdit* box = nullptr;
    QWidget* boxWidget = nullptr;
    // The prefix "board after " is 12 characters long, so "board after Text2" gives "Text2".
    // "start-up" and "arrows" name no box, and both pointers then stay null.
    const QString boxName = focus.startsWith("board after ") ? focus.mid(12) : focus;
    if (focus == "board after arrows") {
      QTest::keyClick(Of(form).BanHwnd, Qt::Key_Down);
      QTest::keyClick(Of(form).BanHwnd, Qt::Key_Left);
      QVERIFY(form.Board().View().CursorShown());
      // The cursor is shown and stands in column 2, which tells that the board took the arrow keys
      // before the menu key is tried.
      QCOMPARE(form.Board().View().CursorCell().x, 2);
    }
    if (boxName == "Text1") { box = Of(form).Text1; boxWidget = Of(form).Text1; }
    if (boxName == "Text2") { box = Of(form).Text2; boxWidget = Of(form).Text2; }
    // The combo box takes the focus, but the selection belongs to the line edit inside it, hence
    // the two pointers.
    if (boxName == "Combo1") { box = Of(form).Combo1->lineEdit(); boxWidget = Of(form).Combo1; }
    if (boxWidget != nullptr) {
      boxWidget->setFocus();
      QTRY_VERIFY_WITH_TIMEOUT(boxWidget->hasFocus(), 5000);
      // Gaining the focus may select the text. Starting with nothing selected makes a full
      // selection the work of Ctrl+A; a copy needs something selected and gets it in the next
      // line.
      box->deselect();
      if (outcome == "copied") box->selectAll();
    }
    if (focus.startsWith("board after ") && boxWidget != nullptr) {
      QTest::mouseClick(Of(form).BanHwnd, Qt::LeftButton, {}, QPoint(200, 200));
      QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(Of(form).BanHwnd),
                                5000);
    }
    // The key goes to whatever has the focus, as a key from the keyboard would.
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target != nullptr);
    QTest::keyClick(target, Qt::Key(key), Qt::ControlModifier);
    if (outcome == "selected all") {
      QCOMPARE(fired, QStringList());
      QCOMPARE(box->selectedText(), QString("abc"));
      QCOMPARE(QApplication::clipboard()->text(), QString("before"));
    } else if (outcome == "copied") {
      QCOMPARE(fired, QStringList());
      QCOMPARE(QApplication::clipboard()->text(), QString("abc"));
    } else {
      // The list must hold the one name once: a second firing or another item would make it longer
      // or different.
      QCOMPARE(fired, QStringList{outcome});
      QCOMPARE(QApplication::clipboard()->text(), QString("before"));
    }
  }

  void quitReleasesEverythingOnce() {
    Quiet q;
    // Made with new because the window deletes itself on closing; a local would be destroyed
    // twice.
    auto* form = new Form1(q.Options(dir_.path()));
    form->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<Form1> alive(form);
    form->show();
    QTRY_VERIFY_WITH_TIMEOUT(form->Board().View().Painted(), 5000);
    Of(*form).mnuEnd->trigger();  // FileExit, then the close runs it a second time
    // The deletion is done by the event loop after the close, so the test waits for the pointer to
    // become null.
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 5000);
    QVERIFY(q.boxes.isEmpty());
  }

  void fileExitTwiceIsHarmless() {
    Quiet q;
    Form1 form(q.Options(dir_.path()));
    // Kept so that a press can be sent straight to the board widget after the exit.
    auto* client = static_cast<mainwindow::BoardWidget*>(form.centralWidget());
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(form.Board().View().Painted(), 5000);
    // A peer socket whose far end the test holds, to see it closed.
    int ends[2];
    // A connected pair of local sockets stands in for the network: one end is handed to the game
    // as its peer, the other stays with the test.
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    const int farEnd = ends[1];
    QVERIFY(game::PartsOf(form.game()).Connection.AdoptPeer(ends[0]));
    QVERIFY(form.internals().sound.isOpen("koma"));
    form.FileExit();
    QVERIFY(form.Board().View().Released());
    for (const auto& s : form.Board().View().Renderer().Surfaces) QVERIFY(!s.HasImage());
    char byte;
    // Zero bytes mean that the other end was closed. With MSG_DONTWAIT an end still open gives -1
    // at once, so the test fails and does not hang.
    QCOMPARE(::recv(farEnd, &byte, 1, MSG_DONTWAIT), ssize_t(0));
    ::close(farEnd);
    QVERIFY(!form.game().PeerSocketOpen());
    QVERIFY(!form.game().Listening());
    QVERIFY(!form.internals().sound.isOpen("koma"));
    // The board's events went first: a press on the tray reaches nothing of
    // the window's.
    const int trayX = form.Board().View().Renderer().Metrics.TrayX + 20;
    window_parts::Press(*client, QPoint(trayX, 30));
    // An empty colour means that the press did not start a drag.
    QVERIFY(!Of(form).BanHwnd->Drag().DragColour);
    // The second call finds the surfaces, the socket and the sound already given up and must pass
    // over them without a message.
    form.FileExit();
    QVERIFY(form.Board().View().Released());
    QVERIFY(q.boxes.isEmpty());
  }
};

// Supplies the main function, which creates the application object the widgets need and runs the
// slots of the class. The include after it brings in the moc output, needed because a class with
// Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(Form1Test)
#include "test_form1.moc"
