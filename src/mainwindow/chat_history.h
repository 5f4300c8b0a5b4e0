// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What was said and shown in the message line, in the order it came, each
// line with its time: the player's own chat, canned texts and strength, the
// peer's, the connection texts and the results. Kept for the whole run, so
// it outlives a connection, and shown on request in a window of its own
// that follows it as it grows.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTime>

class QDialog;
class QFont;
class QPlainTextEdit;
class QWidget;

namespace mainwindow {

class ChatHistory {
 public:
  // `sent`: the player's own line, marked as such.
  void Add(const QString& text, bool sent, const QTime& at = QTime::currentTime());
  const QStringList& Lines() const { return lines_; }
  // Opens the window in `font`, or brings it to the front; true when it
  // opened now.
  bool Show(QWidget* parent, const QFont& font);
  // The window while it is open; null otherwise.
  QDialog* Window() const { return window_; }

 private:
  QStringList lines_;
  QPointer<QDialog> window_;
  QPlainTextEdit* view_ = nullptr;
};

}  // namespace mainwindow
