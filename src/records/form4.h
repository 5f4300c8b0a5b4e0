// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The memo pad: one text or record file, loaded whole into a text box,
// edited freely and saved under the same name or a new one, as Shift_JIS
// with CR LF line ends.
//
// A file that cannot be read is reported and the memo pad opens empty. When
// the file exists but could not be read (no access, or bytes that are not
// Shift_JIS), "上書保存" refuses to write over it: the empty or retyped text
// would replace contents the user never saw. Saving under a new name works.
//
// Closing it, by its close box or "終了(&Q)", with a text other than the one
// last loaded or saved asks whether to save first; a save that fails or is
// cancelled keeps it open.

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <functional>

#include "records/side_windows.h"

namespace records {

class Form4 : public QDialog {
 public:
  // Loads state.FileN at once, as the window's load does; `closeChooser`
  // closes the file chooser that opened the memo pad.
  Form4(SideWindowState& state, SideWindowHost host, std::function<void()> closeChooser,
        QWidget* parent = nullptr);

  // The name a typed answer is saved under: ".chs" added unless it holds ".chs".
  static QString RenameTarget(const QString& answer);
  static QString Caption(const QString& fileName, int lineCount);
  static QString RenamePrompt();
  static QString SaveQuestion();

  // The text as the file holds it: lines separated by CR LF, no final CR LF.
  QString Text() const;

  void nmuNameChangeSave_Click();
  void mnuRewrite_Click();
  void mnuQuit_Click();

  QPlainTextEdit* Text1 = nullptr;
  QMenuBar* menuBar = nullptr;
  QMenu* mnuFile = nullptr;
  QAction* nmuNameChangeSave = nullptr;
  QAction* mnuRewrite = nullptr;
  QAction* mnuQuit = nullptr;

 protected:
  // Escape does not close the memo pad: it would drop the text unasked.
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void Form_Load();
  bool IsUnreadOriginal(const QString& path) const;
  // Each true when the text reached the file.
  bool Rewrite();
  bool SaveUnderNewName();
  // Asks about unsaved changes and saves if told to; true when the memo pad may close.
  bool MayClose();
  QMessageBox::StandardButton Ask(const QString& text, QMessageBox::StandardButtons buttons);

  SideWindowState& s_;
  SideWindowHost host_;
  std::function<void()> closeChooser_;
  QString unreadOriginal_;  // absolute path of a file that exists but could not be read
  QString savedText_;       // Text() as last loaded or saved
};

}  // namespace records
