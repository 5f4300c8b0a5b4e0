// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/chat_history.h"

#include <QDialog>
#include <QFont>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace mainwindow {

void ChatHistory::Add(const QString& text, bool sent, const QTime& at) {
  const QString line = at.toString(QStringLiteral("HH:mm:ss")) + QChar(0x3000) +
                       (sent ? QStringLiteral("自分：") : QString()) + text;
  lines_ << line;
  if (window_ != nullptr) view_->appendPlainText(line);
}

bool ChatHistory::Show(QWidget* parent, const QFont& font) {
  const bool opening = window_ == nullptr;
  if (opening) {
    window_ = new QDialog(parent);
    window_->setAttribute(Qt::WA_DeleteOnClose);
    window_->setWindowTitle(QStringLiteral("会話の履歴"));
    window_->resize(420, 300);
    view_ = new QPlainTextEdit(window_);
    view_->setReadOnly(true);
    // The message line's font, so that a line of Latin letters alone reads
    // as the Japanese ones do.
    view_->setFont(font);
    // The peer's words are shown as they are, never as markup.
    view_->setPlainText(lines_.join(u'\n'));
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
  return opening;
}

}  // namespace mainwindow
