// SPDX-License-Identifier: GPL-3.0-or-later
// The controls and the menu bar of the main window, at the positions of the
// original's design (given in twips, 15 twips to the pixel).
#include <QActionGroup>
#include <QFont>
#include <QMenuBar>

#include "mainwindow/form1.h"
#include "game/canned_texts.h"
#include "platform/twips.h"

namespace mainwindow {

namespace {

using platform::MinchoFont;

// Converts a design rectangle from twips and hands back the same pointer in its own type, so a
// control can be created, placed and stored in one expression. With 15 twips to the pixel, the
// pass button's 6360, 1320, 975, 375 becomes left 424, top 88, width 65 and height 25.
template <typename Control>
Control* Place(Control* control, int left, int top, int width, int height) {
  return platform::PlaceTwips(control, left, top, width, height);
}

// The objectName of a control, menu or item is its member's name; of an
// element of an array, the name and the index, "mnuSrtrong[2]".
template <typename Part>
Part* Named(Part* part, const char* name) {
  part->setObjectName(QLatin1String(name));
  return part;
}

// N is deduced from the member array, so the names follow its size: the seven elements of
// mnuKaomoji become "mnuKaomoji[0]" to "mnuKaomoji[6]". Each element is dereferenced, so the array
// must be filled first.
template <typename Part, size_t N>
void NameArray(const std::array<Part*, N>& parts, const char* name) {
  for (size_t i = 0; i < N; ++i)
    parts[i]->setObjectName(QStringLiteral("%1[%2]").arg(QLatin1String(name)).arg(i));
}

// The computer's levels, 1 to 6, by the strength words of the declaration;
// the two strongest think against a clock.
const char* const kLevelCaptions[] = {
    "レベル&1　入門",   "レベル&2　初級", "レベル&3　中級", "レベル&4　中上級",
    "レベル&5　上級（一手一秒まで）", "レベル&6　プロ級（一手三秒まで）",
};

// The menu owns the new action. Without a shortcut argument the action gets none; otherwise the
// text, such as "Ctrl+F", is parsed by QKeySequence.
QAction* AddItem(QMenu* menu, const QString& caption, const QString& shortcut = {}) {
  QAction* action = menu->addAction(caption);
  if (!shortcut.isEmpty()) action->setShortcut(QKeySequence(shortcut));
  return action;
}

}  // namespace

// The visible controls are children of the board area, so client_ must exist by now, their
// positions count from its corner, and Qt deletes them with it. The order of creation is also the
// default Tab order, so moving a block changes how the focus travels.
void Form1::BuildControls() {
  QWidget* client = client_;
  Command1 = Place(new QPushButton(QString::fromUtf8("パス"), client), 6360, 1320, 975, 375);
  Command1->setEnabled(false);

  Combo1 = Place(new QComboBox(client), 120, 6240, 1455, 300);
  // Must come before the calls below: it creates the line edit that the completer and the edit
  // text belong to, and a default completer along with it.
  Combo1->setEditable(true);
  // A typed address is taken as it stands: no completion from the list
  // (which would turn "192.168.0.1" into "192.168.0.10"), and Enter does not
  // add it to the list.
  Combo1->setCompleter(nullptr);
  Combo1->setInsertPolicy(QComboBox::NoInsert);
  // Fills the edit field only; the drop-down list stays empty.
  Combo1->setEditText("Combo1");
  Combo1->setFont(MinchoFont(9));
  Combo1->setToolTip(QString::fromUtf8(
      "クライエント接続の場合、接続するサ－バアドレスを選択してください。"));

  // Only created here, with no interval and not started.
  Timer1 = new QTimer(this);

  Command5 = Place(new QPushButton(QString::fromUtf8("送　信"), client), 6120, 5640, 855, 375);
  Command5->setToolTip(QString::fromUtf8("メッセージを送信します。"));
  Command5->setEnabled(false);

  // Ends at pixel 401 (left 8, width 393), which leaves 7 pixels before the send button at 408.
  Text2 = Place(new QLineEdit(client), 120, 5640, 5895, 375);
  Text2->setFont(MinchoFont(9));
  Text2->setToolTip(QString::fromUtf8("ダブルクリックで、テキストボックス内を消去できます。"));

  Text1 = Place(new QLineEdit(client), 1800, 6240, 1335, 375);
  Text1->setFont(MinchoFont(9));

  // The one name here that differs from its member's, client_.
  client->setObjectName(QStringLiteral("BanHwnd"));
  Named(Command1, "Command1");
  Named(Combo1, "Combo1");
  Named(Timer1, "Timer1");
  Named(Command5, "Command5");
  Named(Text2, "Text2");
  Named(Text1, "Text1");
}

// Builds the items and their starting state but connects no signal, so the marks set here run no
// handler as long as the connections are made afterwards. The members stay null until this has
// run.
void Form1::BuildMenus() {
  QMenuBar* bar = menuBar();
  mnuFile = bar->addMenu(QString::fromUtf8("ファイル"));
  nmuFileOpen = AddItem(mnuFile, QString::fromUtf8("開く...(&F)"), "Ctrl+F");
  mnuSave = AddItem(mnuFile, QString::fromUtf8("名前を付けて保存..."));
  mnuVSave = AddItem(mnuFile, QString::fromUtf8("全手保存"));
  mnuVSave->setCheckable(true);
  mnuFile->addSeparator();
  mnuStrong = mnuFile->addMenu(QString::fromUtf8("強さ"));
  for (size_t i = 0; i < mnuSrtrong.size(); ++i) {
    mnuSrtrong[i] = AddItem(mnuStrong, game::StrengthWord(static_cast<int>(i)));
    // These items share no action group, so checking one does not clear the others.
    mnuSrtrong[i]->setCheckable(true);
  }
  // Disabling the menu's own action greys the entry that opens the submenu; the items inside keep
  // their own enabled state.
  mnuStrong->menuAction()->setEnabled(false);
  mnuInit = AddItem(mnuFile, QString::fromUtf8("初期化"));
  mnuUndo = AddItem(mnuFile, QString::fromUtf8("取り消し(&Z)"), "Ctrl+Z");
  // A disabled action ignores its shortcut too, so Ctrl+Z does nothing here until the item is
  // enabled.
  mnuUndo->setEnabled(false);
  mnuFile->addSeparator();
  mnuEnd = AddItem(mnuFile, QString::fromUtf8("将棋終了(&Q)"), "Ctrl+Q");

  mnuConnect = bar->addMenu(QString::fromUtf8("接続"));
  mnuServer = AddItem(mnuConnect, QString::fromUtf8("サーバー（&S）"), "Ctrl+S");
  // A text box with the focus claims Ctrl+C for copying before the menu sees it, and likewise
  // Ctrl+A and Ctrl+Z.
  mnuClient = AddItem(mnuConnect, QString::fromUtf8("クライアント（&C）"), "Ctrl+C");
  mnuComputer = mnuConnect->addMenu(QString::fromUtf8("コンピュータと対局(&P)"));
  mnuFirst = AddItem(mnuComputer, QString::fromUtf8("先手（黒）で打つ(&F)"));
  mnuSecond = AddItem(mnuComputer, QString::fromUtf8("後手（白）で打つ(&G)"));
  // An action group is exclusive by default: checking one side clears the other, and clicking the
  // checked one leaves it checked.
  auto* sides = new QActionGroup(mnuComputer);
  for (QAction* side : {mnuFirst, mnuSecond}) {
    side->setCheckable(true);
    sides->addAction(side);
  }
  // Without this the group would start with neither side checked.
  mnuFirst->setChecked(true);
  mnuComputer->addSeparator();
  // The index is one less than the level: mnuLevel[0] is level 1 and mnuLevel[5] is level 6. The
  // caption table needs at least as many entries as the array.
  for (size_t i = 0; i < mnuLevel.size(); ++i) {
    mnuLevel[i] = AddItem(mnuComputer, QString::fromUtf8(kLevelCaptions[i]));
  }
  mnuConnect->addSeparator();
  mnuClose = AddItem(mnuConnect, QString::fromUtf8("切断(&A)"), "Ctrl+A");
  mnuClose->setEnabled(false);

  mnuTEnd = bar->addMenu(QString::fromUtf8("投了"));
  mnuToryou = AddItem(mnuTEnd, QString::fromUtf8("投了"));
  mnuTEnd->menuAction()->setEnabled(false);

  mnuM = bar->addMenu(QString::fromUtf8("メッセージ"));
  mnuAisatsu = mnuM->addMenu(QString::fromUtf8("挨拶"));
  // The position in the array is also the index of the canned text, here and in the two loops
  // below, so reordering items would change which caption each one shows.
  for (size_t i = 0; i < mnuAis.size(); ++i)
    mnuAis[i] = AddItem(mnuAisatsu, game::CannedCaption(game::CannedMenu::Aisatsu, static_cast<int>(i)));
  mnuComment = mnuM->addMenu(QString::fromUtf8("コメント"));
  for (size_t i = 0; i < mnuCom.size(); ++i)
    mnuCom[i] = AddItem(mnuComment, game::CannedCaption(game::CannedMenu::Comment, static_cast<int>(i)));
  mnuKao = mnuM->addMenu(QString::fromUtf8("顔文字"));
  for (size_t i = 0; i < mnuKaomoji.size(); ++i)
    mnuKaomoji[i] = AddItem(mnuKao, game::CannedCaption(game::CannedMenu::Kaomoji, static_cast<int>(i)));
  mnuM->menuAction()->setEnabled(false);

  mnuKifu = bar->addMenu(QString::fromUtf8("棋譜再生"));
  mnuPlay = AddItem(mnuKifu, QString::fromUtf8("起動"));
  mnuExport = AddItem(mnuKifu, QString::fromUtf8("書き出し(&E)..."));

  mnuView = bar->addMenu(QString::fromUtf8("表示(&V)"));
  // Reads the choice from View once, as the menu is built; a later change to View does not move
  // the mark by itself.
  const auto checkable = [this](const char* caption, bool on) {
    QAction* item = AddItem(mnuView, QString::fromUtf8(caption));
    item->setCheckable(true);
    item->setChecked(on);
    return item;
  };
  mnuHints = checkable("打てる所を表示(&H)", View.hints);
  mnuCounts = checkable("石数を表示(&C)", View.counts);
  mnuLastMove = checkable("最後の手を表示(&L)", View.lastMove);
  mnuSound = checkable("駒音(&S)", View.sound);
  // This mark may not last: AllowBestMove clears it whenever the hint is not allowed.
  mnuBestMove = checkable("最善手を表示(&B)", View.bestMove);
  mnuSquareNames = checkable("座標を表示(&N)", View.squareNames);
  mnuFlips = checkable("石を返す動き(&F)", View.flips);
  mnuHistory = AddItem(mnuView, QString::fromUtf8("会話の履歴(&T)"), QStringLiteral("Ctrl+H"));

  mnuHelp = bar->addMenu(QString::fromUtf8("ヘルプ(&H)"));
  mnuHowTo = AddItem(mnuHelp, QString::fromUtf8("遊び方(&P)"), QStringLiteral("F1"));

  // An action placed directly on the bar, with no menu under it, so a click triggers it at once.
  mnuV = bar->addAction(QString::fromUtf8("バ－ジョン情報"));

  // Qt gives no object names of its own, so a new menu or item needs its line here to be found by
  // findChild.
  Named(mnuFile, "mnuFile");
  Named(nmuFileOpen, "nmuFileOpen");
  Named(mnuSave, "mnuSave");
  Named(mnuVSave, "mnuVSave");
  Named(mnuStrong, "mnuStrong");
  Named(mnuInit, "mnuInit");
  Named(mnuUndo, "mnuUndo");
  Named(mnuEnd, "mnuEnd");
  Named(mnuConnect, "mnuConnect");
  Named(mnuServer, "mnuServer");
  Named(mnuClient, "mnuClient");
  Named(mnuClose, "mnuClose");
  Named(mnuComputer, "mnuComputer");
  Named(mnuFirst, "mnuFirst");
  Named(mnuSecond, "mnuSecond");
  Named(mnuTEnd, "mnuTEnd");
  Named(mnuToryou, "mnuToryou");
  Named(mnuM, "mnuM");
  Named(mnuAisatsu, "mnuAisatsu");
  Named(mnuComment, "mnuComment");
  Named(mnuKao, "mnuKao");
  Named(mnuKifu, "mnuKifu");
  Named(mnuPlay, "mnuPlay");
  Named(mnuExport, "mnuExport");
  Named(mnuView, "mnuView");
  Named(mnuHints, "mnuHints");
  Named(mnuCounts, "mnuCounts");
  Named(mnuLastMove, "mnuLastMove");
  Named(mnuSound, "mnuSound");
  Named(mnuBestMove, "mnuBestMove");
  Named(mnuSquareNames, "mnuSquareNames");
  Named(mnuFlips, "mnuFlips");
  Named(mnuHistory, "mnuHistory");
  Named(mnuHelp, "mnuHelp");
  Named(mnuHowTo, "mnuHowTo");
  Named(mnuV, "mnuV");
  // Has to follow the loops that fill these arrays, whose elements start as null.
  NameArray(mnuSrtrong, "mnuSrtrong");
  NameArray(mnuLevel, "mnuLevel");
  NameArray(mnuAis, "mnuAis");
  NameArray(mnuCom, "mnuCom");
  NameArray(mnuKaomoji, "mnuKaomoji");
}

}  // namespace mainwindow
