// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How to play: the Japanese text of the manual page, read from the file the
// manual page is made from (howto.ja.txt beside the program), in a window of
// its own that stays open beside the game.

#include <QPointer>
#include <QString>

class QDialog;
class QFont;
class QWidget;

namespace mainwindow {

// The file's lines as a page: "# " a section heading, "## " an item's name,
// every other line that is not empty a paragraph; all of it as text, never
// as markup of its own.
QString HowToPlayHtml(const QString& text);

class HelpWindow {
 public:
  // Opens the window with the text of `path` in `font`, or brings it to the
  // front; true when it opened now.
  bool Show(QWidget* parent, const QString& path, const QFont& font);
  // The window while it is open; null otherwise.
  QDialog* Window() const { return window_; }

 private:
  QPointer<QDialog> window_;
};

}  // namespace mainwindow
