// SPDX-License-Identifier: GPL-3.0-or-later
// The server list read at start-up: a file of a few addresses against one of
// 10 MiB, which must cost about the same.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "mainwindow/form1.h"
#include "mainwindow/window_parts.h"
#include "net/connection.h"

using window_parts::Of;

namespace {

void ComboFile(benchmark::State& state, qint64 fileBytes) {
  QTemporaryDir dir;
  {
    QFile list(QDir(dir.path()).filePath(QStringLiteral("Shogi.txt")));
    if (!list.open(QIODevice::WriteOnly)) {
      state.SkipWithError("cannot write Shogi.txt");
      return;
    }
    QByteArray bytes;
    for (int i = 0; bytes.size() < fileBytes; ++i) {
      bytes += "192.168." + QByteArray::number(i % 256) + ".1\r\n";
    }
    list.write(bytes);
  }
  mainwindow::Form1Options o;
  o.programDir = dir.path();
  o.messageBox = [](const QString&) {};
  mainwindow::Form1 form(o);
  // Found once: the lookup by name is the test helper's, not the game's.
  QComboBox* combo = Of(form).Combo1;
  for (auto _ : state) {
    combo->clear();
    form.game().ShowServerList(dir.path());
  }
  state.counters["items"] = combo->count();
}

void BM_ComboFileShortList(benchmark::State& state) { ComboFile(state, 200); }
void BM_ComboFileTenMiBList(benchmark::State& state) { ComboFile(state, 10 * 1024 * 1024); }

BENCHMARK(BM_ComboFileShortList);
BENCHMARK(BM_ComboFileTenMiBList);

}  // namespace
