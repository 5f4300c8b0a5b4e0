#include <QApplication>

#include "mainwindow/form1.h"
#include "platform/qt_translations.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  platform::InstallQtJapaneseTranslation(app);
  mainwindow::Form1 form;
  form.show();
  return app.exec();
}
