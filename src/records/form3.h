// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file chooser: a drive list, a directory list and a file list pick one
// file, either to edit in the memo pad (mode 0) or to replay in the viewer
// (mode 1). It reads and writes no file itself.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdint>

#include "records/file_lists.h"
#include "records/side_windows.h"

namespace records {

class Form3 : public QDialog {
 public:
  // `MnuFlag` is the caller's mode, read once here as the window loads. The
  // lists start in `startDir`, made if missing, or in the working directory
  // when it is empty.
  Form3(int32_t MnuFlag, SideWindowState& state, SideWindowHost host, QWidget* parent = nullptr,
        const QString& startDir = QString());

  // The directory, a separator unless the directory ends with one, the name.
  static QString FullPath(const QString& dir, const QString& name);
  // Opens `path` in the memo pad and returns when the memo pad has closed.
  void FileOpen(const QString& path);

  void Drive1_Change();
  void Dir1_Change();
  void Option1_Click();
  void Option2_Click();
  void File1_Click(const QString& name);
  void Text1_Change();
  void Command1_Click();
  void Command2_Click();

  QLabel* Label1 = nullptr;
  QLineEdit* Text1 = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command2 = nullptr;
  QComboBox* Drive1 = nullptr;
  QRadioButton* Option1 = nullptr;
  QRadioButton* Option2 = nullptr;
  DirList* Dir1 = nullptr;
  FileList* File1 = nullptr;

 private:
  void BuildControls();
  void StartAt(const QString& startDir);
  void Form_Load(int32_t MnuFlag);

  SideWindowState& s_;
  SideWindowHost host_;
  int shownDrive_ = 0;
};

}  // namespace records
