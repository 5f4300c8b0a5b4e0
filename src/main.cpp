// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "mainwindow/form1.h"
#include "platform/client_window.h"
#include "platform/qt_translations.h"

namespace {

// Without a desktop session Qt can only report that no platform plugin could
// be started, suggest reinstalling and abort, which sends a player the wrong
// way. A platform the caller chose, by QT_QPA_PLATFORM or -platform (the
// tests' offscreen one, say), is left to Qt.
bool DesktopSessionOrChosenPlatform(int argc, char** argv) {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
      return true;
    }
  }
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
  if (!DesktopSessionOrChosenPlatform(argc, argv)) {
    std::fputs("myoruto: no desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set); "
               "start the game from a desktop session.\n",
               stderr);
    return 1;
  }
  platform::PrepareWindowSystem();
  QApplication app(argc, argv);
  platform::InstallQtJapaneseTranslation(app);
  // The player's own files of an installed copy go to ~/.local/share/myoruto
  // and ~/.config/myoruto; the desktop entry of the same name gives Wayland
  // the window's icon.
  QCoreApplication::setApplicationName(QStringLiteral("myoruto"));
  QGuiApplication::setDesktopFileName(QStringLiteral("myoruto"));
  int status = 0;
  {
    mainwindow::Form1 form;
    form.show();
    status = app.exec();
  }
  // Qt 6.4's Wayland client may wait for ever for its event thread when the
  // application object goes away, leaving a process without a window. The
  // game has closed its sockets, sound and files with its window by now.
  if (QGuiApplication::platformName() == QLatin1String("wayland")) {
    std::fflush(nullptr);
    ::_exit(status);
  }
  return status;
}
