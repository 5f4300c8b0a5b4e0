// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/file_lists.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace records {

namespace {

// Supplies the file chooser with its drives, directories and files. Drives come from the mount
// table: each line is split, its path unescaped, and kernel file systems and system trees are left
// out. The directory list rebuilds itself on each move, keeping the full path in every entry, and
// tells its owner through callbacks. The file list is refilled whenever its path or pattern
// changes.
const QSet<QString>& PseudoFileSystems() {
  static const QSet<QString> types = {
      "proc",       "sysfs",     "cgroup",    "cgroup2",     "devpts",    "devtmpfs",
      "mqueue",     "debugfs",   "tracefs",   "securityfs",  "pstore",    "bpf",
      "configfs",   "fusectl",   "hugetlbfs", "autofs",      "binfmt_misc", "efivarfs",
      "rpc_pipefs", "nsfs",      "selinuxfs", "ramfs",       "nfsd",      "fuse.gvfsd-fuse",
      "fuse.portal"};
  return types;
}

// The slash is part of the prefix, so /dev/shm is under /dev but /development is not.
bool UnderSystemTree(const QString& mountPoint) {
  for (const char* top : {"/proc", "/sys", "/dev"}) {
    const QString t = QString::fromLatin1(top);
    if (mountPoint == t || mountPoint.startsWith(t + u'/')) return true;
  }
  return false;
}

// /proc/mounts writes a blank, tab, newline and backslash in a path as a
// backslash and three octal digits.
QString UnescapeMountField(const QString& field) {
  const QByteArray in = field.toUtf8();
  QByteArray out;
  for (int i = 0; i < in.size(); ++i) {
    // Near the end of the field fewer than three bytes remain, and the size test then leaves the
    // backslash as it is.
    const QByteArray digits = in.mid(i + 1, 3);
    const bool octal = digits.size() == 3 && std::all_of(digits.begin(), digits.end(), [](char c) {
                         return c >= '0' && c <= '7';
                       });
    if (in[i] == '\\' && octal) {
      out += static_cast<char>(digits.toInt(nullptr, 8));
      // With the loop's own step this passes all four bytes: "\040" is octal 40, or 32, and yields
      // one blank.
      i += 3;
    } else {
      out += in[i];
    }
  }
  return QString::fromUtf8(out);
}

// The root needs its own case, since adding a slash would give "//". For others the slash keeps
// /mnt/a from holding /mnt/ab.
bool IsParentOrSelf(const QString& root, const QString& path) {
  if (root == QStringLiteral("/")) return path.startsWith(u'/');
  return path == root || path.startsWith(root + u'/');
}

}  // namespace

// Splits on blanks before unescaping, because a blank inside a path is still "\040" at that point;
// the other order would cut the path in two. Field 1 is the mount point and field 2 the file
// system type.
QStringList DriveRoots(const QString& procMounts) {
  // Present from the start, so even an empty text gives one drive; the table's own "/" line is
  // then skipped as a duplicate.
  QStringList roots{QStringLiteral("/")};
  for (const QString& line : procMounts.split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
    if (fields.size() < 3) continue;
    const QString mountPoint = UnescapeMountField(fields[1]);
    if (!mountPoint.startsWith(u'/') || PseudoFileSystems().contains(fields[2]) ||
        UnderSystemTree(mountPoint) || roots.contains(mountPoint)) {
      continue;
    }
    roots << mountPoint;
  }
  std::sort(roots.begin(), roots.end());
  return roots;
}

QStringList DriveRoots() {
  QFile mounts(QStringLiteral("/proc/mounts"));
  if (!mounts.open(QIODevice::ReadOnly)) return {QStringLiteral("/")};
  QStringList roots = DriveRoots(QString::fromUtf8(mounts.readAll()));
  // A container mounts single files too (/etc/hosts): no drive to browse.
  roots.erase(std::remove_if(roots.begin(), roots.end(),
                             [](const QString& root) { return !QFileInfo(root).isDir(); }),
              roots.end());
  return roots;
}

