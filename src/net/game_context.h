#pragma once
// What the network side of the game works on: the shared game state, the
// main window's controls it reads and sets, and the few things it asks of the
// main window (drawing, sound, recording, boxes). The main window owns all of
// it and hands references in, so two copies of the game live side by side.

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>

#include "board/position.h"

namespace platform {
class ClientWindow;
class SocketLayer;
}  // namespace platform

namespace net {

constexpr int16_t kTrue = -1;
constexpr int16_t kFalse = 0;

struct GameState {
  QString MyKoma = QString::fromStdString(board::kBlack);
  int16_t BanReady = kFalse;
  int16_t Connected = kFalse;
  int16_t MyTurn = kTrue;
  int16_t SendLock = kFalse;
  int32_t TeCount = 0;
  QString SideLabel;
  int16_t KifuOn = kFalse;
  std::array<int32_t, 2> ClockSecs{0, 0};  // [0] the opponent, [1] the local player
  int32_t StrongCount = 0;
  QString OutMsg;
  QString InMsg;
  int32_t AckPos = 0;
  // This copy accepted its peer rather than connected to it: on a crossing
  // of two equal move numbers the server's move stands.
  bool Served = false;
};

// The controls of the main window that connection, messages, turns and chat
// touch. A menu that holds items is enabled through its menuAction().
struct MainControls {
  QLineEdit* Text1 = nullptr;
  QLineEdit* Text2 = nullptr;
  QComboBox* Combo1 = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command5 = nullptr;
  QTimer* Timer1 = nullptr;
  QAction* mnuServer = nullptr;
  QAction* mnuClient = nullptr;
  QAction* mnuClose = nullptr;
  QMenu* mnuStrong = nullptr;
  std::array<QAction*, 6> mnuSrtrong{};
  QMenu* mnuM = nullptr;
  QMenu* mnuTEnd = nullptr;
};

// Timer1 follows the forms toolkit's timer: an interval of 0 means stopped.
inline void SetTimerInterval(QTimer* timer, int ms) {
  if (ms <= 0) {
    timer->stop();
    timer->setInterval(0);
  } else {
    timer->start(ms);
  }
}
inline int TimerInterval(const QTimer* timer) { return timer->isActive() ? timer->interval() : 0; }

// What the network side asks of the main window.
class GameHost {
 public:
  virtual ~GameHost() = default;
  // Parses BanString into the board and draws it; false when the position
  // could not be read (the board and picture then stay as they were).
  virtual bool BanStart() = 0;
  virtual bool KomaHaiti() = 0;
  virtual void DrawTrayKoma() = 0;
  // Plays the move sound and returns when it has finished.
  virtual void PlayMoveSound() = 0;
  virtual void AppendKifu(const QString& line) = 0;
  // Copies the whole back surface onto the window.
  virtual void PresentBackSurface() = 0;
  virtual void InvalidateClient() = 0;
  virtual void SetWindowTitle(const QString& title) = 0;
  virtual void FlashWindow() = 0;
  // A modal box with an OK button; the thread's events go on while it is open.
  virtual void MessageBox(const QString& text) = 0;
};

// Everything one copy's network code works on.
struct NetContext {
  GameState& state;
  MainControls& controls;
  GameHost& host;
  board::Position& position;
  platform::SocketLayer& sockets;
  platform::ClientWindow& window;
};

}  // namespace net
