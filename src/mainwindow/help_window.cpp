// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/help_window.h"

#include <QDialog>
#include <QFile>
#include <QFont>
#include <QStringList>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace mainwindow {

namespace {

const char* const kTitle = "遊び方";
const char* const kMissing = "遊び方の説明が見つかりません：";

}  // namespace

// Trimming each line also takes off the carriage return of a CRLF file. The marker is cut by its
// length and the rest escaped, so "## A<B" gives a bold "A&lt;B"; a "#" with no space after it is
// left in an ordinary paragraph.
QString HowToPlayHtml(const QString& text) {
  QString html;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty()) continue;
    if (trimmed.startsWith(QLatin1String("## "))) {
      html += QStringLiteral("<p><b>%1</b></p>").arg(trimmed.mid(3).toHtmlEscaped());
    } else if (trimmed.startsWith(QLatin1String("# "))) {
      html += QStringLiteral("<h3>%1</h3>").arg(trimmed.mid(2).toHtmlEscaped());
    } else {
      html += QStringLiteral("<p>%1</p>").arg(trimmed.toHtmlEscaped());
    }
  }
  return html;
}

bool HelpWindow::Show(QWidget* parent, const QString& path, const QFont& font) {
  const bool opening = window_ == nullptr;
  if (opening) {
    window_ = new QDialog(parent);
    // Closing deletes the dialog and its children, and the QPointer then turns null by itself. The
    // next Show therefore builds a new window and reads the file again.
    window_->setAttribute(Qt::WA_DeleteOnClose);
    window_->setWindowTitle(QString::fromUtf8(kTitle));
    window_->resize(480, 420);
    auto* view = new QTextBrowser(window_);
    view->setObjectName(QStringLiteral("howToPlay"));
    view->setFont(font);
    view->setOpenLinks(false);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
      view->setHtml(HowToPlayHtml(QString::fromUtf8(file.readAll())));
    } else {
      // Plain text, so that no character of the path is taken as markup.
      view->setPlainText(QString::fromUtf8(kMissing) + path);
    }
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
  // Form1 places the window only on true, so one already open stays where the player moved it.
  return opening;
}

}  // namespace mainwindow
