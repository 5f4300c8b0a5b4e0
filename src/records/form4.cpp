// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/form4.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "platform/program_title.h"
#include "platform/sjis_text.h"
#include "platform/twips.h"

namespace records {

namespace {

// The text box breaks a line at a lone CR, where a Windows edit control
// shows it inside the line. A visible mark stands in for it, so the box
// shows as many lines as the caption counts and an unchanged save gives the
// file's own bytes. Code page 932 has no such mark, so one typed in by hand
// could not be saved as itself anyway; it is saved as a CR.
constexpr QChar kLoneCr(0x240D);


}  // namespace

Form4::Form4(SideWindowState& state, SideWindowHost host, std::function<void()> closeChooser,
             QWidget* parent)
    : QDialog(parent), s_(state), host_(std::move(host)), closeChooser_(std::move(closeChooser)) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("Form4"));
  BuildControls();
  resize(platform::Px(8280), platform::Px(6690) + menuBar->sizeHint().height());
  Form_Load();
}

void Form4::BuildControls() {
  menuBar = new QMenuBar(this);
  mnuFile = menuBar->addMenu(QStringLiteral("ファイル"));
  nmuNameChangeSave = mnuFile->addAction(QStringLiteral("名前を変えて保存(&S)"));
  nmuNameChangeSave->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
  mnuRewrite = mnuFile->addAction(QStringLiteral("上書保存"));
  mnuQuit = mnuFile->addAction(QStringLiteral("終了(&Q)"));
  mnuQuit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
  connect(nmuNameChangeSave, &QAction::triggered, this, [this] { nmuNameChangeSave_Click(); });
  connect(mnuRewrite, &QAction::triggered, this, [this] { mnuRewrite_Click(); });
  connect(mnuQuit, &QAction::triggered, this, [this] { mnuQuit_Click(); });

  Text1 = new QPlainTextEdit(this);
  Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Text1->setFont(platform::MinchoFont(11.25));

  // The text box always fills the client area below the menu bar.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(menuBar);
  layout->addWidget(Text1);
}

void Form4::Form_Load() {
  if (closeChooser_) closeChooser_();
  const platform::TextReadResult read = platform::ReadTextLines(s_.FileN);
  if (!read.ok) {
    if (QFileInfo::exists(s_.FileN)) unreadOriginal_ = QFileInfo(s_.FileN).absoluteFilePath();
    host_.messageBox(read.error);
  } else if (read.lines.isEmpty()) {
    host_.messageBox(QStringLiteral("ファイルが空です。\n") + QDir::toNativeSeparators(s_.FileN));
  }
  Text1->setPlainText(read.lines.join(u'\n').replace(u'\r', kLoneCr));
  setWindowTitle(Caption(s_.FileN, static_cast<int>(read.lines.size())));
  savedText_ = Text();
}

QString Form4::Caption(const QString& fileName, int lineCount) {
  return fileName + QStringLiteral(":将棋メモ帳\uFF1Aロ\uFF0Dドした行数=") +
         QString::number(lineCount);
}

QString Form4::RenamePrompt() {
  return QStringLiteral("ファイル名 \uFF08拡張子は、略すと.chsになります。\uFF09");
}

QString Form4::SaveQuestion() { return QStringLiteral("変更を保存しますか？"); }

QString Form4::RenameTarget(const QString& answer) {
  return answer.contains(QStringLiteral(".chs")) ? answer : answer + QStringLiteral(".chs");
}

// Taken from the document raw: the plain-text view would turn no-break
// spaces into blanks, and the file must keep what it had. A line break typed
// with Shift+Enter is a line end like any other; the mark of a lone CR
// turns back into the CR.
QString Form4::Text() const {
  QString text = Text1->document()->toRawText();
  text.replace(QChar::ParagraphSeparator, u'\n');
  text.replace(QChar::LineSeparator, u'\n');
  text.replace(kLoneCr, u'\r');
  return text.replace(u'\n', QStringLiteral("\r\n"));
}

bool Form4::IsUnreadOriginal(const QString& path) const {
  return !unreadOriginal_.isEmpty() && QFileInfo(path).absoluteFilePath() == unreadOriginal_;
}

bool Form4::Rewrite() {
  if (IsUnreadOriginal(s_.FileN)) {
    host_.messageBox(QStringLiteral("読み込めなかったファイルには上書保存できません。\n") +
                     QDir::toNativeSeparators(s_.FileN));
    return false;
  }
  const QString text = Text();
  const platform::TextWriteResult written =
      platform::WriteText(s_.FileN, text + QStringLiteral("\r\n"));
  if (!written.ok) {
    host_.messageBox(QStringLiteral("保存できませんでした。\n") + written.error);
    return false;
  }
  savedText_ = text;
  return true;
}

bool Form4::SaveUnderNewName() {
  const QString answer = host_.inputBox(RenamePrompt());
  if (answer.isEmpty()) return false;
  s_.FileN = RenameTarget(answer);
  return Rewrite();
}

void Form4::mnuRewrite_Click() { Rewrite(); }

void Form4::nmuNameChangeSave_Click() { SaveUnderNewName(); }

void Form4::mnuQuit_Click() { close(); }

// Compared as text rather than by the document's modified flag, so that an
// edit undone by hand, or typed back, asks nothing.
bool Form4::MayClose() {
  if (Text() == savedText_) return true;
  switch (Ask(SaveQuestion(), QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel)) {
    case QMessageBox::Save:
      // A file that could not be read is never written over; the text goes
      // to a new name instead.
      return s_.FileN.isEmpty() || IsUnreadOriginal(s_.FileN) ? SaveUnderNewName() : Rewrite();
    case QMessageBox::Discard:
      return true;
    default:  // cancelled, or the box closed without an answer
      return false;
  }
}

QMessageBox::StandardButton Form4::Ask(const QString& text, QMessageBox::StandardButtons buttons) {
  if (host_.question) return host_.question(text, buttons);
  QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(platform::kProgramTitle), text, buttons, this);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Save);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

void Form4::closeEvent(QCloseEvent* event) {
  if (!MayClose()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void Form4::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Cancel)) return;
  QDialog::keyPressEvent(event);
}

}  // namespace records
