// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the side windows (playback viewer, file chooser, memo pad) keep for the
// whole run and what they ask of the main window. Each window object lives
// only while it is shown; its variables live here, owned by the main window,
// so that they survive closing and reopening and two copies of the game in
// one process keep their own.

#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

namespace records {

// The viewer holds at most this many positions of one record file.
constexpr int kPlayLinesSize = 301;

struct SideWindowState {
  QString ExFile;      // Form2: the record file to replay
  QString ChosenFile;  // Form3: the name last clicked in the file list
  QString FileN;       // Form4: the file in the memo pad
  std::array<QString, kPlayLinesSize> PlayLines{};
  int32_t PlayPos = 0;
  int32_t PlayLast = 0;
};

// The main window's modal boxes and its way of showing a window modally;
// tests replace all three.
struct SideWindowHost {
  std::function<void(const QString& text)> messageBox;
  std::function<QString(const QString& prompt)> inputBox;
  std::function<void(QDialog& dialog)> showModal;
  // A question with the given buttons, answered with one of them. Empty: the
  // window asking shows a real box of its own; tests set it.
  std::function<QMessageBox::StandardButton(const QString& text, QMessageBox::StandardButtons buttons)>
      question = nullptr;
};

}  // namespace records
