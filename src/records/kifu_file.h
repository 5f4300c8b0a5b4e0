// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The record file "ChessAll.chs": switched on once per run, then every
// position after a local move, a local pass or a received move is appended to
// it as one line; it can be copied under a new name. It lies in the program's
// directory, or in the player's data directory when the program's directory
// cannot be written (platform/player_files.h).
//
// A failure to empty, append to or copy the file is shown in a message box.
// An append happens in the middle of a move, so its failure is shown only
// after the move's handling has finished: the move itself goes on as if the
// line had been written.

#include <QObject>
#include <QString>
#include <functional>

#include "platform/player_files.h"

namespace records {

struct RecordsContext {
  bool& KifuOn;  // every position is being recorded
  // Recording is on for the rest of the run; the window shows it.
  std::function<void()> showRecordingOn;
  QString programDir;
  std::function<void(const QString&)> messageBox;
};

class KifuFile {
 public:
  static constexpr const char* kRecordName = "ChessAll.chs";

  // `readOnly` tells whether the program's directory cannot be written.
  explicit KifuFile(RecordsContext context,
                    const platform::ReadOnlyCheck& readOnly = platform::DirectoryReadOnly)
      : c_(std::move(context)), files_(platform::LocatePlayerFiles(c_.programDir, readOnly)) {}

  // Recording on for the rest of the run; the record file starts empty.
  void StartRecording();
  // Copies the record under the name the player gave, which the game's
  // window asks for with SaveAsPrompt; an empty answer copies nothing.
  void SaveAs(const QString& answer);
  // Creates the file at `path` or cuts it to length 0.
  void FileClear(const QString& path);
  // Appends `line` to `fileName` in the record's directory while recording
  // is on; never waits on the user.
  void AppendKifu(const QString& fileName, const QString& line);
  // The name a typed answer is saved under: ".chs" added to a name without a dot.
  static QString SaveAsName(const QString& answer);
  QString PathInRecordDir(const QString& fileName) const;
  // Where the record, the server list and the file chooser are.
  const platform::PlayerFiles& Files() const { return files_; }
  static QString SaveAsPrompt();

 private:
  void ReportLater(const QString& text);

  // The data directory of an installed copy may not exist yet.
  void MakeRecordDir();

  RecordsContext c_;
  platform::PlayerFiles files_;
  // Owns the queued report of a failed append, so that it is dropped with us.
  QObject reports_;
  bool reportPending_ = false;
};

}  // namespace records
