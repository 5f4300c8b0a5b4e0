// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the player's own files are. A copy of the game in a directory the
// player may write (a build tree, a copy in the home directory) keeps its
// record and server list beside the program. An installed copy cannot write
// there, so its record goes to the player's data directory and a server list
// of the player's own, in the configuration directory, is preferred.

#include <QString>
#include <functional>

namespace platform {

// Whether `dir` is an existing directory this process may not create files in,
// as the kernel judges it (access(2)): a directory of mode 0555 for an
// ordinary user, any directory on a read-only file system also for root. A
// directory that does not exist is not read-only: it is not an installation.
bool DirectoryReadOnly(const QString& dir);

using ReadOnlyCheck = std::function<bool(const QString& dir)>;

struct PlayerFiles {
  bool besideProgram = true;  // the program's directory can be written
  QString recordDir;          // holds "ChessAll.chs"; made on first use
  QString serverList;         // the Shogi.txt to read
  // Where the file chooser starts and a relative save-as name is taken from;
  // empty: the working directory, as the toolkit does.
  QString startDir;
};

PlayerFiles LocatePlayerFiles(const QString& programDir,
                              const ReadOnlyCheck& readOnly = DirectoryReadOnly);

// Makes `dir` and its parents when missing; true when it exists afterwards.
bool MakeDirectory(const QString& dir);

}  // namespace platform
