// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The three lists of the file chooser on a system without drive letters.
//
// The drive list offers "/" and the mount points of real file systems (those
// of /proc/mounts, less the kernel's pseudo file systems and what is mounted
// under /proc, /sys and /dev). The directory list shows the path's parents
// from "/" down, then its subdirectories; activating an entry (double click
// or Enter) enters it. The file list shows the files of one directory that
// match a pattern such as "*.chs", in any letter case as on the original
// platform.

#include <QListWidget>
#include <QString>
#include <QStringList>
#include <functional>

namespace records {

// "/" and the mount points named in the text of /proc/mounts, sorted.
QStringList DriveRoots(const QString& procMounts);
// The same for this machine.
QStringList DriveRoots();
// The entry of `roots` that holds `path`: the longest one that is a parent of it.
QString DriveOf(const QString& path, const QStringList& roots);

class DirList : public QListWidget {
 public:
  explicit DirList(QWidget* parent = nullptr);

  const QString& Path() const { return path_; }
  // Shows `path` (made absolute and clean); when it cannot be listed nothing
  // changes and *error says why.
  bool SetPath(const QString& path, QString* error);

  std::function<void()> onChange;
  std::function<void(const QString& error)> onError;

 private:
  void Enter(QListWidgetItem* item);

  QString path_;
};

class FileList : public QListWidget {
 public:
  explicit FileList(QWidget* parent = nullptr);

  const QString& Path() const { return path_; }
  void SetPath(const QString& path);
  const QString& Pattern() const { return pattern_; }
  void SetPattern(const QString& pattern);
  QStringList FileNames() const;

  // The name of a file picked by click or by the keys.
  std::function<void(const QString& name)> onClick;

 private:
  void Refresh();

  QString path_;
  QString pattern_ = QStringLiteral("*.*");
};

}  // namespace records
