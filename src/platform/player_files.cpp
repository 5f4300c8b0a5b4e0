// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/player_files.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {

// Chooses where the record and the server list live from one question: whether the program's
// directory is read-only. The check is passed in, so the choice can be made without consulting
// real permissions. LocatePlayerFiles only names paths; creating a directory is left to
// MakeDirectory.
const char* const kServerList = "Shogi.txt";

}  // namespace

bool DirectoryReadOnly(const QString& dir) {
  if (!QFileInfo(dir).isDir()) return false;
  return ::access(QFile::encodeName(dir).constData(), W_OK) != 0;
}

PlayerFiles LocatePlayerFiles(const QString& programDir, const ReadOnlyCheck& readOnly) {
  PlayerFiles files;
  const QString besideProgram = QDir(programDir).filePath(QString::fromLatin1(kServerList));
  if (!readOnly(programDir)) {
    files.recordDir = programDir;
    files.serverList = besideProgram;
    return files;
  }
  files.besideProgram = false;
  files.recordDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  files.startDir = files.recordDir;
  const QString own =
      QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
          .filePath(QString::fromLatin1(kServerList));
  // The player's own list counts only if it exists as a file; otherwise the path beside the
  // program is returned without checking that anything is there.
  files.serverList = QFileInfo(own).isFile() ? own : besideProgram;
  return files;
}

bool MakeDirectory(const QString& dir) { return QDir().mkpath(dir); }

}  // namespace platform
