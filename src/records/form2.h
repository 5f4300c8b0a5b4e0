// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The playback viewer: steps through the positions of a record file on the
// main window's own board. It has no board of its own; each step replaces the
// main window's position.

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <string>

#include "records/side_windows.h"

namespace records {

// What the viewer asks of the main window, whose board it steps through.
class PlaybackHost {
 public:
  virtual ~PlaybackHost() = default;
  // The main window's position becomes `line`, read and drawn; a line that
  // is no position leaves the board as it was, and the window says so.
  virtual void ShowPosition(const std::string& line) = 0;
  virtual void InvalidateClient() = 0;
  virtual void MessageBox(const QString& text) = 0;
};

class Form2 : public QDialog {
 public:
  // Loads state.ExFile at once, as the window's load does.
  Form2(SideWindowState& state, PlaybackHost& host, QWidget* parent = nullptr);

  // Stays modal across the steps: a step hides the window, which would end
  // the modal loop, so the loop is entered again while the viewer is open.
  int exec() override;

  void LoadFile(const QString& FNAME);
  void DispLay();
  void Command1_Click();
  void Command2_Click();
  void Command3_Click();

  QLabel* Label1 = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command2 = nullptr;
  QPushButton* Command3 = nullptr;

 private:
  void BuildControls();
  QString ReadPlayLines(const QString& FNAME);

  SideWindowState& s_;
  PlaybackHost& host_;
  bool inModalLoop_ = false;
  bool hiddenByStep_ = false;
};

}  // namespace records
