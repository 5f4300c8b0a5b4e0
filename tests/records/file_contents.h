// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a file the program wrote holds, for comparing in a test.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace recordstest {

// A missing or unreadable file reads as "<missing>", which no record holds.
inline QByteArray Contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace recordstest
