// SPDX-License-Identifier: GPL-3.0-or-later
// The one table from the window's controls to what they do: most are one of
// the game's commands, given what the control holds (the address typed, the
// line to send), the clock's tick among them; the rest are the window's own
// (its side windows, its exit, its 表示 menu). A control is named here and
// in the window only.
#include <QEvent>
#include <QMouseEvent>

#include "mainwindow/form1.h"
#include "records/kifu_file.h"

namespace mainwindow {

namespace {

// The message line clears itself on a double click.
class DoubleClickFilter : public QObject {
 public:
  DoubleClickFilter(QObject* parent, std::function<void()> onDoubleClick)
      : QObject(parent), onDoubleClick_(std::move(onDoubleClick)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonDblClick) onDoubleClick_();
    return QObject::eventFilter(watched, e);
  }

 private:
  std::function<void()> onDoubleClick_;
};

template <size_t N, typename Handler>
void ConnectArray(const std::array<QAction*, N>& items, QObject* context, Handler handler) {
  for (size_t i = 0; i < N; ++i) {
    QObject::connect(items[i], &QAction::triggered, context,
                     [handler, i] { handler(static_cast<int>(i)); });
  }
}

}  // namespace

void Form1::ConnectMenus() {
  const auto on = [this](QAction* item, auto handler) {
    connect(item, &QAction::triggered, this, handler);
  };
  // ファイル
  on(nmuFileOpen, [this] { nmuFileOpen_Click(); });
  // The name is asked before anything is copied; a cancel copies nothing.
  on(mnuSave, [this] { game_->SaveRecordAs(InputBox(records::KifuFile::SaveAsPrompt())); });
  on(mnuVSave, [this] { game_->StartRecording(); });
  // A checkable item flips its own mark before it reports the click, but a
  // declaration is decided on the mark as it was: put it back first.
  for (size_t i = 0; i < mnuSrtrong.size(); ++i) {
    QAction* item = mnuSrtrong[i];
    connect(item, &QAction::triggered, this, [this, item, i](bool checked) {
      item->setChecked(!checked);
      game_->DeclareStrength(static_cast<int>(i));
    });
  }
  on(mnuInit, [this] { game_->NewBoard(); });
  on(mnuEnd, [this] { mnuEnd_Click(); });
  // 接続
  on(mnuServer, [this] { game_->Serve(); });
  on(mnuClient, [this] { game_->Join(Combo1->currentText()); });
  on(mnuClose, [this] { game_->Disconnect(); });
  ConnectArray(mnuLevel, this,
               [this](int i) { game_->PlayComputer(i + 1, mnuFirst->isChecked()); });
  on(mnuUndo, [this] { game_->TakeBack(); });
  // 投了
  on(mnuToryou, [this] { game_->Resign(); });
  // メッセージ
  ConnectArray(mnuAis, this, [this](int i) { game_->SendCanned(game::CannedMenu::Aisatsu, i); });
  ConnectArray(mnuCom, this, [this](int i) { game_->SendCanned(game::CannedMenu::Comment, i); });
  ConnectArray(mnuKaomoji, this,
               [this](int i) { game_->SendCanned(game::CannedMenu::Kaomoji, i); });
  // 棋譜再生
  on(mnuPlay, [this] { mnuPlay_Click(); });
  on(mnuExport, [this] { mnuExport_Click(); });
  // 表示, バ－ジョン情報
  ConnectViewMenu();
  on(mnuV, [this] { mnuV_Click(); });

  // The controls on the client area, and the clock.
  // パス: the game asks first when a stone could still be dropped.
  connect(Command1, &QPushButton::clicked, this, [this] { game_->Pass(); });
  // Sent, the line is no longer the player's typing: what comes next shows.
  const auto sendChat = [this] {
    game_->SendChat(Text2->text());
    Text2->setModified(false);
  };
  connect(Command5, &QPushButton::clicked, this, sendChat);
  // Enter sends as 送信 does; an input method keeps Enter to commit its text.
  connect(Text2, &QLineEdit::returnPressed, this, [this] {
    if (Command5->isEnabled()) Command5->click();
  });
  connect(mnuHistory, &QAction::triggered, this, [this] {
    if (History.Show(this, Text2->font())) PlaceBeside(*History.Window());
  });
  connect(mnuHowTo, &QAction::triggered, this, [this] {
    if (Help.Show(this, programDir_ + QStringLiteral("/howto.ja.txt"), Text2->font())) {
      PlaceBeside(*Help.Window());
    }
  });
  Text2->installEventFilter(new DoubleClickFilter(this, [this] { game_->ClearMessageLine(); }));
  connect(Timer1, &QTimer::timeout, this, [this] { game_->CountSecond(); });
}

}  // namespace mainwindow
