// The side windows opened from the main window's menus: the file chooser,
// and through it the memo pad or the playback viewer.
#include "mainwindow/form1.h"
#include "records/form2.h"
#include "records/form3.h"

namespace mainwindow {

namespace {

records::SideWindowHost SideHost(Form1& form) {
  return {[&form](const QString& text) { form.MessageBox(text); },
          [&form](const QString& prompt) { return form.InputBox(prompt); },
          [&form](QDialog& dialog) { form.ShowModal(dialog); }};
}

}  // namespace

void Form1::nmuFileOpen_Click() {
  MnuFlag = 0;
  records::Form3 chooser(MnuFlag, SideWindows, SideHost(*this), this);
  ShowModal(chooser);
}

void Form1::mnuPlay_Click() {
  if (State.Connected != 0) {
    MessageBox(QStringLiteral("通信を切断しなければ実行できません。"));
    return;
  }
  MnuFlag = 1;
  {
    records::Form3 chooser(MnuFlag, SideWindows, SideHost(*this), this);
    ShowModal(chooser);
  }
  if (SideWindows.ExFile.isEmpty()) return;
  records::Form2 viewer(SideWindows, Ban, *this, this);
  ShowModal(viewer);
}

}  // namespace mainwindow
