// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/kifu_file.h"

#include <QDir>
#include <QTimer>

#include "platform/sjis_text.h"

namespace records {

namespace {

QString CannotClear() { return QStringLiteral("棋譜ファイルを空にできませんでした。\n"); }
QString CannotAppend() { return QStringLiteral("棋譜を記録できませんでした。\n"); }
QString CannotCopy() { return QStringLiteral("棋譜を保存できませんでした。\n"); }

}  // namespace

QString KifuFile::SaveAsPrompt() {
  return QStringLiteral("棋譜一時保存デ\uFF0Dタを名前を変えて保存します。") + "\r\n" +
         QStringLiteral("(拡張子は略してください。)");
}

void KifuFile::StartRecording() {
  c_.showRecordingOn();
  c_.KifuOn = true;
  MakeRecordDir();
  FileClear(PathInRecordDir(QString::fromLatin1(kRecordName)));
}

void KifuFile::SaveAs(const QString& answer) {
  if (answer.isEmpty()) return;
  // An installed copy's working directory is the program's own, which the
  // player cannot write: a copy there would fail, and the chooser, which
  // starts beside the record, would not show it.
  QString target = SaveAsName(answer);
  if (!files_.startDir.isEmpty()) {
    MakeRecordDir();
    target = QDir(files_.startDir).filePath(target);
  }
  const platform::TextWriteResult copied =
      platform::CopyFileReplacing(PathInRecordDir(QString::fromLatin1(kRecordName)), target);
  if (!copied.ok) c_.messageBox(CannotCopy() + copied.error);
}

void KifuFile::FileClear(const QString& path) {
  const platform::TextWriteResult cleared = platform::ClearFile(path);
  if (!cleared.ok) c_.messageBox(CannotClear() + cleared.error);
}

void KifuFile::AppendKifu(const QString& fileName, const QString& line) {
  if (!c_.KifuOn) return;
  MakeRecordDir();
  const platform::TextWriteResult appended =
      platform::AppendLine(PathInRecordDir(fileName), line);
  if (!appended.ok) ReportLater(CannotAppend() + appended.error);
}

// One box at a time: while a failure waits to be shown or is on screen, the
// failures of later moves add nothing new.
void KifuFile::ReportLater(const QString& text) {
  if (reportPending_) return;
  reportPending_ = true;
  QTimer::singleShot(0, &reports_, [this, text] {
    c_.messageBox(text);
    reportPending_ = false;
  });
}

QString KifuFile::SaveAsName(const QString& answer) {
  return answer.contains(u'.') ? answer : answer + QStringLiteral(".chs");
}

QString KifuFile::PathInRecordDir(const QString& fileName) const {
  return files_.recordDir + u'/' + fileName;
}

// A failure to make it shows as the failure to write the record itself.
void KifuFile::MakeRecordDir() {
  if (!files_.besideProgram) platform::MakeDirectory(files_.recordDir);
}

}  // namespace records
