// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What was said and shown in the message line, in the order it came, each
// line with its time: the player's own chat, canned texts and strength, the
// peer's, the connection texts and the results. It outlives a connection,
// and is shown on request in a window of its own that follows it as it
// grows. Only the last kHeldLines lines are kept, in the window too: a peer
// that floods the chat must not grow the program without end. The window
// says how many earlier lines are gone.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTime>
#include <cstdint>
#include <deque>

class QDialog;
class QFont;
class QLabel;
class QPlainTextEdit;
class QWidget;

namespace mainwindow {

class ChatHistory {
 public:
  static constexpr int kHeldLines = 5000;

  // `sent`: the player's own line, marked as such. An empty text adds no
  // line, but nothing may grow into the line shown before it any more.
  void Add(const QString& text, bool sent, const QTime& at = QTime::currentTime());
  // The text shown last (not the player's own) has grown to `whole`: it
  // stands in place of its start, at the start's time. When that is gone,
  // or `whole` does not begin with it, `whole` is a line of its own.
  void Grow(const QString& whole, const QTime& at = QTime::currentTime());
  // The lines held, oldest first, as the window shows them.
  QStringList Lines() const;
  // How many lines came before the first one held.
  int64_t Dropped() const { return dropped_; }
  // Opens the window in `font`, or brings it to the front; true when it
  // opened now.
  bool Show(QWidget* parent, const QFont& font);
  // The window while it is open; null otherwise.
  QDialog* Window() const { return window_; }

 private:
  struct Entry {
    QTime at;
    bool sent = false;
    QString text;
  };

  static QString LineOf(const Entry& entry);
  void ShowDropped();

  std::deque<Entry> entries_;
  int64_t dropped_ = 0;
  // The number, counted over the whole run, of the line that Grow may
  // replace; -1 when there is none.
  int64_t growing_ = -1;
  QPointer<QDialog> window_;
  // Both live as long as the window, which owns them. The view holds one
  // block for each line held, in the same order.
  QPlainTextEdit* view_ = nullptr;
  QLabel* droppedNote_ = nullptr;
};

}  // namespace mainwindow
