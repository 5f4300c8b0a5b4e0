#pragma once
// The record file "ChessAll.chs" in the program's directory: switched on once
// per run, then every position after a local move, a local pass or a received
// move is appended to it as one line; it can be copied under a new name.

#include <QAction>
#include <QString>
#include <functional>

#include "net/game_context.h"

namespace records {

struct RecordsContext {
  net::GameState& state;
  QAction* mnuVSave;
  QString programDir;
  std::function<void(const QString&)> messageBox;
  std::function<QString(const QString&)> inputBox;
};

class KifuFile {
 public:
  explicit KifuFile(RecordsContext context) : c_(std::move(context)) {}

  void mnuVSave_Click();
  void mnuSave_Click();
  void FileClear(const QString& fileName);
  void AppendKifu(const QString& fileName, const QString& line);
  // The name a typed answer is saved under: ".chs" added to a name without a dot.
  static QString SaveAsName(const QString& answer);
  QString PathInProgramDir(const QString& fileName) const;

 private:
  RecordsContext c_;
};

}  // namespace records
