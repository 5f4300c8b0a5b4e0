// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Stand-ins for the window a game is shown in: a view that keeps what it
// was told to show, a host that draws nothing and counts what it was asked
// for, and a plain object the sockets report their events to.

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

#include "net/game_context.h"
#include "platform/winsock.h"

namespace fakes {

class FakeView : public net::GameView {
 public:
  QString statusText;
  QString messageLine;
  QStringList lines;  // every text shown in the message line, in order
  int clears = 0;     // of them, the emptyings as by the player's edit
  QString serverAddress;
  QStringList serverList;
  bool pass = false;
  bool send = false;
  bool canConnect = true;
  bool messageMenu = false;
  bool resignMenu = false;
  bool strengthMenu = false;
  std::array<bool, net::kStrengthItems> strengthChecked{};
  std::array<bool, net::kStrengthItems> strengthEnabled{true, true, true, true, true, true};
  bool recordingOn = false;
  bool clockRunning = false;
  int clockStarts = 0;

  void SetStatusText(const QString& text) override { statusText = text; }
  void SetMessageLine(const QString& text) override {
    messageLine = text;
    lines << text;
  }
  void ClearMessageLine() override {
    messageLine.clear();
    lines << QString();
    ++clears;
  }
  QString MessageLine() const override { return messageLine; }
  QString ServerAddress() const override { return serverAddress; }
  void SetServerList(const QStringList& items) override {
    serverList = items;
    serverAddress = items.value(0);
  }
  void EnablePass(bool on) override { pass = on; }
  void EnableSend(bool on) override { send = on; }
  void SetConnectionMenus(bool can) override { canConnect = can; }
  void EnableMessageMenu() override { messageMenu = true; }
  void EnableResignMenu() override { resignMenu = true; }
  void EnableStrengthMenu() override { strengthMenu = true; }
  void ResetStrengthItem(int index) override {
    strengthChecked.at(static_cast<size_t>(index)) = false;
    strengthEnabled.at(static_cast<size_t>(index)) = true;
  }
  bool StrengthChosen(int index) const override {
    return strengthChecked.at(static_cast<size_t>(index));
  }
  void ChooseStrength(int index) override {
    for (int i = 0; i < net::kStrengthItems; ++i) {
      if (i != index) strengthEnabled.at(static_cast<size_t>(i)) = false;
    }
    strengthChecked.at(static_cast<size_t>(index)) = true;
  }
  void ShowRecordingOn() override { recordingOn = true; }
  void StartClock() override {
    clockRunning = true;
    ++clockStarts;
  }
  void StopClock() override { clockRunning = false; }
};

class FakeHost : public net::GameHost {
 public:
  int presents = 0;
  int banStarts = 0;
  int sounds = 0;
  int flashes = 0;
  QStringList titles;
  QStringList kifu;
  QStringList boxes;  // each text with the number of presents before it
  QStringList questions;
  bool answerYes = true;
  std::function<void()> whileBoxOpen;
  // What BanStart does with the position; by default nothing is drawn.
  std::function<bool()> banStart;
  // What KomaHaiti does, where it differs from BanStart; unset, it does the same.
  std::function<bool()> komaHaiti;
  int komaHaitis = 0;
  // What DrawTrayKoma does; by default nothing is drawn.
  std::function<void()> drawTrayKoma;
  int trayDraws = 0;
  int invalidates = 0;
  // Where AppendKifu writes, besides `kifu`; by default nowhere.
  std::function<void(const QString&)> appendKifu;

  bool BanStart() override {
    ++banStarts;
    return banStart ? banStart() : true;
  }
  bool KomaHaiti() override {
    ++komaHaitis;
    if (komaHaiti) return komaHaiti();
    return banStart ? banStart() : true;
  }
  void DrawTrayKoma() override {
    ++trayDraws;
    if (drawTrayKoma) drawTrayKoma();
  }
  void PlayMoveSound() override { ++sounds; }
  void AppendKifu(const QString& line) override {
    kifu << line;
    if (appendKifu) appendKifu(line);
  }
  void PresentBackSurface() override { ++presents; }
  void InvalidateClient() override { ++invalidates; }
  void SetWindowTitle(const QString& title) override { titles << title; }
  void FlashWindow() override { ++flashes; }
  void MessageBox(const QString& text) override {
    boxes << QStringLiteral("%1@%2").arg(text).arg(presents);
    if (whileBoxOpen) whileBoxOpen();
  }
  QString InputBox(const QString&) override { return QString(); }
  bool AskYesNo(const QString& question) override {
    questions << question;
    return answerYes;
  }
};

// Where the sockets report: each notification goes to `onNotify`.
class NotifyWindow : public QObject {
 public:
  std::function<void(uintptr_t wParam, intptr_t lParam)> onNotify;

 protected:
  bool event(QEvent* e) override {
    if (e->type() != platform::SockNotifyEvent::type()) return QObject::event(e);
    const auto* n = static_cast<platform::SockNotifyEvent*>(e);
    if (onNotify && n->message() == platform::SOCK_NOTIFY) {
      onNotify(static_cast<uintptr_t>(n->socket()), static_cast<intptr_t>(n->lParam()));
    }
    return true;
  }
};

}  // namespace fakes
