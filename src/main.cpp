#include <QApplication>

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
  mainwindow::Form1 form;
  form.show();
  return app.exec();
}
