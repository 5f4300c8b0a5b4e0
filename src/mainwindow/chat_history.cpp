// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/chat_history.h"

#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace mainwindow {

namespace {

// What a text document takes as the end of a block (or of a frame). The
// message line shows line ends as spaces; the history does the same, so that
// each line is one block, the one that Grow finds by its number.
bool EndsBlock(char16_t u) {
  return u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1;
}

}  // namespace

QString ChatHistory::LineOf(const Entry& entry) {
  QString line = entry.at.toString(QStringLiteral("HH:mm:ss")) + QChar(0x3000) +
                 (entry.sent ? QStringLiteral("自分：") : QString()) + entry.text;
  for (QChar& c : line) {
    if (EndsBlock(c.unicode())) c = QLatin1Char(' ');
  }
  return line;
}

void ChatHistory::Add(const QString& text, bool sent, const QTime& at) {
  if (text.isEmpty()) {
    if (!sent) growing_ = -1;
    return;
  }
  entries_.push_back({at, sent, text});
  if (!sent) growing_ = dropped_ + static_cast<int64_t>(entries_.size()) - 1;
  if (entries_.size() > kHeldLines) {
    entries_.pop_front();
    ++dropped_;
  }
  if (window_ == nullptr) return;
  // The view drops its first block itself, as its maximum says.
  view_->appendPlainText(LineOf(entries_.back()));
  ShowDropped();
}

void ChatHistory::Grow(const QString& whole, const QTime& at) {
  const int64_t index = growing_ - dropped_;
  if (growing_ < 0 || index < 0 || !whole.startsWith(entries_[static_cast<size_t>(index)].text)) {
    Add(whole, false, at);
    return;
  }
  Entry& entry = entries_[static_cast<size_t>(index)];
  entry.text = whole;
  if (window_ == nullptr) return;
  QTextCursor cursor(view_->document()->findBlockByNumber(static_cast<int>(index)));
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  cursor.insertText(LineOf(entry));
}

QStringList ChatHistory::Lines() const {
  QStringList lines;
  lines.reserve(static_cast<qsizetype>(entries_.size()));
  for (const Entry& entry : entries_) lines << LineOf(entry);
  return lines;
}

void ChatHistory::ShowDropped() {
  droppedNote_->setVisible(dropped_ > 0);
  if (dropped_ > 0) {
    droppedNote_->setText(QString::fromUtf8("（これより前の %1 行は消えました）").arg(dropped_));
  }
}

bool ChatHistory::Show(QWidget* parent, const QFont& font) {
  const bool opening = window_ == nullptr;
  if (opening) {
    window_ = new QDialog(parent);
    window_->setAttribute(Qt::WA_DeleteOnClose);
    window_->setWindowTitle(QStringLiteral("会話の履歴"));
    window_->resize(420, 300);
    droppedNote_ = new QLabel(window_);
    droppedNote_->setTextFormat(Qt::PlainText);
    droppedNote_->setFont(font);
    view_ = new QPlainTextEdit(window_);
    view_->setReadOnly(true);
    // What the window shows costs no more than what the history holds: no
    // more blocks, and no record of edits to undo.
    view_->document()->setUndoRedoEnabled(false);
    view_->setMaximumBlockCount(kHeldLines);
    // The message line's font, so that a line of Latin letters alone reads
    // as the Japanese ones do.
    view_->setFont(font);
    // The peer's words are shown as they are, never as markup.
    view_->setPlainText(Lines().join(u'\n'));
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(droppedNote_);
    layout->addWidget(view_);
    ShowDropped();
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
  return opening;
}

}  // namespace mainwindow
