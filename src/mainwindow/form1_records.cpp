// The side windows opened from the main window's menus: the file chooser,
// and through it the memo pad or the playback viewer.
#include "mainwindow/form1.h"
#include "records/form2.h"
#include "records/form3.h"
#include "records/kifu_file.h"

namespace mainwindow {

namespace {

records::SideWindowHost SideHost(Form1& form) {
  return {[&form](const QString& text) { form.MessageBox(text); },
          [&form](const QString& prompt) { return form.InputBox(prompt); },
          [&form](QDialog& dialog) { form.ShowModal(dialog); }};
}

}  // namespace

// Both choosers start where the record file is, so that a record saved under
// a new name is found again.
void Form1::nmuFileOpen_Click() {
  MnuFlag = 0;
  records::Form3 chooser(MnuFlag, SideWindows, SideHost(*this), this, Kifu->Files().startDir);
  ShowModal(chooser);
}

void Form1::mnuPlay_Click() {
  if (State.Connected != 0) {
    MessageBox(QStringLiteral("通信を切断しなければ実行できません。"));
    return;
  }
  MnuFlag = 1;
  {
    records::Form3 chooser(MnuFlag, SideWindows, SideHost(*this), this, Kifu->Files().startDir);
    ShowModal(chooser);
  }
  if (SideWindows.ExFile.isEmpty()) return;
  records::Form2 viewer(SideWindows, Ban, *this, this);
  ShowModal(viewer);
}

}  // namespace mainwindow
