// SPDX-License-Identifier: GPL-3.0-or-later
// The main of the benchmarks that show the game's window: Qt's offscreen
// platform unless another is asked for, the window system prepared as the
// game prepares it, and the program's directory as the working directory,
// since the stone images are opened by bare name and the build puts them
// beside the executable.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>

#include "platform/client_window.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  platform::PrepareWindowSystem();
  QApplication app(argc, argv);
  QDir::setCurrent(QCoreApplication::applicationDirPath());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