// Does not depend on the order of the roots: with "/", "/home" and "/home/a", the path /home/a/x
// gives "/home/a". A path that no root holds gives "/".
QString DriveOf(const QString& path, const QStringList& roots) {
  QString best = QStringLiteral("/");
  for (const QString& root : roots) {
    if (IsParentOrSelf(root, path) && root.size() > best.size()) best = root;
  }
  return best;
}

DirList::DirList(QWidget* parent) : QListWidget(parent) {
  connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { Enter(item); });
}

// All checks come before the first change, so a failure leaves both path_ and the entries intact.
// `error` is written without a null test and must point to a string.
bool DirList::SetPath(const QString& path, QString* error) {
  const QString clean = QDir::cleanPath(QDir(path).absolutePath());
  const QFileInfo info(clean);
  if (!info.exists() || !info.isDir()) {
    *error = QStringLiteral("フォルダが見つかりません。\n") + clean;
    return false;
  }
  // Reading a directory's names takes the read permission, entering it the execute permission, so
  // both are required.
  if (!info.isReadable() || !info.isExecutable()) {
    *error = QStringLiteral("フォルダを開けません。\n") + clean;
    return false;
  }
  path_ = clean;
  clear();
  const QStringList parts = clean.split(u'/', Qt::SkipEmptyParts);
  QString at = QStringLiteral("/");
  // Indents by two blanks a level. Since the text is altered that way, the full path is kept as
  // item data, which Enter reads.
  auto add = [this](const QString& text, const QString& full, int depth) {
    auto* item = new QListWidgetItem(QString(depth * 2, u' ') + text, this);
    item->setData(Qt::UserRole, full);
    return item;
  };
  QListWidgetItem* current = add(QStringLiteral("/"), at, 0);
  for (int i = 0; i < parts.size(); ++i) {
    // Avoids a double slash after the root. For /home/a the entries are "/" at depth 0, "home" at
    // 1 and "a" at 2, with subdirectories at 3.
    at = at.endsWith(u'/') ? at + parts[i] : at + u'/' + parts[i];
    current = add(parts[i], at, i + 1);
  }
  const QStringList subdirs =
      QDir(clean).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
  for (const QString& sub : subdirs) {
    add(sub, clean.endsWith(u'/') ? clean + sub : clean + u'/' + sub, parts.size() + 1);
  }
  setCurrentItem(current);
  // Called last, so the callback already sees the new path and the complete list.
  if (onChange) onChange();
  return true;
}

void DirList::Enter(QListWidgetItem* item) {
  QString error;
  // Copied out first, because SetPath clears the list and so deletes the item.
  const QString target = item->data(Qt::UserRole).toString();
  if (target == path_) return;
  if (!SetPath(target, &error) && onError) onError(error);
}

FileList::FileList(QWidget* parent) : QListWidget(parent) {
  // Selection, not the current item: the view makes an item current when it
  // merely takes the focus, and that is no pick.
  connect(this, &QListWidget::itemSelectionChanged, this, [this] {
    const QList<QListWidgetItem*> picked = selectedItems();
    if (!picked.isEmpty() && onClick) onClick(picked.first()->text());
  });
  // Clicking a file that is already selected changes no selection, so this signal is needed as
  // well. A click that does change it can call onClick twice with one name, which the handler must
  // tolerate.
  connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    if (onClick) onClick(item->text());
  });
}

void FileList::SetPath(const QString& path) {
  path_ = path;
  Refresh();
}

void FileList::SetPattern(const QString& pattern) {
  pattern_ = pattern;
  Refresh();
}

QStringList FileList::FileNames() const {
  QStringList names;
  for (int i = 0; i < count(); ++i) names << item(i)->text();
  return names;
}

void FileList::Refresh() {
  clear();
  // An empty path would make QDir list the program's working directory.
  if (path_.isEmpty()) return;
  QDir dir(path_);
  dir.setNameFilters({pattern_});
  // QDir matches name filters without regard to case unless QDir::CaseSensitive is given.
  addItems(dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
}

}  // namespace records
