// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Stand-ins for the window a game is shown in: a view that keeps what it
// was told to show, and a host that draws nothing and counts what it was
// asked for. The game reads its positions and hears its sockets itself.

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "game/game_context.h"

namespace fakes {

class FakeView : public game::GameView {
 public:
  QString statusText;
  QString messageLine;
  QStringList lines;  // every text shown in the message line, in order
  // Every text shown, as the window's history keeps it: a grown line in
  // place of its start.
  QStringList history;
  int grown = 0;  // texts grown to their whole
  int clears = 0;     // of them, the emptyings as by the player's edit
  QString serverAddress;  // the first of the list, as the window's box chooses it
  QStringList serverList;
  QStringList foundServers;  // listed after serverList
  QString statusToolTip;
  bool pass = false;
  bool send = false;
  bool canConnect = true;
  bool computerLevels = false;
  bool messageMenu = false;
  bool resignMenu = false;
  QStringList sent;  // the lines the player sent
  bool strengthMenu = false;
  std::array<bool, game::kStrengthItems> strengthChecked{};
  std::array<bool, game::kStrengthItems> strengthEnabled{true, true, true, true, true, true};
  bool recordingOn = false;
  bool clockRunning = false;
  int clockStarts = 0;
  bool takeBack = false;

  void SetStatusText(const QString& text) override { statusText = text; }
  void SetMessageLine(const QString& text) override {
    messageLine = text;
    lines << text;
    history << text;
  }
  void GrowMessageLine(const QString& whole, bool inLine) override {
    ++grown;
    if (!history.isEmpty() && whole.startsWith(history.last())) {
      history.last() = whole;
    } else {
      history << whole;
    }
    if (!inLine) return;
    messageLine = whole;
    lines << whole;
  }
  void ClearMessageLine() override {
    messageLine.clear();
    lines << QString();
    ++clears;
  }
  QString MessageLine() const override { return messageLine; }
  void SetServerList(const QStringList& items) override {
    serverList = items;
    serverAddress = items.value(0);
  }
  void SetFoundServers(const QStringList& items) override { foundServers = items; }
  void SetStatusToolTip(const QString& text) override { statusToolTip = text; }
  void PassAllowed(bool on) override { pass = on; }
  void SendAllowed(bool on) override { send = on; }
  void ConnectAllowed(bool can) override { canConnect = can; }
  void ComputerLevelAllowed(bool on) override { computerLevels = on; }
  void CannedTextsOpen() override { messageMenu = true; }
  void ResignAllowed(bool on) override { resignMenu = on; }
  void NoteSent(const QString& text) override { sent << text; }
  void StrengthOpen() override { strengthMenu = true; }
  void StrengthOffered(int index) override {
    strengthChecked.at(static_cast<size_t>(index)) = false;
    strengthEnabled.at(static_cast<size_t>(index)) = true;
  }
  bool HasDeclared(int index) const override {
    return strengthChecked.at(static_cast<size_t>(index));
  }
  void StrengthDeclared(int index) override {
    for (int i = 0; i < game::kStrengthItems; ++i) {
      if (i != index) strengthEnabled.at(static_cast<size_t>(i)) = false;
    }
    strengthChecked.at(static_cast<size_t>(index)) = true;
  }
  void RecordingStarted() override { recordingOn = true; }
  void ClockStarted() override {
    clockRunning = true;
    ++clockStarts;
  }
  void ClockStopped() override { clockRunning = false; }
  void TakeBackAllowed(bool on) override { takeBack = on; }
};

class FakeHost : public game::GameHost {
 public:
  int presents = 0;
  int draws = 0;  // of positions
  int sounds = 0;
  QList<int> presentsAtSounds;  // the presents made before each sound
  int flashes = 0;
  QStringList titles;
  QStringList boxes;  // each text with the number of presents before it
  QStringList questions;  // modal ones and the peer's, in the order asked
  bool answerYes = true;
  // The peer's questions open now; unless held, each is answered with
  // answerYes once the events go on, whileQuestionOpen first.
  struct Open {
    game::PeerQuestion kind;
    QString text;
    std::function<void(bool yes)> answered;
    int serial;
  };
  std::vector<Open> open;
  bool holdQuestions = false;
  int mostOpen = 0;  // of the peer's questions, at once
  int closed = 0;    // by the game, unanswered
  std::function<void()> whileBoxOpen;
  // What runs while a question is open, before it is answered.
  std::function<void()> whileQuestionOpen;
  // What drawing a position does besides counting; by default nothing.
  std::function<void(const board::Board&)> drawPosition;
  // What a change of the own stone does; by default nothing is drawn.
  std::function<void(board::Colour mine)> drawTrayKoma;
  int trayDraws = 0;
  int invalidates = 0;

  void BoardChanged(const board::Board& board) override {
    ++draws;
    if (drawPosition) drawPosition(board);
  }
  void OwnStoneChanged(board::Colour mine) override {
    ++trayDraws;
    if (drawTrayKoma) drawTrayKoma(mine);
  }
  void StonePlaced() override {
    ++sounds;
    presentsAtSounds << presents;
  }
  void ShowBoard() override { ++presents; }
  void RedrawAll() override { ++invalidates; }
  void SetWindowTitle(const QString& title) override { titles << title; }
  void Alert() override { ++flashes; }
  void MessageBox(const QString& text) override {
    boxes << QStringLiteral("%1@%2").arg(text).arg(presents);
    if (whileBoxOpen) whileBoxOpen();
  }
  bool AskYesNo(const QString& question) override {
    questions << question;
    if (whileQuestionOpen) whileQuestionOpen();
    return answerYes;
  }
  void Ask(game::PeerQuestion kind, const QString& question,
           std::function<void(bool yes)> answered) override {
    questions << question;
    const int serial = ++serials_;
    open.push_back({kind, question, std::move(answered), serial});
    mostOpen = std::max(mostOpen, static_cast<int>(open.size()));
    if (holdQuestions) return;
    QTimer::singleShot(0, &events_, [this, serial] {
      if (Find(serial) == open.end()) return;
      if (whileQuestionOpen) whileQuestionOpen();
      Answer(Find(serial), answerYes);
    });
  }
  void CloseQuestion(game::PeerQuestion kind) override {
    const auto it = std::find_if(open.begin(), open.end(),
                                 [kind](const Open& q) { return q.kind == kind; });
    if (it == open.end()) return;
    open.erase(it);
    ++closed;
  }
  // The player answers the open question of `kind`; false when none is.
  bool AnswerQuestion(game::PeerQuestion kind, bool yes) {
    const auto it = std::find_if(open.begin(), open.end(),
                                 [kind](const Open& q) { return q.kind == kind; });
    if (it == open.end()) return false;
    Answer(it, yes);
    return true;
  }

 private:
  std::vector<Open>::iterator Find(int serial) {
    return std::find_if(open.begin(), open.end(),
                        [serial](const Open& q) { return q.serial == serial; });
  }
  void Answer(std::vector<Open>::iterator it, bool yes) {
    if (it == open.end()) return;
    const std::function<void(bool yes)> answered = std::move(it->answered);
    open.erase(it);
    answered(yes);
  }

  int serials_ = 0;
  QObject events_;
};

}  // namespace fakes
