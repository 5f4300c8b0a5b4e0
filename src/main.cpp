// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <cstdio>
#include <unistd.h>

#include "mainwindow/form1.h"
#include "platform/client_window.h"
#include "platform/qt_translations.h"

int main(int argc, char** argv) {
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
