// SPDX-License-Identifier: GPL-3.0-or-later
// What each menu item and button of the main window runs.
#include <QEvent>
#include <QMouseEvent>

#include "mainwindow/form1.h"
#include "net/chat.h"
#include "net/connection.h"
#include "net/turn_exchange.h"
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
  connect(nmuFileOpen, &QAction::triggered, this, [this] { nmuFileOpen_Click(); });
  connect(mnuSave, &QAction::triggered, this, [this] { game_->Kifu->mnuSave_Click(); });
  connect(mnuVSave, &QAction::triggered, this, [this] { game_->Kifu->mnuVSave_Click(); });
  // A checkable item flips its own mark before it reports the click, but a
  // declaration is decided on the mark as it was: put it back first.
  for (size_t i = 0; i < mnuSrtrong.size(); ++i) {
    QAction* item = mnuSrtrong[i];
    connect(item, &QAction::triggered, this, [this, item, i](bool checked) {
      item->setChecked(!checked);
      game_->ChatSender->mnuSrtrong_Click(static_cast<int>(i));
    });
  }
  connect(mnuInit, &QAction::triggered, this, [this] { game_->Turns->mnuInit_Click(); });
  connect(mnuEnd, &QAction::triggered, this, [this] { mnuEnd_Click(); });
  connect(mnuServer, &QAction::triggered, this, [this] { game_->Connection->mnuServer_Click(); });
  connect(mnuClient, &QAction::triggered, this, [this] { game_->Connection->mnuClient_Click(); });
  connect(mnuClose, &QAction::triggered, this, [this] { game_->Connection->mnuClose_Click(); });
  connect(mnuToryou, &QAction::triggered, this, [this] { game_->Turns->mnuToryou_Click(); });
  ConnectArray(mnuAis, this,
               [this](int i) { game_->ChatSender->SendCanned(net::CannedMenu::Aisatsu, i); });
  ConnectArray(mnuCom, this,
               [this](int i) { game_->ChatSender->SendCanned(net::CannedMenu::Comment, i); });
  ConnectArray(mnuKaomoji, this,
               [this](int i) { game_->ChatSender->SendCanned(net::CannedMenu::Kaomoji, i); });
  connect(mnuPlay, &QAction::triggered, this, [this] { mnuPlay_Click(); });
  connect(mnuV, &QAction::triggered, this, [this] { mnuV_Click(); });
  ConnectViewMenu();

  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { game_->ChatSender->Command5_Click(); });
  Text2->installEventFilter(
      new DoubleClickFilter(this, [this] { game_->ChatSender->Text2_DblClick(); }));
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

}  // namespace mainwindow
