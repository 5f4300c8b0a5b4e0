// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The controls, menus and client window of a main window, found by their
// object names as a test would find any widget: each carries its member's
// name, an element of an array that name and its index ("mnuSrtrong[2]").
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QMetaObject>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "mainwindow/form1.h"
#include "mainwindow/board_widget.h"

namespace window_parts {

// A part that is not there is a broken test, not a failed check.
template <typename Part>
Part* Find(const QObject& form, const QString& name) {
  Part* part = form.findChild<Part*>(name);
  if (part == nullptr) {
    std::fprintf(stderr, "no part named %s\n", qPrintable(name));
    std::abort();
  }
  return part;
}

template <typename Part, size_t N>
std::array<Part*, N> FindArray(const QObject& form, const char* name) {
  std::array<Part*, N> parts{};
  for (size_t i = 0; i < N; ++i)
    parts[i] = Find<Part>(form, QStringLiteral("%1[%2]").arg(QLatin1String(name)).arg(i));
  return parts;
}

struct Parts {
  explicit Parts(const QObject& f)
#define WINDOW_PART(type, name) name(Find<type>(f, QStringLiteral(#name)))
      : WINDOW_PART(mainwindow::BoardWidget, BanHwnd),
        WINDOW_PART(QPushButton, Command1),
        WINDOW_PART(QComboBox, Combo1),
        WINDOW_PART(QTimer, Timer1),
        WINDOW_PART(QPushButton, Command5),
        WINDOW_PART(QLineEdit, Text2),
        WINDOW_PART(QLineEdit, Text1),
        WINDOW_PART(QMenu, mnuFile),
        WINDOW_PART(QAction, nmuFileOpen),
        WINDOW_PART(QAction, mnuSave),
        WINDOW_PART(QAction, mnuVSave),
        WINDOW_PART(QMenu, mnuStrong),
        mnuSrtrong(FindArray<QAction, game::kStrengthItems>(f, "mnuSrtrong")),
        WINDOW_PART(QAction, mnuInit),
        WINDOW_PART(QAction, mnuUndo),
        WINDOW_PART(QAction, mnuEnd),
        WINDOW_PART(QMenu, mnuConnect),
        WINDOW_PART(QAction, mnuServer),
        WINDOW_PART(QAction, mnuClient),
        WINDOW_PART(QAction, mnuClose),
        WINDOW_PART(QMenu, mnuComputer),
        WINDOW_PART(QAction, mnuFirst),
        WINDOW_PART(QAction, mnuSecond),
        mnuLevel(FindArray<QAction, 6>(f, "mnuLevel")),
        WINDOW_PART(QMenu, mnuTEnd),
        WINDOW_PART(QAction, mnuToryou),
        WINDOW_PART(QMenu, mnuM),
        WINDOW_PART(QMenu, mnuAisatsu),
        mnuAis(FindArray<QAction, 3>(f, "mnuAis")),
        WINDOW_PART(QMenu, mnuComment),
        mnuCom(FindArray<QAction, 5>(f, "mnuCom")),
        WINDOW_PART(QMenu, mnuKao),
        mnuKaomoji(FindArray<QAction, 7>(f, "mnuKaomoji")),
        WINDOW_PART(QMenu, mnuKifu),
        WINDOW_PART(QAction, mnuPlay),
        WINDOW_PART(QAction, mnuExport),
        WINDOW_PART(QMenu, mnuView),
        WINDOW_PART(QAction, mnuHints),
        WINDOW_PART(QAction, mnuCounts),
        WINDOW_PART(QAction, mnuLastMove),
        WINDOW_PART(QAction, mnuSound),
        WINDOW_PART(QAction, mnuBestMove),
        WINDOW_PART(QAction, mnuHistory),
        WINDOW_PART(QAction, mnuHowTo),
        WINDOW_PART(QAction, mnuV) {
  }
#undef WINDOW_PART

  mainwindow::BoardWidget* BanHwnd;
  QPushButton* Command1;
  QComboBox* Combo1;
  QTimer* Timer1;
  QPushButton* Command5;
  QLineEdit* Text2;
  QLineEdit* Text1;
  QMenu* mnuFile;
  QAction* nmuFileOpen;
  QAction* mnuSave;
  QAction* mnuVSave;
  QMenu* mnuStrong;
  std::array<QAction*, game::kStrengthItems> mnuSrtrong;
  QAction* mnuInit;
  QAction* mnuUndo;
  QAction* mnuEnd;
  QMenu* mnuConnect;
  QAction* mnuServer;
  QAction* mnuClient;
  QAction* mnuClose;
  QMenu* mnuComputer;
  QAction* mnuFirst;
  QAction* mnuSecond;
  std::array<QAction*, 6> mnuLevel;
  QMenu* mnuTEnd;
  QAction* mnuToryou;
  QMenu* mnuM;
  QMenu* mnuAisatsu;
  std::array<QAction*, 3> mnuAis;
  QMenu* mnuComment;
  std::array<QAction*, 5> mnuCom;
  QMenu* mnuKao;
  std::array<QAction*, 7> mnuKaomoji;
  QMenu* mnuKifu;
  QAction* mnuPlay;
  QAction* mnuExport;
  QMenu* mnuView;
  QAction* mnuHints;
  QAction* mnuCounts;
  QAction* mnuLastMove;
  QAction* mnuSound;
  QAction* mnuBestMove;
  QAction* mnuHistory;
  QAction* mnuHowTo;
  QAction* mnuV;
};

inline Parts Of(const QObject& form) { return Parts(form); }

// The window as the game sees it: drawing, sound and boxes asked of it
// through the host interface, as the game asks them.
inline game::GameHost& HostOf(mainwindow::Form1& form) { return form; }

// The player's left hand on the board at a point of its client area, as Qt
// delivers the mouse there: the button held from the press to the release.
inline void Mouse(QWidget& board, QEvent::Type type, QPoint p) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, QPointF(p), QPointF(board.mapToGlobal(p)), button, held, Qt::NoModifier);
  QApplication::sendEvent(&board, &e);
}
inline void Press(QWidget& board, QPoint p) { Mouse(board, QEvent::MouseButtonPress, p); }
inline void MoveTo(QWidget& board, QPoint p) { Mouse(board, QEvent::MouseMove, p); }
inline void Release(QWidget& board, QPoint p) { Mouse(board, QEvent::MouseButtonRelease, p); }
inline void Click(QWidget& board, QPoint p) {
  Press(board, p);
  Release(board, p);
}
inline void Press(const mainwindow::Form1& form, QPoint p) { Press(*Of(form).BanHwnd, p); }
inline void MoveTo(const mainwindow::Form1& form, QPoint p) { MoveTo(*Of(form).BanHwnd, p); }
inline void Release(const mainwindow::Form1& form, QPoint p) { Release(*Of(form).BanHwnd, p); }
inline void Click(const mainwindow::Form1& form, QPoint p) { Click(*Of(form).BanHwnd, p); }

// One second of the clock, as its timer gives it: the timer's own signal,
// emitted whether or not the timer runs.
inline void Tick(const QObject& form) {
  QMetaObject::invokeMethod(Find<QTimer>(form, QStringLiteral("Timer1")), "timeout",
                            Qt::DirectConnection);
}

}  // namespace window_parts
