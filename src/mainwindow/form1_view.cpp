// SPDX-License-Identifier: GPL-3.0-or-later
// Which controls and menus show each thing the game wants shown. A menu that
// holds items is enabled through its menuAction().
#include "mainwindow/form1.h"
#include "mainwindow/timer_interval.h"

namespace mainwindow {

void Form1::SetStatusText(const QString& text) { Text1->setText(text); }

// Every line goes to the history; what the player is typing and has not
// sent yet stays, and the window flashes for the line it did not show.
void Form1::SetMessageLine(const QString& text) {
  History.Add(text, false);
  ShowInMessageLine(text);
}

// A line the network cut stands once in the history, whole.
void Form1::GrowMessageLine(const QString& whole, bool inLine) {
  History.Grow(whole);
  if (inLine) ShowInMessageLine(whole);
}

void Form1::ShowInMessageLine(const QString& text) {
  if (Text2->isModified() && !Text2->text().isEmpty()) {
    FlashWindow();
    return;
  }
  Text2->setText(text);
}

void Form1::NoteSent(const QString& text) { History.Add(text, true); }

void Form1::ClearMessageLine() { Text2->clear(); }

QString Form1::MessageLine() const { return Text2->text(); }

// A missing or empty list leaves the box empty, ready for an address to be typed.
void Form1::SetServerList(const QStringList& items) {
  if (items.isEmpty()) Combo1->setEditText(QString());
  for (int i = 0; i < items.size(); ++i) {
    if (i == 0) Combo1->setEditText(items[i]);
    Combo1->addItem(items[i]);
  }
}

// The found ones are marked, so that the next finding replaces them alone.
void Form1::SetFoundServers(const QStringList& items) {
  const QString typed = Combo1->currentText();
  for (int i = Combo1->count() - 1; i >= 0; --i) {
    if (Combo1->itemData(i).toBool()) Combo1->removeItem(i);
  }
  for (const QString& item : items) Combo1->addItem(item, true);
  Combo1->setEditText(typed);
}

void Form1::SetStatusToolTip(const QString& text) { Text1->setToolTip(text); }

void Form1::EnableKeepingFocus(QWidget* control, bool on) {
  if (!on && control->hasFocus()) client_->setFocus();
  control->setEnabled(on);
}

void Form1::PassAllowed(bool allowed) { EnableKeepingFocus(Command1, allowed); }

void Form1::SendAllowed(bool allowed) { EnableKeepingFocus(Command5, allowed); }

// サーバー and クライアント while a connection may be made, 切断 otherwise.
void Form1::ConnectAllowed(bool canConnect) {
  mnuServer->setEnabled(canConnect);
  mnuClient->setEnabled(canConnect);
  mnuComputer->menuAction()->setEnabled(canConnect);
  mnuClose->setEnabled(!canConnect);
  AllowBestMove(game_->MayAskHint());
}

// The computer's levels are the items of the same menu that connects to it.
void Form1::ComputerLevelAllowed(bool allowed) { mnuComputer->menuAction()->setEnabled(allowed); }

void Form1::CannedTextsOpen() { mnuM->menuAction()->setEnabled(true); }

void Form1::ResignAllowed(bool allowed) { mnuTEnd->menuAction()->setEnabled(allowed); }

void Form1::StrengthOpen() { mnuStrong->menuAction()->setEnabled(true); }

// A level's item is marked once declared; the others are disabled until offered again.
void Form1::StrengthOffered(int level) {
  QAction* item = mnuSrtrong.at(static_cast<size_t>(level));
  item->setChecked(false);
  item->setEnabled(true);
}

bool Form1::HasDeclared(int level) const {
  return mnuSrtrong.at(static_cast<size_t>(level))->isChecked();
}

void Form1::StrengthDeclared(int level) {
  QAction* chosen = mnuSrtrong.at(static_cast<size_t>(level));
  chosen->setChecked(true);
  for (QAction* item : mnuSrtrong) {
    if (item != chosen) item->setEnabled(false);
  }
}

// Recording cannot be stopped: its item stays marked and off.
void Form1::RecordingStarted() {
  mnuVSave->setChecked(true);
  mnuVSave->setEnabled(false);
}

void Form1::ClockStarted() { SetTimerInterval(Timer1, 1000); }

// The clocks once shown show what they hold now: zero at a new game's start.
void Form1::ClockStopped() {
  SetTimerInterval(Timer1, 0);
  if (ClocksDrawn) ShowClocks();
}

void Form1::TakeBackAllowed(bool allowed) { mnuUndo->setEnabled(allowed); }

}  // namespace mainwindow
