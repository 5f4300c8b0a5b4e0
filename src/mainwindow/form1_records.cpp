// SPDX-License-Identifier: GPL-3.0-or-later
// The side windows opened from the main window's menus: the file chooser,
// and through it the memo pad or the playback viewer; and the squares'
// names along the board, which the viewer shows as the game it shows names
// them, and the game on the board as the game says.
#include <QDir>
#include <QScreen>

#include "mainwindow/form1.h"
#include "records/form2.h"
#include "records/form3.h"
#include "board/position_text.h"
#include "records/transcript.h"

namespace mainwindow {

records::SideWindowHost Form1::SideHost() {
  return {[this](const QString& text) { MessageBox(text); },
          [this](const QString& prompt) { return InputBox(prompt); },
          [this](QDialog& dialog) { ShowModal(dialog); }};
}

// Every chooser starts where the record file is, so that a record saved
// under a new name is found again.
void Form1::nmuFileOpen_Click() {
  MnuFlag = 0;
  records::Form3 chooser(MnuFlag, SideWindows, SideHost(), this, game_->Files().startDir);
  ShowModal(chooser);
}

void Form1::mnuPlay_Click() {
  if (game_->Engaged()) {
    MessageBox(QStringLiteral("通信を切断しなければ実行できません。"));
    return;
  }
  MnuFlag = 1;
  {
    records::Form3 chooser(MnuFlag, SideWindows, SideHost(), this, game_->Files().startDir);
    ShowModal(chooser);
  }
  if (SideWindows.ExFile.isEmpty()) return;
  const std::string game = game_->Ban().text;
  records::Form2 viewer(SideWindows, *this, this);
  PlaceBeside(viewer);
  ShowModal(viewer);
  viewerNames_.reset();
  viewerSide_.reset();
  // The replay was a look at a record: the game's own board comes back.
  game_->ShowPosition(game);
  InvalidateClient();
}

void Form1::ShowSquareNames(std::optional<analysis::Orientation> orientation) {
  viewerNames_ = orientation;
}

void Form1::ShowSideToMove(analysis::Side side) { viewerSide_ = side; }

std::optional<analysis::Orientation> Form1::WantedSquareNames() {
  if (viewerNames_) return viewerNames_;
  if (!View.squareNames) return std::nullopt;
  return game_->SquareNames();
}

// A side window (the viewer, the chat history) goes beside the main
// window, right of it where the screen has room, else left of it, so that
// it covers none of the board. (A Wayland desktop places windows itself.)
void Form1::PlaceBeside(QWidget& side) const {
  constexpr int kGap = 8;
  const QRect main = frameGeometry();
  const QSize size = side.frameGeometry().size().expandedTo(side.size());
  const QRect screen = this->screen() != nullptr ? this->screen()->availableGeometry() : QRect();
  QPoint at(main.right() + 1 + kGap, main.top());
  if (!screen.isNull() && at.x() + size.width() - 1 > screen.right() &&
      main.left() - kGap - size.width() >= screen.left()) {
    at.setX(main.left() - kGap - size.width());
  }
  side.move(at);
}

// Picks a record as "起動" does, but only reads it: the board is not touched,
// so it is allowed during a game, and the viewer's ExFile keeps the record
// it will play next.
void Form1::mnuExport_Click() {
  const QString played = SideWindows.ExFile;
  SideWindows.ExFile.clear();
  MnuFlag = 1;
  {
    records::Form3 chooser(MnuFlag, SideWindows, SideHost(), this, game_->Files().startDir);
    ShowModal(chooser);
  }
  const QString record = SideWindows.ExFile;
  SideWindows.ExFile = played;
  if (record.isEmpty()) return;
  const records::TranscriptResult written = records::WriteTranscriptFile(record);
  if (!written.ok) {
    MessageBox(QStringLiteral("棋譜を書き出せませんでした。\n") + written.error);
    return;
  }
  MessageBox(QStringLiteral("棋譜を書き出しました。\n") +
             QDir::toNativeSeparators(written.path) + u'\n' +
             QDir::toNativeSeparators(written.ggfPath));
}

}  // namespace mainwindow
